#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/value/Value.h"

#include <string>

namespace engine
{
class TMXLayer;
class TMXObjectGroup;
class TMXTiledMap;
} // namespace engine

// The tiled map loaded at the moment (the site or the hide-and-seek ground) and the questions asked about
// it: map points and tiles, road types and the named objects. A singleton; destroy() drops it with its map.
// Main thread only.
//
// A map point is in the map node's space (origin bottom left, y up, points); a tile coordinate is (column
// from the left, row from the top) in whole numbers. Without a map every query answers as for a point
// outside the map: tile (-1, -1), road type 3, not valid, size 0, empty properties, points (0, 0).
class TiledMapHelper : public engine::Ref
{
public:
    // Road types of a tile's "type": "leftRoad", "rightRoad", "river", anything else or none.
    static constexpr int kRoadLeft = 0;
    static constexpr int kRoadRight = 1;
    static constexpr int kRoadRiver = 2;
    static constexpr int kRoadOther = 3;

    // Made without a map on first use.
    static TiledMapHelper* getInstance();
    // Deletes the singleton and releases its map; the next getInstance() makes an empty one.
    static void destroy();

    // Releases the loaded map, then loads the file and looks up the layer "ground" and the groups
    // "building", "npc" and "port". A missing or broken file, or a tile size of 0, logs a line and leaves no
    // map: false.
    bool initTmxData(const std::string& tmxFile);
    // The same with a map the caller made; it is retained. Null leaves no map: false.
    bool initTmxData(engine::TMXTiledMap* map);
    // Borrowed; null while none is loaded. Scenes add it to their tree.
    engine::TMXTiledMap* getTmxMap() const { return m_tmxMap; }

    // Fractions dropped toward zero. Left of or above the map (and non-finite or huge points): (-1, -1);
    // right of or below it the coordinate lies beyond the map (see isValidTileCoord).
    engine::Vec2 tileCoordForPosition(const engine::Vec2& position) const;
    // The tile's centre, each coordinate with its fraction dropped.
    engine::Vec2 positionForTileCoord(const engine::Vec2& tileCoord) const;
    // One tile wide and high, centred on positionForTileCoord.
    engine::Rect getRectForTileCoord(const engine::Vec2& tileCoord) const;
    bool isValidTileCoord(const engine::Vec2& tileCoord) const;
    // In points.
    engine::Size getMapSize() const;
    // True when rect holds b (edges included) or the segment a-b meets one of its edges (a touch counts;
    // a segment parallel to an edge never crosses it).
    static bool isLineIntersectsRect(const engine::Vec2& a, const engine::Vec2& b, const engine::Rect& rect);

    // A copy of the properties of the tile's kind; empty for a coordinate outside the map, an empty cell or
    // a kind without properties.
    engine::ValueMap getProperty(engine::TMXLayer* layer, const engine::Vec2& tileCoord) const;
    // Of the "ground" tile; kRoadOther outside the map.
    int getRoadType(const engine::Vec2& tileCoord) const;
    bool isInRiver(const engine::Vec2& position) const;

    // Object points are the object's "x" and "y" with their fractions dropped; (0, 0) for a name the group
    // lacks (a missing building is logged).
    engine::Vec2 getBuildingPoint(const std::string& name) const;
    engine::Vec2 getBuildingTile(const std::string& name) const;
    // The building's integer "gameNo" / "itemNo"; 0 and a log line when the object or property is missing.
    int getObjectGameNo(const std::string& name) const;
    int getObjectItemNo(const std::string& name) const;
    engine::Vec2 getNpcPoint(const std::string& name) const;
    engine::Vec2 getNpcTile(const std::string& name) const;
    // (-1, -1) and a log line for a missing port.
    engine::Vec2 getPortTile(const std::string& name) const;

protected:
    TiledMapHelper() = default;
    ~TiledMapHelper() override;

private:
    void releaseMap();
    int getBuildingInt(const std::string& name, const char* property, const char* function) const;

    engine::TMXTiledMap* m_tmxMap = nullptr;
    engine::TMXLayer* m_groundLayer = nullptr;
    engine::TMXObjectGroup* m_buildingGroup = nullptr;
    engine::TMXObjectGroup* m_npcGroup = nullptr;
    engine::TMXObjectGroup* m_portGroup = nullptr;
};
