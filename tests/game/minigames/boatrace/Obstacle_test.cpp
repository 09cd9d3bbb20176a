/*
 * Builds obstacles by name from a layout and checks what the name decides, where the parts and
 * block areas land, and how coins, pier guests and fish behave. Each test first loads a layout
 * into a running scene, which also gives the lane layers known depths, and then creates obstacles
 * from it. Depth is the thread through most checks: it comes from the lane layer and x, from a
 * full position, or from the value handed to a flying coin. Two layouts are used, one with
 * complete templates and one with gaps.
 */
#include "game/minigames/boatrace/Obstacle.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKSprite.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using engine::Vec2;

// Indexed by lane - 1. The fourth value is for the last part of a gate, which lies one layer past
// the three lanes. The wide gaps keep the lanes apart after x is subtracted: at x 1234 lane 1 has
// 98766 and lane 2 has 198766.
const int kLaneZ[] = {100000, 200000, 300000, 400000};

class ObstacleTest : public ::testing::Test
{
protected:
    ObstacleTest()
    {
        VKUtils::resetForTests();
        Common::sound.reset();
        // Lets layout names such as game/json/p009_boating.json be found in the test data.
        engine::FileUtils::getInstance().addSearchPath(VELLI_TEST_DATA "/game/minigames/boatrace/data", true);
    }
    ~ObstacleTest() override
    {
        Common::sound.reset();
        VKUtils::resetForTests();
    }

    // The layout in a running scene, with distinct depths on its lane layers.
    VKLayerJson* load(const char* file)
    {
        VKLayerJson* layout = VKLayerJson::create(file);
        if (!layout)
            return nullptr;
        for (int lane = 1; lane <= 4; ++lane)
        {
            // The depths are set before any obstacle is created, as the expected orders are built
            // on them. A layer that the layout lacks is passed over.
            if (engine::Node* layer = layout->getSubNode("line0" + std::to_string(lane) + "Layer"))
                layer->setLocalZOrder(kLaneZ[lane - 1]);
        }
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layout);
        m_engine.runScene(scene);
        return layout;
    }

    // An id of -1 means the key has not been played since the sounds were reset. Once played, it
    // stays true for the rest of the test.
    static bool played(const char* key) { return Common::sound.getFreeConParam(key)->audioId != -1; }

    engine::TestEngine m_engine;
};

TEST_F(ObstacleTest, NameGivesKindLanesAndBlockAreas)
{
    struct Case
    {
        const char* name;
        const char* layout;
        int type;
        std::vector<int> lanes;
        size_t areas;
        int laneLayer;
    };
    const char* sample = "game/json/p009_boating.json";
    const char* fixture = "game/json/p009_fixture.json";
    // For most kinds the number is the lane, as in rock03. Wood also covers the next lane, so
    // wood02 lies in 2 and 3. Gates cover all three lanes, and for bridges the letter decides: a
    // is lane 2, b and c are lanes 1 and 3. Only bridgeb01 has two block areas.
    const Case cases[] = {
        {"gold02", sample, Obstacle::kTypeCoin, {2}, 1, 2},
        {"rock03", sample, Obstacle::kTypeRock, {3}, 1, 3},
        {"piera01", sample, Obstacle::kTypePier, {1}, 1, 1},
        {"wood01", sample, Obstacle::kTypeWood, {1, 2}, 1, 1},
        {"wood02", sample, Obstacle::kTypeWood, {2, 3}, 1, 2},
        {"bridgea01", sample, Obstacle::kTypeBridge, {2}, 1, 1},
        {"bridgeb01", sample, Obstacle::kTypeBridge, {1, 3}, 2, 1},
        {"bridgec01", fixture, Obstacle::kTypeBridge, {1, 3}, 1, 1},
        {"start01", sample, Obstacle::kTypeGate, {1, 2, 3}, 1, 1},
        {"finish01", sample, Obstacle::kTypeGate, {1, 2, 3}, 1, 1},
        {"speedup01", sample, Obstacle::kTypeSpeedUp, {1}, 1, 1},
        {"magnet03", sample, Obstacle::kTypeMagnet, {3}, 1, 3},
        {"shield02", sample, Obstacle::kTypeShield, {2}, 1, 2},
        {"fish02", sample, Obstacle::kTypeScenery, {2}, 1, 2},
        {"tree01", fixture, Obstacle::kTypeScenery, {1}, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VKLayerJson* layout = load(c.layout);
        ASSERT_NE(layout, nullptr);
        Obstacle* obstacle = Obstacle::create(c.name, layout);
        ASSERT_NE(obstacle, nullptr);
        EXPECT_EQ(obstacle->getObstacleName(), c.name);
        EXPECT_EQ(obstacle->getType(), c.type);
        EXPECT_EQ(obstacle->getLines(), c.lanes);
        ASSERT_EQ(obstacle->getBlockRects().size(), c.areas);
        EXPECT_EQ(obstacle->getParent(), layout->getSubNode("moveLayer"));
        // A new obstacle has exactly its layer's depth; x is subtracted only once it is placed.
        EXPECT_EQ(obstacle->getLocalZOrder(), kLaneZ[c.laneLayer - 1]);
        EXPECT_TRUE(obstacle->isActive());
        for (int lane = 1; lane <= 3; ++lane)
        {
            // With two areas, lane 3 gets the second and lanes 1 and 2 the first. A single area is
            // returned for any of the lanes, even one the obstacle does not cover: rock03 gives
            // its area for lane 1 too. Callers have to check getLines for that. The pointers lead
            // into the obstacle's own list.
            const BlockRect* expected = c.areas == 0   ? nullptr
                                        : lane == 3 && c.areas == 2 ? &obstacle->getBlockRects()[1]
                                                                    : &obstacle->getBlockRects()[0];
            EXPECT_EQ(obstacle->getBlockRectByLine(lane), expected) << "lane " << lane;
        }
    }
}

TEST_F(ObstacleTest, PlacementSetsDepthPartsAndOffsets)
{
    VKLayerJson* layout = load("game/json/p009_boating.json");
    ASSERT_NE(layout, nullptr);
    Obstacle* wood = Obstacle::create("wood01", layout);
    ASSERT_NE(wood, nullptr);
    ASSERT_EQ(wood->getParts().size(), 1u);
    VKSprite* part = wood->getParts()[0];
    EXPECT_EQ(part->getParent(), layout->getSubNode("moveLayer"));
    EXPECT_TRUE(part->isVisible());
    EXPECT_TRUE(wood->getMainSprite()->isVisible());

    // Setting x alone keeps the heights from the layout, 405 for the main sprite and 330 for the
    // part, and each takes its own lane's depth. The fraction of x is dropped: 100000 - 1234 is
    // 98766.
    wood->setPositionX(1234.7f);
    EXPECT_FLOAT_EQ(wood->getPositionY(), 405.0f);
    EXPECT_EQ(wood->getLocalZOrder(), kLaneZ[0] - 1234);
    EXPECT_FLOAT_EQ(part->getPositionX(), 1234.7f);
    EXPECT_FLOAT_EQ(part->getPositionY(), 330.0f);
    EXPECT_EQ(part->getLocalZOrder(), kLaneZ[1] - 1234);
    // The 150 x 250 picture is anchored at its centre.
    const Vec2 offset = wood->getBlockRects()[0].getOffset();
    // The offset is the lower left corner of the picture, half its size away from the position:
    // 1159.7 and 280.
    EXPECT_FLOAT_EQ(offset.x, 1234.7f - 75.0f);
    EXPECT_FLOAT_EQ(offset.y, 405.0f - 125.0f);

    wood->setPosition(Vec2(500.5f, 300.2f));
    // A full position replaces the lane depths: the main sprite and the part get the same order,
    // 467999499, and also the same y.
    EXPECT_EQ(wood->getLocalZOrder(), 467 * 1000000 - 500 + 999999);
    EXPECT_EQ(part->getLocalZOrder(), 467 * 1000000 - 500 + 999999);
    EXPECT_FLOAT_EQ(part->getPositionY(), 300.2f);
    EXPECT_FLOAT_EQ(wood->getBlockRects()[0].getOffset().x, 500.5f - 75.0f);

    Obstacle* gate = Obstacle::create("start01", layout);
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->getParts().size(), 3u);
    gate->setPositionX(100.0f);
    // The main sprite stands in layer 1, so the parts begin at layer 2: 199900, 299900 and 399900.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gate->getParts()[i]->getLocalZOrder(), kLaneZ[i + 1] - 100) << "part " << i + 2;
}

TEST_F(ObstacleTest, FaultyTemplatesAreSkippedOrLeftWithoutContact)
{
    VKLayerJson* layout = load("game/json/p009_fixture.json");
    ASSERT_NE(layout, nullptr);
    // A missing lane layer or a missing sprite means no obstacle at all, so callers must expect
    // null.
    EXPECT_EQ(Obstacle::create("gold05", layout), nullptr);
    EXPECT_TRUE(m_engine.hasLogLine("Obstacle: no lane layer \"line05Layer\" for \"gold05\""));
    EXPECT_EQ(Obstacle::create("nothing01", layout), nullptr);
    EXPECT_TRUE(m_engine.hasLogLine("Obstacle: no sprite \"nothing01\" in the layout"));

    Obstacle* bridge = Obstacle::create("bridgea01", layout);
    ASSERT_NE(bridge, nullptr);
    // A part without a lane layer is left out by itself, and the bridge is still created with the
    // other one.
    EXPECT_EQ(bridge->getParts().size(), 1u);
    EXPECT_TRUE(m_engine.hasLogLine("Obstacle: no lane layer for part 5 of \"bridgea01\""));

    // Without a block area the rock exists but gives null for its lane, so it cannot be touched.
    Obstacle* rock = Obstacle::create("rock02", layout);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->getBlockRectByLine(2), nullptr);
    EXPECT_TRUE(m_engine.hasLogLine("Obstacle: \"rock02\" has no block area"));
    // The message about the rock would otherwise be counted below. Scenery may lack a block area,
    // so the tree reports nothing.
    m_engine.clearLog();
    ASSERT_NE(Obstacle::create("tree01", layout), nullptr);
    EXPECT_EQ(m_engine.countLogLines("has no block area"), 0);
}

TEST_F(ObstacleTest, PulledCoinSpeedGrowsWithDistanceWithinLimits)
{
    struct Case
    {
        const char* label;
        float distance;
        float speed;
    };
    // The speed is 100 times the distance, held between 100 and 1000. Half a point would give 50
    // and is raised to 100; twenty points would give 2000 and is cut to 1000.
    const Case cases[] = {
        {"on the target", 0.0f, 100.0f},
        {"half a point away", 0.5f, 100.0f},
        {"five away", 5.0f, 500.0f},
        {"ten away", 10.0f, 1000.0f},
        {"twenty away", 20.0f, 1000.0f},
    };
    VKLayerJson* layout = load("game/json/p009_boating.json");
    ASSERT_NE(layout, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Obstacle* coin = Obstacle::create("gold02", layout);
        ASSERT_NE(coin, nullptr);
        coin->setPosition(Vec2(1000.0f, 330.0f));
        const Vec2 start = coin->convertToWorldSpace(Vec2());
        // The target is the boat's position; the coin flies 80 above it.
        const Vec2 target = start + Vec2(c.distance, -80.0f);
        coin->updateFlyToBoat(engine::TestEngine::kFrameDt, target, 77);
        EXPECT_FLOAT_EQ(coin->getFlySpeed(), c.speed);
        const Vec2 moved = coin->getPosition() - Vec2(1000.0f, 330.0f);
        // At distance 0 there is no direction to fly in, and dividing by that length would give
        // NaN. The coin has to stay where it is.
        EXPECT_FALSE(std::isnan(moved.x));
        EXPECT_NEAR(moved.x, c.distance > 0.0f ? c.speed * engine::TestEngine::kFrameDt : 0.0f, 1e-3);
        EXPECT_NEAR(moved.y, 0.0f, 1e-4);
        // While flying, the coin takes the depth it is given instead of one worked out from its
        // position.
        EXPECT_EQ(coin->getLocalZOrder(), 77);
    }
}

TEST_F(ObstacleTest, PierGuestsUseUpBothListsThenStayEmpty)
{
    VKLayerJson* layout = load("game/json/p009_boating.json");
    ASSERT_NE(layout, nullptr);
    std::vector<ModelName> models = {ModelNameBoy, ModelNameDragon, ModelNameAlien, ModelNameWolf, ModelNameZombie};
    std::vector<std::string> guests = {"vumbo", "plisk"};
    auto guestCount = [](Obstacle* pier) {
        int count = 0;
        // Guests are the skeleton children of the main sprite; other children are not counted.
        for (engine::Node* child : pier->getMainSprite()->getChildren())
            count += dynamic_cast<VKSkeletonAnimation*>(child) != nullptr;
        return count;
    };
    Obstacle* rock = Obstacle::create("rock02", layout);
    ASSERT_NE(rock, nullptr);
    // Only piers take guests: a rock leaves the list as it was.
    rock->addNpc(models, guests);
    EXPECT_EQ(models.size(), 5u);

    int seated = 0;
    int emptyPiers = 0;
    // A pier may stay empty, so the number of piers needed is not fixed. The limit of 40 ends the
    // loop if the lists never run out.
    for (int i = 0; i < 40 && (!models.empty() || !guests.empty()); ++i)
    {
        // Set before the pier is created, so that every draw for it repeats from run to run while
        // the piers still differ.
        engine::Random::setDeviceSeed(1000 + i);
        Obstacle* pier = Obstacle::create("piera01", layout);
        ASSERT_NE(pier, nullptr);
        const size_t before = models.size() + guests.size();
        pier->addNpc(models, guests);
        const int count = guestCount(pier);
        // Each guest seated is taken out of one of the lists, so nobody is seated twice or lost.
        EXPECT_EQ(static_cast<size_t>(count), before - models.size() - guests.size());
        seated += count;
        emptyPiers += count == 0;
    }
    // Five models and two named guests.
    EXPECT_EQ(seated, 7);
    EXPECT_GT(emptyPiers, 0);
    EXPECT_TRUE(models.empty());
    EXPECT_TRUE(guests.empty());
    Obstacle* late = Obstacle::create("piera01", layout);
    ASSERT_NE(late, nullptr);
    // With both lists empty the pier must cope without a draw from them and simply stays empty.
    late->addNpc(models, guests);
    EXPECT_EQ(guestCount(late), 0);
}

TEST_F(ObstacleTest, FishIsHeardOnlyWhileOnScreen)
{
    VKLayerJson* layout = load("game/json/p009_boating.json");
    ASSERT_NE(layout, nullptr);
    // The silent case has to come first, because a played sound cannot be told from a later one
    // here. It runs for 2.2 seconds, longer than the 2.1 in which the visible fish is heard.
    Obstacle* offScreen = Obstacle::create("fish02", layout);
    ASSERT_NE(offScreen, nullptr);
    offScreen->setPositionX(2000.0f);
    m_engine.stepSeconds(2.2f);
    EXPECT_FALSE(played("P009:sfx_06"));

    Obstacle* fish = Obstacle::create("fish02", layout);
    ASSERT_NE(fish, nullptr);
    fish->setPositionX(600.0f);
    m_engine.stepSeconds(2.1f);
    EXPECT_TRUE(played("P009:sfx_06"));
    // The two sounds come one after the other: 2.1 seconds in, only the first has been played, and
    // by 3.3 seconds the second has followed.
    EXPECT_FALSE(played("P009:sfx_07"));
    m_engine.stepSeconds(1.2f);
    EXPECT_TRUE(played("P009:sfx_07"));
    // It jumps again.
    auto* skeleton = dynamic_cast<VKSkeletonAnimation*>(fish->getMainSprite()->getChildByName("fish"));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->getPlayingAnimationName(0), "aniIdle");
}

} // namespace
