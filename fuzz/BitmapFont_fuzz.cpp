// The bitmap font reader on arbitrary text, then glyph and kerning lookups over the first code points.
#include "platform/text/BitmapFont.h"

#include "fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEngine::muteLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::BitmapFont font;
    if (!font.parseText(std::string(reinterpret_cast<const char*>(data), size), "", "fuzz.fnt"))
        return 0;
    for (char32_t c = 0; c < 128; ++c)
    {
        (void)font.findChar(c);
        (void)font.kerning(c, c + 1);
    }
    return 0;
}
