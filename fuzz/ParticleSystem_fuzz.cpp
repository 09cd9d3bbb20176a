// The particle reader on an arbitrary property list, embedded picture included, then a few simulated
// frames. The texture cache is emptied after each input, so every embedded picture is decoded again.
#include "platform/nodes/ParticleSystem.h"

#include "fuzz/FuzzEngine.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/render/TextureCache.h"
#include "platform/value/PropertyList.h"

#include <cstddef>
#include <cstdint>

namespace
{

const int kFrames = 10;
const float kFrameDt = 1.0f / 60.0f;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEngine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::ValueMap dictionary;
    if (!engine::PropertyList::parseValueMap(data, size, dictionary))
        return 0;
    // A folder that does not exist, so that a named picture is looked for through the search paths only.
    if (engine::ParticleSystem* system = engine::ParticleSystem::createWithDictionary(dictionary, "fuzz/"))
    {
        for (int frame = 0; frame < kFrames; ++frame)
            system->update(kFrameDt);
    }
    engine::AutoreleasePool::getInstance().drain();
    engine::TextureCache::getInstance()->removeAllTextures();
    return 0;
}
