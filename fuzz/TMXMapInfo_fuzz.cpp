// The TMX reader on arbitrary text, then the layer and object group nodes built from what it read, each
// asked for the tiles at its corners, and the typed tile properties.
#include "platform/nodes/TMXMapInfo.h"

#include "fuzz/FuzzEngine.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/nodes/TMXLayer.h"
#include "platform/nodes/TMXObjectGroup.h"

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
    engine::TMXMapInfo info;
    // data carries no terminator and may hold NUL bytes, so the string is built from pointer and
    // length.
    if (!info.parseXml(std::string(reinterpret_cast<const char*>(data), size), "fuzz.tmx"))
        return 0;
    for (const engine::TMXLayerInfo& layerInfo : info.getLayers())
    {
        engine::TMXLayer* layer = engine::TMXLayer::create(layerInfo, info.getTileSize());
        // A layer that could not be made is passed over, and the remaining layers are still tried.
        if (!layer)
            continue;
        const engine::Size& layerSize = layer->getLayerSize();
        // The last point lies one column and one row past the far corner. A 10 by 8 layer is asked
        // at (0,0), (9,0), (0,7) and (10,8); a layer of zero width turns the second point's x into
        // -1.
        for (const engine::Vec2& at : {engine::Vec2(0.0f, 0.0f), engine::Vec2(layerSize.width - 1.0f, 0.0f),
                 engine::Vec2(0.0f, layerSize.height - 1.0f), engine::Vec2(layerSize.width, layerSize.height)})
        {
            (void)layer->getTileGIDAt(at);
            (void)layer->getTileGIDAndFlagsAt(at);
        }
    }
    for (const engine::TMXObjectGroupInfo& groupInfo : info.getObjectGroups())
    {
        // A group without objects is asked for the empty name; otherwise the first object's own
        // name is looked up.
        if (engine::TMXObjectGroup* group = engine::TMXObjectGroup::create(groupInfo))
            (void)group->getObject(groupInfo.objects.empty() ? std::string() : groupInfo.objects.front().name);
    }
    for (const auto& tile : info.getTileProperties())
        (void)engine::TMXMapInfo::toValueMap(tile.second);
    // Runs once per parsed input, after the last use of the layers and groups.
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
