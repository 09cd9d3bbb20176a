/*
 * Checks the helper's conversions between points and tiles, its lookups of roads, properties and
 * named objects, its answers when no map is loaded, and its segment test against a rectangle.
 * Points count y from the bottom of the map while tile rows count from the top, so conversions
 * flip y by the map height. The helper is a singleton that keeps its map between calls, so the
 * fixture destroys it after each test. Log lines are counted to tell a silent fallback from a
 * reported one.
 */
#include "game/core/TiledMapHelper.h"

#include "platform/nodes/TMXLayer.h"
#include "platform/nodes/TMXTiledMap.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace
{

const std::string kGridMap = std::string(VELLI_TEST_DATA) + "/platform/nodes/data/grid40x30.tmx";
const std::string kMaps = std::string(VELLI_TEST_DATA) + "/game/core/data/maps/";

class TiledMapHelperTest : public ::testing::Test
{
protected:
    // A destructor's body runs before the members are destroyed, so the helper lets go of its map
    // while the engine still exists.
    ~TiledMapHelperTest() override { TiledMapHelper::destroy(); }

    engine::TestEngine engine;
    // Declared after engine, so the helper is fetched only when the engine is up.
    TiledMapHelper* helper = TiledMapHelper::getInstance();
};

} // namespace

TEST_F(TiledMapHelperTest, PointsAndTilesOnA40By30Map)
{
    ASSERT_TRUE(helper->initTmxData(kGridMap));
    // 40 columns and 30 rows of 32 by 32 tiles.
    EXPECT_EQ(helper->getMapSize(), Size(1280, 960));
    const float inf = std::numeric_limits<float>::infinity();
    // The column is x / 32 and the row (960 - y) / 32, both cut to whole numbers: (32, 928) gives
    // 1 and 32 / 32 = 1. Left of or above the map the answer is (-1, -1), though -0.5 still counts
    // as 0. Right of or below it the tile is computed as usual, such as column 40, and
    // isValidTileCoord has to reject it. Values that do not fit an int, such as 3.0e9, infinity or
    // not a number, also give (-1, -1).
    const struct
    {
        const char* label;
        Vec2 point;
        Vec2 tile;
        bool isValid;
    } toTile[] = {
        {"top left", Vec2(0, 959.5f), Vec2(0, 0), true},
        {"inside the first tile", Vec2(31.9f, 928.1f), Vec2(0, 0), true},
        {"next tile", Vec2(32, 928), Vec2(1, 1), true},
        {"fraction dropped toward zero", Vec2(-0.5f, 10), Vec2(0, 29), true},
        {"left of the map", Vec2(-1, 10), Vec2(-1, -1), false},
        {"above the map", Vec2(10, 961), Vec2(-1, -1), false},
        {"right of the map", Vec2(1280, 10), Vec2(40, 29), false},
        {"below the map", Vec2(10, -32), Vec2(0, 31), false},
        {"last tile", Vec2(1279.9f, 0.5f), Vec2(39, 29), true},
        {"not a number", Vec2(std::nanf(""), 10), Vec2(-1, -1), false},
        {"infinite", Vec2(10, -inf), Vec2(-1, -1), false},
        {"huge", Vec2(3.0e9f, 10), Vec2(-1, -1), false},
    };
    for (const auto& c : toTile)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(helper->tileCoordForPosition(c.point), c.tile);
        EXPECT_EQ(helper->isValidTileCoord(c.tile), c.isValid);
    }
    // A tile's position is its centre: 16 across, and 960 - 16 = 944 up from the bottom.
    EXPECT_EQ(helper->positionForTileCoord(Vec2(0, 0)), Vec2(16, 944));
    EXPECT_EQ(helper->positionForTileCoord(Vec2(1, 29)), Vec2(48, 16));
    // The rectangle starts at the tile's lower left corner. Row 29 is the bottom row, so its y is
    // 960 - 30 * 32 = 0.
    EXPECT_EQ(helper->getRectForTileCoord(Vec2(1, 29)), Rect(32, 0, 32, 32));
    EXPECT_FALSE(helper->isValidTileCoord(Vec2(40, 0)));
    EXPECT_TRUE(helper->isValidTileCoord(Vec2(39, 29)));
    EXPECT_FALSE(helper->isValidTileCoord(Vec2(0, 30)));
}

TEST_F(TiledMapHelperTest, RoadTypesAndProperties)
{
    ASSERT_TRUE(helper->initTmxData(kMaps + "tiny.tmx"));
    // kRoadOther is the answer for whatever is not a left road, right road or river, including
    // empty cells and tiles outside the map, so callers get no separate sign of an invalid tile.
    const struct
    {
        const char* label;
        Vec2 tile;
        int road;
    } cases[] = {
        {"leftRoad", Vec2(0, 0), TiledMapHelper::kRoadLeft},
        {"rightRoad", Vec2(1, 0), TiledMapHelper::kRoadRight},
        {"empty cell", Vec2(2, 0), TiledMapHelper::kRoadOther},
        {"another type", Vec2(3, 0), TiledMapHelper::kRoadOther},
        {"river", Vec2(0, 1), TiledMapHelper::kRoadRiver},
        {"tile without type", Vec2(1, 1), TiledMapHelper::kRoadOther},
        {"last cell", Vec2(3, 2), TiledMapHelper::kRoadRight},
        {"outside", Vec2(4, 0), TiledMapHelper::kRoadOther},
        {"no tile", Vec2(-1, -1), TiledMapHelper::kRoadOther},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(helper->getRoadType(c.tile), c.road);
    }
    engine::TMXLayer* ground = helper->getTmxMap()->getLayer("ground");
    // The same cell that counts as another road type above; its properties are still readable, and
    // shade arrives as an integer, not as text.
    const engine::ValueMap tree = helper->getProperty(ground, Vec2(3, 0));
    EXPECT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree.at("shade"), engine::Value(2));
    // A tile without properties, a cell outside the map and a null layer all give an empty map.
    EXPECT_TRUE(helper->getProperty(ground, Vec2(1, 1)).empty());
    EXPECT_TRUE(helper->getProperty(ground, Vec2(9, 9)).empty());
    EXPECT_TRUE(helper->getProperty(nullptr, Vec2(0, 0)).empty());
    // isInRiver takes a point, not a tile. Raising y from 20 to 40 moves the point up and out of
    // the river cell.
    EXPECT_TRUE(helper->isInRiver(Vec2(5, 20)));
    EXPECT_FALSE(helper->isInRiver(Vec2(5, 40)));
    EXPECT_EQ(engine.countLogLines("getTileGIDAt"), 0) << "outside cells are never asked for";
}

TEST_F(TiledMapHelperTest, NamedObjects)
{
    ASSERT_TRUE(helper->initTmxData(kGridMap));
    // A rectangle's y is counted from the bottom to its lower edge: 960 - 96 - 64.
    EXPECT_EQ(helper->getBuildingPoint("building_tent"), Vec2(160, 800));
    // 160 / 32 = 5 and (960 - 800) / 32 = 5. The point lies on the lower edge, so the row is the
    // one just below the rectangle, which covers rows 3 and 4.
    EXPECT_EQ(helper->getBuildingTile("building_tent"), Vec2(5, 5));
    EXPECT_EQ(helper->getObjectGameNo("building_tent"), 5);
    EXPECT_EQ(helper->getObjectItemNo("building_kite"), 2);
    // A point object is exactly the TMX point: 960 - 480.
    EXPECT_EQ(helper->getNpcPoint("idle00"), Vec2(96, 480));
    EXPECT_EQ(helper->getNpcTile("idle00"), Vec2(3, 15));
    EXPECT_EQ(helper->getPortTile("leftport1"), Vec2(15, 13));
    // A missing NPC gives the zero point without a log line, as the next check shows, while a
    // missing building or port is logged.
    EXPECT_EQ(helper->getNpcPoint("idle99"), Vec2(0, 0));
    EXPECT_EQ(engine.logLines().size(), 0u);

    EXPECT_EQ(helper->getBuildingPoint("building_none"), Vec2(0, 0));
    EXPECT_EQ(helper->getObjectGameNo("building_none"), 0);
    // A tile lookup that fails answers (-1, -1), because (0, 0) is a real tile. A failed point
    // lookup answers (0, 0), which a caller cannot tell from the map's corner.
    EXPECT_EQ(helper->getPortTile("middleport"), Vec2(-1, -1));
    // Two, because the point and the game number were each asked for once.
    EXPECT_EQ(engine.countLogLines("building_none"), 2);
    EXPECT_EQ(engine.countLogLines("middleport"), 1);

    // Fractions dropped; a property without a type still reads as a number; missing groups and properties.
    ASSERT_TRUE(helper->initTmxData(kMaps + "tiny.tmx"));
    EXPECT_EQ(helper->getBuildingPoint("house"), Vec2(8, 23));
    EXPECT_EQ(helper->getObjectGameNo("house"), 7);
    // Cleared so that the count below covers only the missing item number.
    engine.clearLog();
    EXPECT_EQ(helper->getObjectItemNo("house"), 0);
    EXPECT_EQ(engine.countLogLines("getObjectItemNo"), 1);
    EXPECT_EQ(helper->getNpcPoint("idle00"), Vec2(0, 0));
    EXPECT_EQ(helper->getPortTile("leftport1"), Vec2(-1, -1));
}

TEST_F(TiledMapHelperTest, WithoutAMapEveryQueryIsSafe)
{
    const struct
    {
        const char* label;
        std::string file;
    } failures[] = {
        {"missing file", "game/none.tmx"},
        {"tile size 0", kMaps + "no_tile_size.tmx"},
    };
    for (const auto& c : failures)
    {
        SCOPED_TRACE(c.label);
        // Each case starts with a map that loads, so the null map afterwards comes from the failed
        // load and not from an empty start.
        ASSERT_TRUE(helper->initTmxData(kGridMap));
        engine.clearLog();
        EXPECT_FALSE(helper->initTmxData(c.file));
        EXPECT_EQ(helper->getTmxMap(), nullptr) << "the earlier map is released too";
        EXPECT_EQ(engine.countLogLines("initTmxData: cannot load map " + c.file), 1);
        // Each kind of query has its own fallback: (-1, -1) for tiles, zero for points, sizes and
        // numbers, kRoadOther for roads and false for yes or no questions. The objects named here
        // exist in the grid map, so these answers also show that nothing of it is left behind.
        EXPECT_EQ(helper->tileCoordForPosition(Vec2(10, 10)), Vec2(-1, -1));
        EXPECT_EQ(helper->positionForTileCoord(Vec2(1, 1)), Vec2(0, 0));
        EXPECT_EQ(helper->getRectForTileCoord(Vec2(1, 1)), Rect());
        EXPECT_FALSE(helper->isValidTileCoord(Vec2(0, 0)));
        EXPECT_EQ(helper->getMapSize(), Size());
        EXPECT_EQ(helper->getRoadType(Vec2(0, 0)), TiledMapHelper::kRoadOther);
        EXPECT_FALSE(helper->isInRiver(Vec2(600, 600)));
        EXPECT_EQ(helper->getBuildingPoint("building_tent"), Vec2(0, 0));
        EXPECT_EQ(helper->getObjectGameNo("building_tent"), 0);
        EXPECT_EQ(helper->getNpcTile("idle00"), Vec2(-1, -1));
        EXPECT_EQ(helper->getPortTile("leftport1"), Vec2(-1, -1));
    }
    // The cast picks the overload that takes a finished map; a null map is refused.
    EXPECT_FALSE(helper->initTmxData(static_cast<engine::TMXTiledMap*>(nullptr)));
    engine::TMXTiledMap* map = engine::TMXTiledMap::create(kGridMap);
    ASSERT_TRUE(helper->initTmxData(map));
    EXPECT_EQ(helper->getTmxMap(), map);
    // One reference comes from create and one from the helper. Destroying the helper gives back
    // only its own, so the count drops to 1.
    EXPECT_EQ(map->getReferenceCount(), 2) << "kept by the helper";
    TiledMapHelper::destroy();
    EXPECT_EQ(map->getReferenceCount(), 1);
    // The member helper points to the destroyed instance by now, so the new one is fetched through
    // getInstance.
    EXPECT_EQ(TiledMapHelper::getInstance()->getTmxMap(), nullptr);
}

// Needs no fixture, because the function is static and works without a map or an engine.
TEST(TiledMapHelper, LineIntersectsRect)
{
    // Covers x from 10 to 30 and y from 10 to 20.
    const Rect rect(10, 10, 20, 10);
    // Touching counts as intersecting, at an edge or at a corner: the line from (0, 20) to (20, 0)
    // meets the rectangle only at (10, 10). The segment is not extended past its ends, so one that
    // stops at x = 9 or starts at x = 31 misses, even when it is in line with the rectangle or one
    // of its edges.
    const struct
    {
        const char* label;
        Vec2 a, b;
        bool intersects;
    } cases[] = {
        {"b inside, a far away", Vec2(-500, -500), Vec2(15, 15), true},
        {"b on the edge", Vec2(0, 0), Vec2(30, 15), true},
        {"through the rectangle", Vec2(0, 15), Vec2(40, 15), true},
        {"ends at an edge", Vec2(0, 15), Vec2(10, 15), true},
        {"ends at a corner", Vec2(0, 0), Vec2(10, 10), true},
        {"passes through a corner", Vec2(0, 20), Vec2(20, 0), true},
        {"wholly outside", Vec2(0, 0), Vec2(5, 30), false},
        {"along an edge's line, beside it", Vec2(0, 10), Vec2(5, 10), false},
        {"collinear with an edge, past it", Vec2(31, 20), Vec2(50, 20), false},
        {"stops short", Vec2(0, 15), Vec2(9, 15), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TiledMapHelper::isLineIntersectsRect(c.a, c.b, rect), c.intersects);
    }
}
