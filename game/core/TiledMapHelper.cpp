/*
 * Answers questions about one loaded tile map: it converts between points, whose y grows upwards,
 * and tile coordinates, whose row 0 is at the top, and looks up tile properties and named objects.
 * A map must be given to initTmxData first; until then the lookups return their fallback values.
 * The helper retains only the map, while the layer and group pointers are borrowed from it and are
 * replaced or cleared together with it. A terrain query runs from point to tile, to tile id, to
 * property map, to road type.
 */
#include "game/core/TiledMapHelper.h"

#include "platform/log/Log.h"
#include "platform/nodes/TMXLayer.h"
#include "platform/nodes/TMXObjectGroup.h"
#include "platform/nodes/TMXTiledMap.h"

#include <cmath>

namespace
{

TiledMapHelper* s_instance = nullptr;

// Marks "not on the map". isValidTileCoord refuses it, so callers can pass it on to getProperty or
// getRoadType without a test of their own.
const engine::Vec2 kNoTile(-1.0f, -1.0f);

// Beyond this a float no longer fits an int; such points are off any map.
constexpr float kIntLimit = 2.0e9f;

void logLine(const char* function, const std::string& text)
{
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text.c_str());
}

bool isConvertible(float value)
{
    // NaN fails both comparisons and so counts as not convertible, like the infinities. Casting
    // such values to int would be undefined behaviour.
    return value > -kIntLimit && value < kIntLimit;
}

// The object's "x" and "y" with the fractions dropped; false when the group lacks the name.
bool objectPoint(const engine::TMXObjectGroup* group, const std::string& name, engine::Vec2& point)
{
    if (!group)
        return false;
    const engine::ValueMap object = group->getObject(name);
    if (object.empty())
        return false;
    const auto read = [&object](const char* key) {
        const auto it = object.find(key);
        // An object without the key counts as 0 on that axis; only a missing object makes the
        // lookup fail.
        return it == object.end() ? 0.0f : std::trunc(it->second.asFloat());
    };
    point = engine::Vec2(read("x"), read("y"));
    return true;
}

} // namespace

TiledMapHelper* TiledMapHelper::getInstance()
{
    if (!s_instance)
        s_instance = new TiledMapHelper();
    return s_instance;
}

void TiledMapHelper::destroy()
{
    if (!s_instance)
        return;
    TiledMapHelper* helper = s_instance;
    // Cleared before the release, so getInstance cannot return the helper while it is being
    // destroyed.
    s_instance = nullptr;
    helper->release();
}

TiledMapHelper::~TiledMapHelper()
{
    releaseMap();
}

// Clears the borrowed pointers along with the map, since they would dangle once the last reference
// is gone.
void TiledMapHelper::releaseMap()
{
    if (m_tmxMap)
        m_tmxMap->release();
    m_tmxMap = nullptr;
    m_groundLayer = nullptr;
    m_buildingGroup = nullptr;
    m_npcGroup = nullptr;
    m_portGroup = nullptr;
}

bool TiledMapHelper::initTmxData(const std::string& tmxFile)
{
    engine::TMXTiledMap* map = engine::TMXTiledMap::create(tmxFile);
    if (!map)
    {
        // A failed load also drops the previous map, so later lookups give fallbacks instead of
        // answers from the wrong map.
        releaseMap();
        logLine(__func__, "cannot load map " + tmxFile);
        return false;
    }
    return initTmxData(map);
}

bool TiledMapHelper::initTmxData(engine::TMXTiledMap* map)
{
    // Retained before the old map is released: if the same map is passed again, releasing first
    // could destroy it.
    if (map)
        map->retain();
    releaseMap();
    if (!map)
        return false;
    const engine::Size& tileSize = map->getTileSize();
    // Written as a negation so that NaN is refused too. tileCoordForPosition divides by these
    // sizes and relies on this check.
    if (!(tileSize.width > 0.0f && tileSize.height > 0.0f))
    {
        map->release();
        logLine(__func__, "map has no tile size");
        return false;
    }
    m_tmxMap = map;
    // A null layer or group does not fail the load; getProperty, objectPoint and getBuildingInt
    // test for it when they are used.
    m_groundLayer = map->getLayer("ground");
    m_buildingGroup = map->getObjectGroup("building");
    m_npcGroup = map->getObjectGroup("npc");
    m_portGroup = map->getObjectGroup("port");
    return true;
}

engine::Vec2 TiledMapHelper::tileCoordForPosition(const engine::Vec2& position) const
{
    if (!m_tmxMap)
        return kNoTile;
    const engine::Size& tiles = m_tmxMap->getMapSize();
    const engine::Size& tile = m_tmxMap->getTileSize();
    // Turns y around to count from the top edge. On a map 10 tiles high with 32-point tiles, (70,
    // 300) lies 20 below the top, which gives tile (2, 0).
    const float fromTop = tiles.height * tile.height - position.y;
    if (!isConvertible(position.x) || !isConvertible(fromTop))
        return kNoTile;
    const int ix = static_cast<int>(position.x);
    const int iy = static_cast<int>(fromTop);
    // Only the left and top edges are checked here. A point past the right or bottom edge gives a
    // tile beyond the map, which isValidTileCoord refuses.
    if (ix < 0 || iy < 0)
        return kNoTile;
    return engine::Vec2(std::trunc(static_cast<float>(ix) / tile.width), std::trunc(static_cast<float>(iy) / tile.height));
}

engine::Vec2 TiledMapHelper::positionForTileCoord(const engine::Vec2& tileCoord) const
{
    if (!m_tmxMap)
        return engine::Vec2();
    const engine::Size& tiles = m_tmxMap->getMapSize();
    const engine::Size& tile = m_tmxMap->getTileSize();
    // Gives the tile's centre. With 32-point tiles and 10 rows, tile (2, 0) gives x = 16 + 64 = 80
    // and y = 320 - 0 - 16 = 304.
    const float x = tile.width * 0.5f + tile.width * tileCoord.x;
    const float y = tiles.height * tile.height - tile.height * tileCoord.y - tile.height * 0.5f;
    return engine::Vec2(std::trunc(x), std::trunc(y));
}

engine::Rect TiledMapHelper::getRectForTileCoord(const engine::Vec2& tileCoord) const
{
    if (!m_tmxMap)
        return engine::Rect();
    const engine::Size& tile = m_tmxMap->getTileSize();
    // This centre has its fraction dropped, so with tiles 25 wide column 0 has its centre at 12
    // and its rect begins at -0.5.
    const engine::Vec2 centre = positionForTileCoord(tileCoord);
    return engine::Rect(centre.x - tile.width * 0.5f, centre.y - tile.height * 0.5f, tile.width, tile.height);
}

bool TiledMapHelper::isValidTileCoord(const engine::Vec2& tileCoord) const
{
    if (!m_tmxMap)
        return false;
    const engine::Size& tiles = m_tmxMap->getMapSize();
    // The upper bounds are exclusive: with 10 columns, 9 is the last whole column and 10 is
    // outside.
    return tileCoord.x >= 0.0f && tileCoord.x < tiles.width && tileCoord.y >= 0.0f && tileCoord.y < tiles.height;
}

engine::Size TiledMapHelper::getMapSize() const
{
    if (!m_tmxMap)
        return engine::Size();
    const engine::Size& tiles = m_tmxMap->getMapSize();
    const engine::Size& tile = m_tmxMap->getTileSize();
    return engine::Size(tiles.width * tile.width, tiles.height * tile.height);
}

bool TiledMapHelper::isLineIntersectsRect(const engine::Vec2& a, const engine::Vec2& b, const engine::Rect& rect)
{
    // Covers a segment lying wholly inside, which crosses no edge. If only a is inside, the
    // segment must cross an edge and the loop finds it.
    if (rect.containsPoint(b))
        return true;
    const engine::Vec2 corners[] = {
        {rect.getMinX(), rect.getMinY()},
        {rect.getMaxX(), rect.getMinY()},
        {rect.getMaxX(), rect.getMaxY()},
        {rect.getMinX(), rect.getMaxY()},
    };
    // When a equals b this is zero, every denominator below is zero, and only the containment test
    // above can answer true.
    const engine::Vec2 segment = b - a;
    for (int i = 0; i < 4; ++i)
    {
        const engine::Vec2& p = corners[i];
        const engine::Vec2 edge = corners[(i + 1) % 4] - p;
        const float denominator = segment.cross(edge);
        // Parallel or collinear: no crossing.
        if (denominator == 0.0f)
            continue;
        // Solves a + t * segment = p + u * edge; the pieces meet when t and u both lie in 0 to 1.
        // From (0, 5) to (10, 5) against the edge (6, 0) to (6, 10), the denominator is 100, t is
        // 0.6 and u is 0.5: a hit at (6, 5).
        const engine::Vec2 offset = p - a;
        const float t = offset.cross(edge) / denominator;
        const float u = offset.cross(segment) / denominator;
        if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f)
            return true;
    }
    return false;
}

engine::ValueMap TiledMapHelper::getProperty(engine::TMXLayer* layer, const engine::Vec2& tileCoord) const
{
    // The coordinate is checked before the layer is asked, so getTileGIDAt is not called with a
    // tile outside the map.
    if (!m_tmxMap || !layer || !isValidTileCoord(tileCoord))
        return engine::ValueMap();
    const uint32_t gid = layer->getTileGIDAt(tileCoord);
    // In the TMX format, id 0 means an empty cell, which has no properties.
    if (gid == 0)
        return engine::ValueMap();
    return m_tmxMap->getPropertiesForGID(gid);
}

int TiledMapHelper::getRoadType(const engine::Vec2& tileCoord) const
{
    const engine::ValueMap properties = getProperty(m_groundLayer, tileCoord);
    const auto type = properties.find("type");
    // One fallback serves every miss: no map, no ground layer, a tile off the map, an empty cell
    // or a tile without a type.
    if (type == properties.end())
        return kRoadOther;
    const std::string text = type->second.asString();
    if (text == "leftRoad")
        return kRoadLeft;
    if (text == "rightRoad")
        return kRoadRight;
    if (text == "river")
        return kRoadRiver;
    return kRoadOther;
}

bool TiledMapHelper::isInRiver(const engine::Vec2& position) const
{
    // A point off the map needs no separate test: it ends as kRoadOther and so is not river.
    return getRoadType(tileCoordForPosition(position)) == kRoadRiver;
}

engine::Vec2 TiledMapHelper::getBuildingPoint(const std::string& name) const
{
    engine::Vec2 point;
    if (!objectPoint(m_buildingGroup, name, point))
        logLine(__func__, "no building " + name);
    return point;
}

engine::Vec2 TiledMapHelper::getBuildingTile(const std::string& name) const
{
    // An unknown building gives the point (0, 0), the map's bottom edge. With 10 rows of 32 that
    // becomes tile (0, 10), one row past the last, which isValidTileCoord refuses.
    return tileCoordForPosition(getBuildingPoint(name));
}

// The caller passes its own name in function, so the log line shows which getter was asked. A
// missing value gives 0, which the result alone cannot tell from a stored 0.
int TiledMapHelper::getBuildingInt(const std::string& name, const char* property, const char* function) const
{
    const engine::ValueMap object = m_buildingGroup ? m_buildingGroup->getObject(name) : engine::ValueMap();
    const auto value = object.find(property);
    if (value == object.end())
    {
        logLine(function, "no " + std::string(property) + " for building " + name);
        return 0;
    }
    return value->second.asInt();
}

int TiledMapHelper::getObjectGameNo(const std::string& name) const
{
    return getBuildingInt(name, "gameNo", __func__);
}

int TiledMapHelper::getObjectItemNo(const std::string& name) const
{
    return getBuildingInt(name, "itemNo", __func__);
}

engine::Vec2 TiledMapHelper::getNpcPoint(const std::string& name) const
{
    engine::Vec2 point;
    // The result is ignored: an unknown name leaves the point at its default and, unlike a
    // building, is not logged.
    objectPoint(m_npcGroup, name, point);
    return point;
}

engine::Vec2 TiledMapHelper::getNpcTile(const std::string& name) const
{
    return tileCoordForPosition(getNpcPoint(name));
}

engine::Vec2 TiledMapHelper::getPortTile(const std::string& name) const
{
    engine::Vec2 point;
    if (!objectPoint(m_portGroup, name, point))
    {
        logLine(__func__, "no port " + name);
        // A missing port gives the no-tile mark itself, where the building and npc lookups convert
        // their default point.
        return kNoTile;
    }
    return tileCoordForPosition(point);
}
