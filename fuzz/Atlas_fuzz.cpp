// The text atlas reader on arbitrary text, then a lookup of every region it read.
#include "platform/skeleton/Atlas.h"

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
    // No folder and no texture loader: pages stay without textures, so nothing touches GL.
    const auto atlas = engine::Atlas::createFromText(std::string(reinterpret_cast<const char*>(data), size), "");
    if (!atlas)
        return 0;
    for (const engine::AtlasRegion& region : atlas->getRegions())
        (void)atlas->findRegion(region.name);
    return 0;
}
