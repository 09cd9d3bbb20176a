// The picture decoder's generic entry point on arbitrary bytes: it tells the formats apart itself, so
// every format it reads is covered. Decoding touches no GL.
#include "platform/render/Image.h"

#include "fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEngine::muteLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made with new, like worker code does: create() would need the main-thread autorelease pool.
    engine::Image* image = new engine::Image();
    if (image->initWithImageData(data, size, true))
        (void)image->getFileFormat();
    image->release();
    return 0;
}
