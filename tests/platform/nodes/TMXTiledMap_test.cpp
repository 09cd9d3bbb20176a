/*
 * Loads a 40 x 30 map through TMXTiledMap::create and reads it the way a caller would: a layer by
 * name, a gid by tile, properties by gid, and objects by group and name. Lookups that find nothing
 * answer null, 0 or an empty map, and a missing file answers null with one log line.
 */
#include "platform/nodes/TMXTiledMap.h"

#include "platform/nodes/TMXLayer.h"
#include "platform/nodes/TMXObjectGroup.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace engine
{
namespace
{

const std::string kGridMap = std::string(VELLI_TEST_DATA) + "/platform/nodes/data/grid40x30.tmx";

TEST(TMXTiledMap, MapSizesLayersAndTileProperties)
{
    TestEngine engine;
    TMXTiledMap* map = TMXTiledMap::create(kGridMap);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(40, 30));
    EXPECT_EQ(map->getTileSize(), Size(32, 32));
    // Tiles times tile size: 40 x 32 = 1280 and 30 x 32 = 960.
    EXPECT_EQ(map->getContentSize(), Size(1280, 960));

    TMXLayer* ground = map->getLayer("ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->getLayerSize(), Size(40, 30));
    EXPECT_EQ(map->getLayer("sky"), nullptr);

    // Tile (0, 0) is the top left. Tile (0, 29) is stored as 0x80000001: getTileGIDAt strips the
    // flip bit to give 1, the gid that the properties are found under, and getTileGIDAndFlagsAt
    // below returns it whole.
    const struct
    {
        const char* label;
        Vec2 tile;
        uint32_t gid;
        const char* type;
    } cases[] = {
        {"top row has no type", Vec2(0, 0), 4, ""},
        {"left bank", Vec2(0, 1), 1, "leftRoad"},
        {"river", Vec2(16, 10), 3, "river"},
        {"right bank", Vec2(39, 29), 2, "rightRoad"},
        {"flipped tile is masked", Vec2(0, 29), 1, "leftRoad"},
        {"fraction dropped", Vec2(21.9f, 5.5f), 3, "river"},
        {"outside", Vec2(40, 0), 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const uint32_t gid = ground->getTileGIDAt(c.tile);
        EXPECT_EQ(gid, c.gid);
        const ValueMap properties = map->getPropertiesForGID(gid);
        const auto type = properties.find("type");
        // A gid without a type property compares as an empty string; end() must not be
        // dereferenced.
        EXPECT_EQ(type == properties.end() ? std::string() : type->second.asString(), c.type);
    }
    EXPECT_EQ(ground->getTileGIDAndFlagsAt(Vec2(0, 29)), 0x80000001u);
    // One line for the seven lookups: the tile outside the map is the one that gets logged.
    EXPECT_EQ(engine.countLogLines("TMXLayer::getTileGIDAt"), 1);
}

TEST(TMXTiledMap, ObjectsAreValueMapsWithYFromTheBottom)
{
    TestEngine engine;
    TMXTiledMap* map = TMXTiledMap::create(kGridMap);
    ASSERT_NE(map, nullptr);
    TMXObjectGroup* buildings = map->getObjectGroup("building");
    ASSERT_NE(buildings, nullptr);
    EXPECT_EQ(buildings->getObjects().size(), 2u);

    // TMX (160, 96), 64 x 64: y = 960 - 96 - 64.
    const ValueMap tent = buildings->getObject("building_tent");
    ASSERT_FALSE(tent.empty());
    EXPECT_FLOAT_EQ(tent.at("x").asFloat(), 160.0f);
    EXPECT_FLOAT_EQ(tent.at("y").asFloat(), 800.0f);
    EXPECT_FLOAT_EQ(tent.at("width").asFloat(), 64.0f);
    EXPECT_EQ(tent.at("gameNo"), Value(5));
    EXPECT_EQ(tent.at("itemNo"), Value(1));
    EXPECT_TRUE(buildings->getObject("building_none").empty());

    // A point object has no height: y = 960 - 480.
    TMXObjectGroup* npc = map->getObjectGroup("npc");
    ASSERT_NE(npc, nullptr);
    const ValueMap idle = npc->getObject("idle00");
    EXPECT_FLOAT_EQ(idle.at("y").asFloat(), 480.0f);
    // List entries are Values and need asValueMap, while getObject answers the map itself.
    EXPECT_EQ(npc->getObjects()[0].asValueMap().at("name").asString(), "idle00");
    EXPECT_NE(map->getObjectGroup("port"), nullptr);
    // river is a tile type in this map, which does not make it an object group.
    EXPECT_EQ(map->getObjectGroup("river"), nullptr);
}

TEST(TMXTiledMap, MissingFileAnswersNull)
{
    TestEngine engine;
    EXPECT_EQ(TMXTiledMap::create("game/none.tmx"), nullptr);
    EXPECT_EQ(engine.countLogLines("TMXTiledMap::create"), 1);
}

} // namespace
} // namespace engine
