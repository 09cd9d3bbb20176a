/*
 * Checks how GameManager keeps game progress, gives friends their idle points, builds the walk
 * grid from a tiled map and finds paths on it. Many checks write a key straight into the key-value
 * store and then ask the manager, so both sides must agree on key names such as "gameLevel" and
 * "heartNum". Destroying the manager and fetching it again tells stored values from those held in
 * the instance. The map tests call createMainMap before they use the grid or the point names, and
 * destroyMainMap before another map can take its place. Random choices are made repeatable by
 * seeding first.
 */
#include "game/core/GameManager.h"

#include "framework/services/VKUtils.h"
#include "game/core/ANode.h"
#include "game/core/NodeGrid2.h"
#include "game/core/TiledMapHelper.h"
#include "platform/clock/Random.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

// This path is relative and is looked up among the game assets, while the two maps below are built
// from the test data root that the build passes in as VELLI_TEST_DATA.
const char* const kMainMap = "game/p101_main/main.tmx";
const std::string kGridMap = std::string(VELLI_TEST_DATA) + "/platform/nodes/data/grid40x30.tmx";
const std::string kTinyMap = std::string(VELLI_TEST_DATA) + "/game/core/data/maps/tiny.tmx";

engine::KeyValueStore& store()
{
    return engine::KeyValueStore::getInstance();
}

// Members are built in the order of declaration, so the engine exists before getInstance is
// called. The destructor body runs before the members go, so the manager is destroyed while the
// engine is still alive. A test that destroys the manager itself must fetch the pointer again, or
// it would dangle.
class GameManagerTest : public ::testing::Test
{
protected:
    ~GameManagerTest() override { GameManager::destroy(); }

    engine::TestEngine engine;
    GameManager* manager = GameManager::getInstance();
};

} // namespace

TEST_F(GameManagerTest, HeartsRaiseTheLevelByAtMostOne)
{
    // The rows fix the price of three levels: 15 hearts from 1 to 2, 30 from 2 to 3 and 70 from 4
    // to 5. For "level 4 to 5", 120 + 1 gives 121, and 121 - 70 leaves 51.
    const struct
    {
        const char* label;
        int level, hearts, added;
        int levelAfter, heartsAfter;
    } cases[] = {
        {"just short", 1, 14, 0, 1, 14},
        {"reaches 15", 1, 14, 1, 2, 0},
        {"past 15", 1, 14, 3, 2, 2},
        {"one level per call", 1, 100, 0, 2, 85},
        {"level 4 to 5", 4, 120, 1, 5, 51},
        {"level 5 only adds", 5, 51, 4, 5, 55},
        {"adding 0 levels up from stored hearts", 2, 30, 0, 3, 0},
        // The level-up reads the capped hearts again: 999 - 15.
        {"hearts above the cap", 1, 1200, 3, 2, 984},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        store().setIntegerForKey("gameLevel", c.level);
        store().setIntegerForKey("heartNum", c.hearts);
        // One call climbs a single level even when the rest would pay for more: 100 hearts at
        // level 1 leave 85 at level 2, although the next level costs only 30.
        manager->addHeartNum(c.added);
        EXPECT_EQ(manager->getGameLevel(), c.levelAfter);
        EXPECT_EQ(store().getIntegerForKey("heartNum"), c.heartsAfter);
    }
    // Level 5 is the top, so no hearts are spent below and the numbers show only what setting and
    // adding do.
    store().setIntegerForKey("gameLevel", 5);
    manager->setHeartNum(1200);
    EXPECT_EQ(store().getIntegerForKey("heartNum"), 1200) << "stored without the cap";
    EXPECT_EQ(manager->getHeartNum(), 999);
    // The sum starts from the capped reading and not from the stored number: 999 + 3 is stored as
    // 1002, where the raw value would have given 1203.
    manager->addHeartNum(3);
    EXPECT_EQ(store().getIntegerForKey("heartNum"), 1002);
    EXPECT_EQ(manager->getHeartNum(), 999);
}

TEST_F(GameManagerTest, CanLevelUpWithoutStoring)
{
    const struct
    {
        int level, hearts;
        bool canLevelUp;
    } cases[] = {{1, 14, false}, {1, 15, true}, {3, 49, false}, {4, 70, true}, {5, 999, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.level) + " with " + std::to_string(c.hearts));
        store().setIntegerForKey("gameLevel", c.level);
        store().setIntegerForKey("heartNum", c.hearts);
        EXPECT_EQ(manager->canGameLevelUp(), c.canLevelUp);
        // The question must have no side effect: level and hearts stay as written, even in the
        // rows that answer true.
        EXPECT_EQ(store().getIntegerForKey("gameLevel"), c.level);
        EXPECT_EQ(store().getIntegerForKey("heartNum"), c.hearts);
    }
}

TEST_F(GameManagerTest, StoredLevelOutOfRangeReadsInRange)
{
    EXPECT_EQ(manager->getGameLevel(), 1) << "absent";
    const struct
    {
        int stored, read;
        bool isLogged;
    } cases[] = {{-1, 1, true}, {0, 1, true}, {1, 1, false}, {5, 5, false}, {6, 5, true}, {9, 5, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // countLogLines counts over the whole log, so lines from the previous row have to go
        // first.
        engine.clearLog();
        store().setIntegerForKey("gameLevel", c.stored);
        store().setIntegerForKey("heartNum", 20);
        EXPECT_EQ(manager->getGameLevel(), c.read);
        // The count is taken before addHeartNum runs, so nothing that call may log gets into it.
        EXPECT_EQ(engine.countLogLines("getGameLevel: stored gameLevel out of range"), c.isLogged ? 1 : 0);
        // A level-up from the read level: 1 needs 15 for level 2; 5 has nothing to gain.
        manager->addHeartNum(0);
        // With 20 hearts, the stored levels -1, 0 and 1 all read as 1, pay 15 and are stored as 2.
        // The stored levels 6 and 9 read as 5, so no level-up happens and the store keeps 6 and 9.
        EXPECT_EQ(store().getIntegerForKey("gameLevel"), c.read == 1 ? 2 : c.stored);
    }
    store().setIntegerForKey("gameLevel", 9);
    manager->getGameLevel();
    EXPECT_EQ(store().getIntegerForKey("gameLevel"), 9) << "the stored value is not rewritten";
    store().setIntegerForKey("heartNum", -4);
    EXPECT_EQ(manager->getHeartNum(), 0);
}

TEST_F(GameManagerTest, BuildingNumbersToScenes)
{
    // The rows sit at the edges of the known building numbers: 11 still has a scene while 12 falls
    // back to home, and 31 has one while its neighbours 30 and 32 do not.
    const struct
    {
        int building;
        GameNumber scene;
    } cases[] = {{-5, GameNumberHome},       {0, GameNumberHome},     {1, GameNumberKiteMaking},
                 {11, GameNumberBonfire},    {12, GameNumberHome},    {30, GameNumberHome},
                 {31, GameNumberCostume},    {32, GameNumberHome}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.building);
        EXPECT_EQ(GameManager::getGameNumber(c.building), c.scene);
    }
}

TEST_F(GameManagerTest, StoredChoicesAndRunState)
{
    // Nothing is stored yet, so these three getters answer their default of 1.
    EXPECT_EQ(manager->getTentType(), 1);
    EXPECT_EQ(manager->getTentFlagType(), 1);
    EXPECT_EQ(manager->getCurDecoCarId(), 1);
    manager->setTentType(3);
    manager->setTentFlagType(12);
    store().setIntegerForKey("curDecoCarID", 4);
    EXPECT_EQ(store().getIntegerForKey("tentType"), 3);
    EXPECT_EQ(store().getIntegerForKey("tentflagType"), 12);
    EXPECT_EQ(manager->getTentType(), 3);
    EXPECT_EQ(manager->getTentFlagType(), 12);
    EXPECT_EQ(manager->getCurDecoCarId(), 4);

    EXPECT_EQ(manager->lastFinishedGame, GameNumberMainMap);
    manager->addHeartNumTemp(2);
    // The second call leaves 2 and not 4, so temporary hearts do not add up.
    manager->addHeartNumTemp(2);
    EXPECT_EQ(manager->getTempHeartNum(), 2);
    // Finishing a game records which one it was and sets the temporary hearts, but leaves the
    // stored "heartNum" alone.
    manager->finishGame(GameNumberFishing, 3);
    EXPECT_EQ(manager->lastFinishedGame, GameNumberFishing);
    EXPECT_EQ(manager->getTempHeartNum(), 3);
    EXPECT_EQ(store().getIntegerForKey("heartNum"), 0) << "the main map adds the hearts";

    EXPECT_FALSE(manager->isVelliInCar());
    manager->setVelliIsInCar(true);
    EXPECT_TRUE(manager->isVelliInCar());
    EXPECT_TRUE(manager->getIsfirstInHall());
    EXPECT_TRUE(manager->getIsfirstPlayBoat());
    EXPECT_TRUE(manager->getIsfirstPlayP010());
    EXPECT_TRUE(manager->getIsFirstPlayP002());
    // Only two of the first-time flags are cleared, so the check on P010 below shows that one flag
    // does not drag another along.
    manager->setIsfirstInHall(false);
    manager->setIsfirstPlayBoat(false);
    manager->setHallPosition(Vec2(-300, 0));
    EXPECT_FALSE(manager->getIsfirstInHall());
    EXPECT_FALSE(manager->getIsfirstPlayBoat());
    EXPECT_TRUE(manager->getIsfirstPlayP010());
    EXPECT_EQ(manager->getHallPosition(), Vec2(-300, 0));

    // The instance goes but the store stays: the flags return to their starting values while the
    // tent type is still 3. The pointer must be fetched again before its next use.
    GameManager::destroy();
    manager = GameManager::getInstance();
    EXPECT_TRUE(manager->getIsfirstInHall()) << "run state starts again";
    EXPECT_FALSE(manager->isVelliInCar());
    EXPECT_EQ(manager->getTentType(), 3) << "stored state stays";
}

TEST_F(GameManagerTest, ThoughtChance)
{
    // The first three checks stay hidden without regard to chance, and each one raises the stored
    // counter by one.
    for (int i = 0; i < 3; ++i)
    {
        manager->setVelliThoughtShow();
        EXPECT_FALSE(manager->isVelliThoughtShow());
    }
    EXPECT_EQ(store().getIntegerForKey("velliThoughtFlag"), 3);

    // From the fourth check on: shown when draw / 10000 <= (n - 2) / (n - 1), on the same random source.
    int shown = 0;
    for (long seed = 1; seed <= 40; ++seed)
    {
        // The counter runs through 3, 4, 5 and 6, which gives the thresholds 1/2, 2/3, 3/4 and
        // 4/5. At 3, for example, a draw of 5000 still shows the thought and 5001 does not.
        const int count = 3 + static_cast<int>(seed % 4);
        SCOPED_TRACE(std::to_string(seed) + " at " + std::to_string(count));
        engine::Random::seed48(seed);
        const float draw = static_cast<float>(VKUtils::randomInt(10000)) / 10000.0f;
        const bool expected = draw <= static_cast<float>(count - 2) / static_cast<float>(count - 1);
        // Seeding again with the same number makes the manager repeat the draw made above. Without
        // it the manager would get the next number in the sequence and the expected answer would
        // not match.
        engine::Random::seed48(seed);
        store().setIntegerForKey("velliThoughtFlag", count);
        manager->setVelliThoughtShow();
        EXPECT_EQ(manager->isVelliThoughtShow(), expected);
        // A shown thought puts the counter back to 0, so three hidden checks follow again; a
        // hidden one counts up.
        EXPECT_EQ(store().getIntegerForKey("velliThoughtFlag"), expected ? 0 : count + 1);
        shown += expected ? 1 : 0;
    }
    // Both outcomes must have occurred among the 40 seeds, or the loop would have proved only one
    // branch.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 40);
    manager->setVelliThoughtHide();
    EXPECT_FALSE(manager->isVelliThoughtShow());

    engine::Random::seed48(7);
    for (int i = 0; i < 50; ++i)
    {
        const std::string path = manager->getVelliThoughtFilename();
        SCOPED_TRACE(path);
        bool isKnown = false;
        // There are 36 allowed names, four kinds with nine numbers each, for example
        // "game/p031_costume/hat/icon/hat03.png". Each of the 50 draws must match one of them.
        for (const char* kind : {"cloth", "hat", "head", "item"})
        {
            for (int n = 1; n <= 9; ++n)
            {
                const std::string k(kind);
                isKnown = isKnown || path == "game/p031_costume/" + k + "/icon/" + k + "0" + std::to_string(n) + ".png";
            }
        }
        EXPECT_TRUE(isKnown);
    }
}

TEST_F(GameManagerTest, FriendsPoints)
{
    EXPECT_EQ(manager->getModelCurrentPoint(ModelNameBoy), "");
    manager->fillPoint(ModelNameBoy, "idle11");
    EXPECT_EQ(manager->getModelCurrentPoint(ModelNameBoy), "") << "no entries before a map was built";

    manager->createMainMap(kMainMap);
    ASSERT_NE(manager->walkGrid, nullptr);
    EXPECT_EQ(manager->getModelByPosName(""), ModelNameNone) << "friends without a point hold the empty text";
    // Two friends may hold the same point. The lookup then answers the one with the lowest number,
    // and the next one once the first has left.
    manager->fillPoint(ModelNameWolf, "idle11");
    manager->fillPoint(ModelNameDragon, "idle11");
    manager->fillPoint(ModelNameVelli, "idle21");
    EXPECT_EQ(manager->getModelByPosName("idle11"), ModelNameDragon) << "the lowest friend";
    EXPECT_EQ(manager->getModelByPosName("idle21"), ModelNameNone) << "Velli holds no point";
    EXPECT_EQ(manager->getModelCurrentPoint(ModelNameVelli), "");
    manager->emptyPoint(ModelNameDragon);
    EXPECT_EQ(manager->getModelByPosName("idle11"), ModelNameWolf);

    // Only free "idle" names are answered, whatever the shuffle.
    const std::vector<std::string> names = manager->getNpcPointNames();
    for (uint32_t seed = 1; seed <= 5; ++seed)
    {
        engine::Random::setDeviceSeed(seed);
        const std::string point = manager->getEmptyIdlePoint();
        EXPECT_EQ(point.rfind("idle", 0), 0u) << point;
        EXPECT_EQ(manager->getModelByPosName(point), ModelNameNone) << point;
    }
    std::vector<std::string> shuffled = manager->getNpcPointNames();
    // The order depends on the seed, so both lists are sorted and only their contents are
    // compared.
    std::vector<std::string> sorted = names;
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shuffled, sorted) << "the shuffle keeps every name";

    // A map that is already there blocks createMainMap, so it has to be destroyed first.
    manager->destroyMainMap();
    manager->createMainMap(kGridMap);
    // This map has just three points, idle00, idle01 and idle10. With two taken the answer is
    // certain despite the shuffle, and with the third taken it is the empty text.
    manager->fillPoint(ModelNameBoy, "idle00");
    manager->fillPoint(ModelNameAlien, "idle01");
    EXPECT_EQ(manager->getEmptyIdlePoint(), "idle10");
    manager->fillPoint(ModelNameVampire, "idle10");
    EXPECT_EQ(manager->getEmptyIdlePoint(), "");

    manager->destroyMainMap();
    EXPECT_EQ(manager->getModelCurrentPoint(ModelNameWolf), "idle11") << "points survive the map";
    manager->createMainMap(kMainMap);
    EXPECT_EQ(manager->getModelCurrentPoint(ModelNameWolf), "idle11");
    EXPECT_EQ(manager->getModelCurrentPoint(ModelNameVampire), "idle10");
}

TEST_F(GameManagerTest, MainMapAndWalkGrid)
{
    manager->createMainMap(kTinyMap);
    ASSERT_NE(manager->walkGrid, nullptr);
    EXPECT_EQ(manager->walkGrid->getNumCols(), 4);
    EXPECT_EQ(manager->walkGrid->getNumRows(), 3);
    // Rows run from the top, so the lookup is walkable[y][x], with '#' for a blocked tile.
    const char* const walkable[] = {"..##", ".#..", "...."};
    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_EQ(manager->walkGrid->getNode(x, y)->walkable, walkable[y][x] == '.');
        }
    }
    EXPECT_TRUE(manager->getNpcPointNames().empty()) << "no npc group";

    manager->createMainMap(kGridMap);
    EXPECT_EQ(manager->walkGrid->getNumCols(), 4) << "the first map stays";
    EXPECT_EQ(TiledMapHelper::getInstance()->getMapSize(), engine::Size(64, 48));

    NodeGrid2* grid = manager->walkGrid;
    // The extra reference keeps the grid alive past destroyMainMap, so its count can still be read
    // after the manager lets go.
    grid->retain();
    const int references = grid->getReferenceCount();
    manager->destroyMainMap();
    EXPECT_EQ(manager->walkGrid, nullptr);
    EXPECT_EQ(grid->getReferenceCount(), references - 1) << "released by the manager";
    grid->release();
    EXPECT_EQ(TiledMapHelper::getInstance()->getTmxMap(), nullptr);
    // A second destroy, with no map left, must do no harm.
    manager->destroyMainMap();

    manager->createMainMap(kGridMap);
    ASSERT_NE(manager->walkGrid, nullptr);
    EXPECT_EQ(manager->walkGrid->getNumCols(), 40);
    EXPECT_EQ(manager->getNpcPointNames(), (std::vector<std::string>{"idle00", "idle01", "idle10"}));
}

TEST_F(GameManagerTest, MapThatDoesNotLoadLeavesNoGrid)
{
    manager->createMainMap("game/none.tmx");
    EXPECT_EQ(manager->walkGrid, nullptr);
    EXPECT_EQ(engine.countLogLines("initTmxData: cannot load map game/none.tmx"), 1);
    std::vector<Vec2> out;
    manager->findPath(Vec2(10, 10), Vec2(50, 50), out);
    EXPECT_TRUE(out.empty());
    manager->destroyMainMap();
    manager->createMainMap(kGridMap);
    EXPECT_NE(manager->walkGrid, nullptr) << "a later call tries again";
}

TEST_F(GameManagerTest, FindPathOnTheMainMap)
{
    manager->createMainMap(kMainMap);
    ASSERT_NE(manager->walkGrid, nullptr);
    EXPECT_EQ(manager->walkGrid->getNumCols(), 64);
    EXPECT_EQ(manager->walkGrid->getNumRows(), 24);
    TiledMapHelper* helper = TiledMapHelper::getInstance();

    std::vector<Vec2> out{Vec2(1, 2)};
    // Start and target lie in the same tile, so just two points are appended: the centre (112,
    // 304) and the exact target. The start itself is not added.
    manager->findPath(Vec2(100, 300), Vec2(110.5f, 310.25f), out);
    EXPECT_EQ(out, (std::vector<Vec2>{Vec2(1, 2), Vec2(112, 304), Vec2(110.5f, 310.25f)}))
        << "out is kept; the tile's centre, then the exact target";

    const Vec2 tree = helper->positionForTileCoord(Vec2(9, 7));
    const Vec2 plain = helper->positionForTileCoord(Vec2(9, 0));
    const Vec2 outside(-10, 100);
    for (const Vec2& target : {tree, plain, outside})
    {
        // findPath appends to out, so it is emptied before each call; otherwise an old path would
        // hide an empty answer.
        out.clear();
        manager->findPath(Vec2(100, 300), target, out);
        EXPECT_TRUE(out.empty()) << target.x << "," << target.y;
    }
    out.clear();
    manager->findPath(outside, Vec2(100, 300), out);
    EXPECT_TRUE(out.empty());

    // Between the banks the path crosses the river; within a bank it never enters it.
    const char* const left[] = {"building_kite", "building_fishing", "building_bbq", "building_picnic",
                                "building_tent", "building_butterfly"};
    const char* const right[] = {"building_hide", "building_car", "building_boat", "building_fruit",
                                 "building_bonfire", "building_costume"};
    // Tests 17 evenly spaced spots on each stretch, both ends included, because a straight stretch
    // can cross water while its ends are on land. A path of one point has no stretch and answers
    // false.
    const auto crossesRiver = [&](const std::vector<Vec2>& path) {
        for (size_t i = 1; i < path.size(); ++i)
            for (int s = 0; s <= 16; ++s)
                if (helper->isInRiver(path[i - 1].lerp(path[i], static_cast<float>(s) / 16.0f)))
                    return true;
        return false;
    };
    // The list of pointers compiles only while both arrays have the same length, as the length is
    // part of the type. A building added to one bank needs one on the other. A building paired
    // with itself is included, and its path must still end at the building point.
    for (const auto* bank : {&left, &right})
    {
        for (const char* from : *bank)
        {
            for (const char* to : *bank)
            {
                SCOPED_TRACE(std::string(from) + " to " + to);
                out.clear();
                manager->findPath(helper->getBuildingPoint(from), helper->getBuildingPoint(to), out);
                ASSERT_FALSE(out.empty());
                EXPECT_EQ(out.back(), helper->getBuildingPoint(to));
                EXPECT_FALSE(crossesRiver(out));
            }
        }
    }
    for (const char* from : left)
    {
        for (const char* to : right)
        {
            SCOPED_TRACE(std::string(from) + " to " + to);
            out.clear();
            manager->findPath(helper->getBuildingPoint(from), helper->getBuildingPoint(to), out);
            ASSERT_FALSE(out.empty());
            EXPECT_TRUE(crossesRiver(out));
        }
    }
    // None of the searches on the shipped map may log anything.
    EXPECT_EQ(engine.logLines().size(), 0u);
}
