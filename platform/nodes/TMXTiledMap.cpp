/*
 * Builds a map node in two steps: the file is parsed into a local info object, then sizes, layers,
 * groups and tile properties are carried over into the node. Layers live on as children and are
 * looked up in the child list. Groups are not nodes, so the map holds its own reference to each
 * and releases it at the end.
 */
#include "platform/nodes/TMXTiledMap.h"

#include "platform/log/Log.h"
#include "platform/nodes/TMXLayer.h"
#include "platform/nodes/TMXMapInfo.h"
#include "platform/nodes/TMXObjectGroup.h"

namespace engine
{

TMXTiledMap::~TMXTiledMap()
{
    for (TMXObjectGroup* group : m_objectGroups)
        group->release();
}

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile)
{
    TMXMapInfo info;
    if (!info.parseFile(tmxFile))
    {
        ENGINE_LOG("TMXTiledMap::create: %s: missing or broken", tmxFile.c_str());
        return nullptr;
    }
    auto* map = new TMXTiledMap();
    return autoreleaseIfInitialised(map, map->initWithInfo(info));
}

bool TMXTiledMap::initWithInfo(const TMXMapInfo& info)
{
    if (!Node::init())
        return false;
    m_mapSize = info.getMapSize();
    m_tileSize = info.getTileSize();
    // 30 x 20 tiles of 32 x 32 points give 960 x 640.
    setContentSize(Size(m_mapSize.width * m_tileSize.width, m_mapSize.height * m_tileSize.height));
    int z = 0;
    for (const TMXLayerInfo& layerInfo : info.getLayers())
    {
        TMXLayer* layer = TMXLayer::create(layerInfo, m_tileSize);
        if (layer)
            addChild(layer, z++, layerInfo.name);
    }
    for (const TMXObjectGroupInfo& groupInfo : info.getObjectGroups())
    {
        TMXObjectGroup* group = TMXObjectGroup::create(groupInfo);
        if (!group)
            continue;
        // The group comes autoreleased; without this reference it would be gone once the pool
        // drains.
        group->retain();
        m_objectGroups.push_back(group);
    }
    for (const auto& entry : info.getTileProperties())
        m_tileProperties[entry.first] = TMXMapInfo::toValueMap(entry.second);
    return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const
{
    for (Node* child : m_children)
    {
        // Other nodes may be children of the map too, so the cast picks out the layers.
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (layer && layer->getLayerName() == layerName)
            return layer;
    }
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& groupName) const
{
    for (TMXObjectGroup* group : m_objectGroups)
    {
        if (group->getGroupName() == groupName)
            return group;
    }
    return nullptr;
}

ValueMap TMXTiledMap::getPropertiesForGID(uint32_t gid) const
{
    // Properties are keyed by the plain GID: 0x80000005, tile 5 flipped horizontally, is looked up
    // as 5.
    const auto found = m_tileProperties.find(gid & ~TMXMapInfo::kFlipMask);
    return found == m_tileProperties.end() ? ValueMap() : found->second;
}

} // namespace engine
