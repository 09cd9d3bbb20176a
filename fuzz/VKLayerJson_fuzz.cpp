// Both layout readers on the same arbitrary file (each reads it as its own export version whatever the
// root holds), every animation started, then the preloader's scan of the file.
#include "framework/layout/VKLayerJson.h"

#include "framework/layout/VKLayerJson1x.h"
#include "framework/layout/VKLayerJson2x.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/layout/VKLayerJsonPreloadScan.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "fuzz/FuzzEngine.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/TextureCache.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

void play(VKLayerJson* layer)
{
    if (!layer)
        return;
    (void)layer->playAllAnimation(true, false, nullptr, VKLayerJson::AnimationCallback());
    (void)layer->getAnimationDuration("");
    layer->stopAllAnimation();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEngine::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzEngine::writeScratchFile("layout.json", data, size);
    if (path.empty())
        return 0;
    play(VKLayerJson1x::create(path.c_str()));
    play(VKLayerJson2x::create(path.c_str()));
    PreloadJsonResourceInfo found;
    VKLayerJsonPreloadScan::scanLayoutFile(path, found);

    // Pictures, sheets and skeletons the layout named would otherwise pile up over the run.
    engine::AutoreleasePool::getInstance().drain();
    VKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    return 0;
}
