#pragma once

#include "platform/base/Geometry.h"
#include "platform/scene/Node.h"
#include "platform/value/Value.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine
{

class TMXLayer;
class TMXMapInfo;
class TMXObjectGroup;

// A tiled map read from an orthogonal TMX file: its tile layers as child nodes, its object groups and the
// properties of its tiles. The content size is the map size in points. Tiles are not drawn.
// Ownership: create() answers an autoreleased node; layers and groups are kept by the map.
// Main thread only.
class TMXTiledMap : public Node
{
public:
    // Autoreleased; null and a log line when the file is missing or broken.
    static TMXTiledMap* create(const std::string& tmxFile);

    // In tiles.
    const Size& getMapSize() const { return m_mapSize; }
    // In points.
    const Size& getTileSize() const { return m_tileSize; }
    // Borrowed; null when the map has no layer or group of that name (the first one wins).
    TMXLayer* getLayer(const std::string& layerName) const;
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    const std::vector<TMXObjectGroup*>& getObjectGroups() const { return m_objectGroups; }
    // A copy of the properties of the tile kind; empty when it has none. Flip bits are masked off first.
    ValueMap getPropertiesForGID(uint32_t gid) const;

protected:
    TMXTiledMap() = default;
    ~TMXTiledMap() override;

private:
    bool initWithInfo(const TMXMapInfo& info);

    Size m_mapSize;
    Size m_tileSize;
    std::vector<TMXObjectGroup*> m_objectGroups;
    std::map<uint32_t, ValueMap> m_tileProperties;
};

} // namespace engine
