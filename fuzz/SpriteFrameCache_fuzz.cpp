// The sprite-sheet reader on an arbitrary property list, on one picture made up front, then a lookup of
// every frame name the sheet lists and the removal of the sheet's frames.
#include "platform/render/SpriteFrameCache.h"

#include "fuzz/FuzzEngine.h"
#include "platform/render/Texture2D.h"
#include "platform/value/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

// Retained for the whole run.
engine::Texture2D* g_picture = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEngine::start();
    g_picture = engine::Texture2D::createEmpty(64, 64);
    if (g_picture)
        g_picture->retain();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzEngine::writeScratchFile("sheet.plist", data, size);
    if (path.empty() || !g_picture)
        return 0;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (!cache->addSpriteFramesWithFile(path, g_picture))
        return 0;
    engine::ValueMap sheet;
    if (engine::PropertyList::parseValueMap(data, size, sheet))
    {
        for (const auto& frame : sheet["frames"].asValueMap())
            (void)cache->getSpriteFrameByName(frame.first);
    }
    cache->removeSpriteFramesFromFile(path);
    return 0;
}
