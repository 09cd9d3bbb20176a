/*
 * Plays the barbecue through simulated touches on a running scene and checks what the player would
 * see, from the intro to the hearts of the finish popup. The rules come from a fixture table
 * folder that must be chosen before the game is created. After that show() runs the scene and
 * waitForPlay() steps past the intro, during which foods and tools are disabled. The helpers then
 * drag raw foods onto the grill, tap, season, serve or throw away the copies, and the scripted
 * play joins these into a whole game of nine wishes. Tables, search paths, sounds and the director
 * are shared by the whole program, so they are set or restored around the tests.
 */
#include "game/minigames/barbecue/P003.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/P003EventTemplate.h"
#include "game/core/P003FoodTemplate.h"
#include "game/core/P021.h"
#include "game/core/PLoader.h"
#include "game/core/ParticleSystemQuadEx.h"
#include "game/core/QdHintNode.h"
#include "game/mainmap/ModelBase.h"
#include "game/minigames/barbecue/P003Grid.h"
#include "game/minigames/barbecue/P003Shape.h"
#include "platform/audio/AudioEngine.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/nodes/ProgressTimer.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using Cell = P003Grid::P003Vec2;

std::string dataFolder(const char* fixture)
{
    return std::string(VELLI_TEST_DATA) + "/game/minigames/barbecue/data/" + fixture + "/";
}

using minigametest::findKind;
using minigametest::worldOf;

// The barbecue on a running scene with a fixture table folder first in the search path, seeded randoms and a
// recording platform side. Frames are 1/60 s.
class P003Test : public minigametest::MiniGameTest
{
protected:
    // The back key times and the loading flag are static and outlive a test, so they are put back
    // to a known state before the game is created.
    void SetUp() override
    {
        // The main map is not in this program: the back button and the finish switch to a stand-in.
        minigametest::ensureMainMap();
        QJToolbar::s_backKeyEnabled = true;
        QJToolbar::s_keyBackClickedTime = 0;
        QJToolbar::s_keyMenuClickedTime = 0;
        Loading::s_isLoading = false;
        m_side.setAnswer(VKUtils::kActionIsMoreGameEnabled, "0");
        // There are two separate random sources, and both are seeded so that wishes and visitors
        // come out the same on each run.
        engine::Random::seedEngine(5);
        engine::Random::setDeviceSeed(17);
        useTables("play");
    }
    void TearDown() override
    {
        Loading::s_isLoading = false;
        // The rows of the fixture are dropped and the search path emptied, so that later tests in
        // the same program read the ordinary tables.
        P003EventTemplate::reset();
        P003FoodTemplate::reset();
        engine::FileUtils::getInstance().setSearchPaths({});
    }

    static void useTables(const char* fixture)
    {
        // The path is emptied first, so fixture folders do not pile up when one test switches
        // between several of them.
        engine::FileUtils::getInstance().setSearchPaths({});
        engine::FileUtils::getInstance().addSearchPath(dataFolder(fixture), true);
        // The tables are reset after the path has changed. Rows already read from the former
        // folder would otherwise stay in use.
        P003EventTemplate::reset();
        P003FoodTemplate::reset();
    }
    static void useFrame(const engine::Size& frame, engine::ResolutionPolicy policy)
    {
        engine::Director* director = engine::Director::getInstance();
        // The window size is set before the design size that is fitted to it. A 2160 x 1080 window
        // at fixed height shows 2160 * 768 / 1080 = 1536 points of width. The director is shared,
        // so a test that calls this sets 1363 x 768 again at its end.
        director->setFrameSize(frame);
        director->setDesignResolutionSize(engine::Size(1363, 768), policy);
    }

    P003* show()
    {
        // The game is put into the scene before the scene runs. Each call replaces m_scene, so a
        // test that shows several games looks at the last one.
        auto* game = static_cast<P003*>(P003::createSceneNode(nullptr));
        m_scene = engine::Scene::create();
        m_scene->addChild(game);
        m_engine.runScene(m_scene);
        return game;
    }
    static bool isEnabled(engine::Node* node)
    {
        // A null node, or one that is not a VKBase, counts as disabled.
        VKBase* base = VKBase::convertToVKBase(node);
        return base && base->isEnabled();
    }
    bool waitForPlay(P003* game)
    {
        // The first shaker stands for all foods and tools, which are enabled together when the
        // intro ends. The limit of 12 s turns an intro that hangs into a failed wait.
        return stepUntil([game] { return isEnabled(game->getLayoutNode("seasoning01")); }, 12.0f);
    }

    // Where a footprint whose lowest cell is (c, r) sits, in world space.
    static engine::Vec2 snap(P003* game, int type, int c, int r)
    {
        const float s = game->getConfig().gridSize;
        const float x = static_cast<float>(c) * s;
        const float y = static_cast<float>(r) * s;
        // Starts from the centre of a one-cell food; the wider footprints are centred on the edge
        // or corner their cells share. With cells of 80 points and lowest cell (2, 0), a small
        // food sits at (200, 40), a middle one at (240, 40) and a big one at (240, 80), all in the
        // grid's own space.
        engine::Vec2 local(x + s / 2.0f, y + s / 2.0f);
        if (type == P003Shape::kTypeBig)
            local = engine::Vec2(x + s, y + s);
        else if (type == P003Shape::kTypeMiddle)
            local = engine::Vec2(x + s, y + s / 2.0f);
        return game->getGrid()->convertToWorldSpace(local);
    }

    // Press on the node, let the pick-up end, move the finger so that the node's position reaches target,
    // let the shape catch up, release and let the moves end.
    void drag(engine::Node* node, const engine::Vec2& target, int settleFrames = 24)
    {
        const engine::Vec2 start = worldOf(node);
        m_engine.touchBegan(1, start);
        // Seven frames let the pick-up finish, since it can move the node relative to the finger.
        m_engine.step(7);
        // Measured after the pick-up and from where the node now is, so the node and not the
        // finger ends on the target.
        const engine::Vec2 delta = target - worldOf(node);
        engine::Vec2 finger = start;
        // Four equal moves with a frame after each, so the code that follows a drag sees points
        // along the way and not one jump.
        for (int k = 1; k <= 4; ++k)
        {
            finger = start + delta * (static_cast<float>(k) / 4.0f);
            m_engine.touchMoved(1, finger);
            m_engine.step();
        }
        m_engine.step(2);
        m_engine.touchEnded(1, finger);
        m_engine.step(settleFrames);
    }
    void tap(engine::Node* node)
    {
        // Press and release are a frame apart with no move between them, and the few frames
        // afterwards let the reaction begin.
        m_engine.touchBegan(1, worldOf(node));
        m_engine.step();
        m_engine.touchEnded(1, worldOf(node));
        m_engine.step(3);
    }
    static VKSprite* sourceOf(P003* game, int type, int id)
    {
        for (const P003::FoodConfig& food : game->getFoods())
        {
            // A source sprite carries its shape as its user object. Type and id are compared
            // together, since an id only counts within its type.
            P003Shape* shape = dynamic_cast<P003Shape*>(food.sprite->getUserRef());
            if (food.type == type && shape && shape->getID() == id)
                return food.sprite;
        }
        return nullptr;
    }
    static int wishesLeft(P003* game)
    {
        int left = 0;
        // A served wish is taken out of its visitor's list, so the lengths of the lists give what
        // is still open.
        for (const P003::NpcConfig& visitor : game->getVisitors())
            left += static_cast<int>(visitor.wishes.size());
        return left;
    }
    // Puts a raw food's copy on the grill with its lowest cell at (c, r); answers the copy.
    P003Shape* place(P003* game, int type, int id, int c, int r)
    {
        VKSprite* source = sourceOf(game, type, id);
        if (!source)
            return nullptr;
        // A source is disabled for a while after it was used, so a second copy of the same food
        // has to wait for it.
        stepUntil([source] { return isEnabled(source); }, 1.0f);
        drag(source, snap(game, type, c, r));
        // The answer is whatever lies on that cell, and null when the drop was refused. The caller
        // must pick free cells, or it would get the food that was there before.
        return game->getGrid()->getShape(Cell{c, r});
    }
    engine::Scene* m_scene = nullptr;
};

} // namespace

TEST_F(P003Test, IsRegisteredAsTheBarbecue)
{
    const PLoader* loader = PLoader::getLoader(GameNumberBarbecue);
    ASSERT_NE(loader, nullptr);
    // The loading scene reaches the game through this entry, so both functions have to be the
    // game's own.
    EXPECT_EQ(loader->getCreateSceneSelector(), &P003::createSceneNode);
    EXPECT_EQ(loader->getAsyncLoadSceneSelector(), &P003::asyncLoadSceneResource);
}

TEST_F(P003Test, HeartsByTotalTime)
{
    // The limits belong to the better band: 150.0 s still gives three hearts and 150.1 s gives
    // two, and 200.0 s still gives two.
    const struct
    {
        float seconds;
        int hearts;
    } cases[] = {{0.0f, 3}, {150.0f, 3}, {150.1f, 2}, {200.0f, 2}, {200.1f, 1}, {1000.0f, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(P003::heartsForTime(c.seconds), c.hearts);
    }
}

TEST_F(P003Test, NineWishesOneMainAndTwoSmallEachNoFoodMoreThanTwice)
{
    // The rules have to hold for any draw, so many seeds are tried instead of one lucky one.
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE(seed);
        engine::Random::seedEngine(seed);
        engine::Random::setDeviceSeed(seed * 7);
        auto* game = static_cast<P003*>(P003::createSceneNode(nullptr));
        // The game is not put into a scene here, so the test holds it until the release at the end
        // of the round.
        game->retain();
        ASSERT_TRUE(game->isPlayable());
        std::map<std::pair<int, int>, int> counts;
        std::map<int, int> mainTypes;
        std::set<int> models;
        for (const P003::NpcConfig& visitor : game->getVisitors())
        {
            ASSERT_EQ(visitor.wishes.size(), 3u);
            // The first wish is the main dish, big or middle, and the two after it are small.
            EXPECT_NE(visitor.wishes[0].type, P003Shape::kTypeSmall);
            EXPECT_EQ(visitor.wishes[1].type, P003Shape::kTypeSmall);
            EXPECT_EQ(visitor.wishes[2].type, P003Shape::kTypeSmall);
            ++mainTypes[visitor.wishes[0].type];
            for (const P003::FoodConfig& wish : visitor.wishes)
            {
                ++counts[{wish.type, wish.id}];
                // The wish picture shows that food.
                char name[64];
                // The picture name is built from type and id: type 3 with id 4 gives
                // food/3/04A.png.
                std::snprintf(name, sizeof(name), "game/p003_bbq/food/%d/%02dA.png", wish.type, wish.id);
                ASSERT_NE(wish.sprite, nullptr);
                EXPECT_EQ(wish.sprite->getSpriteFileName(), name);
                // Every wish is one of the six source foods.
                EXPECT_NE(sourceOf(game, wish.type, wish.id), nullptr);
            }
            ASSERT_NE(visitor.skeleton, nullptr);
            models.insert(static_cast<ModelBase*>(visitor.skeleton)->getModelName());
        }
        EXPECT_EQ(models.size(), 3u);
        // At most two main dishes share a type, so three visitors cannot all want big ones. This
        // also keeps any one main food to two wishes, which is why the loop below looks at small
        // foods only.
        for (const auto& entry : mainTypes)
            EXPECT_LE(entry.second, 2);
        for (const auto& entry : counts)
        {
            if (entry.first.first == P003Shape::kTypeSmall)
            {
                EXPECT_LE(entry.second, 2) << "small id " << entry.first.second;
            }
        }
        game->release();
    }
}

TEST_F(P003Test, AnIncompleteTableLeavesALayoutWithABackButtonOnly)
{
    // Each fixture breaks the table in another way: a parameter row is left out, an amount is too
    // low, or a food has no row.
    const struct
    {
        const char* fixture;
        const char* logged;
    } cases[] = {
        {"nogrid", "missing row ParamConfig:GridSize"},
        {"fewsmall", "ParamConfig:SamllFoodAmount is 3, below 4"},
        {"nofood", "missing food row 003:004"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        useTables(c.fixture);
        // The log is emptied before the game is created, so the count of 1 covers this case alone
        // and also catches a message written twice.
        m_engine.clearLog();
        P003* game = show();
        EXPECT_FALSE(game->isPlayable());
        EXPECT_EQ(m_engine.countLogLines(c.logged), 1);
        EXPECT_EQ(game->getGrid(), nullptr);
        EXPECT_TRUE(game->getFoods().empty());
        EXPECT_TRUE(game->getVisitors().empty());
        ASSERT_NE(game->getSceneLayout(), nullptr);
        ASSERT_NE(game->getBackButton(), nullptr);
        // Longer than a moment's wait, to show that no intro comes along later and enables the
        // tools.
        m_engine.stepSeconds(8.0f);
        EXPECT_FALSE(isEnabled(game->getLayoutNode("seasoning01")));
        m_engine.tap(worldOf(game->getBackButton()));
        m_engine.step(3);
        const auto events = analytics();
        // The number at the end of the event is how many foods were served, here none.
        EXPECT_NE(std::find(events.begin(), events.end(), "p003back,food_00"), events.end());
        // Forgets the event, so the next fixture cannot pass on the one recorded here.
        m_side.clearActions();
    }
}

TEST_F(P003Test, VisitorsWalkInTogetherOnEveryFrameShapeAndPlayStartsAfterTheIntro)
{
    const struct
    {
        const char* label;
        engine::Size frame;
        engine::ResolutionPolicy policy;
    } cases[] = {
        {"16:9", {1363, 768}, engine::ResolutionPolicy::NoBorder},
        {"2:1", {2160, 1080}, engine::ResolutionPolicy::FixedHeight},
        {"4:3", {1024, 768}, engine::ResolutionPolicy::NoBorder},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        useFrame(c.frame, c.policy);
        Common::sound.reset();
        // Sounds and audio are both cleared for each window shape, so loops left from the game
        // before are not counted.
        engine::AudioEngine::getInstance().reset();
        P003* game = show();
        ASSERT_TRUE(game->isPlayable());
        engine::Director* director = engine::Director::getInstance();
        // The left edge is taken from the director because a window that crops the picture can
        // start the visible band to the right of zero.
        const float visibleLeft = director->getVisibleOrigin().x;
        const float visibleRight = visibleLeft + director->getVisibleSize().width;
        for (const P003::NpcConfig& visitor : game->getVisitors())
        {
            // Its right edge (about 50 points at scale 3) is still outside the visible band.
            EXPECT_LT(worldOf(visitor.skeleton).x + 50.0f, visibleLeft);
        }
        // One footstep loop for all three visitors.
        int walkLoops = 0;
        // The loops are recognised by their length, as the footstep sample lasts 1 s. Counting
        // playing ids shows a second loop that isPlaying() would hide.
        for (int id : engine::AudioEngine::getInstance().getPlayingIds())
            walkLoops += std::fabs(engine::AudioEngine::getInstance().getDuration(id) - 1.0f) < 0.01f ? 1 : 0;
        EXPECT_EQ(walkLoops, 1);
        EXPECT_TRUE(Common::sound.isPlaying("Common:walk"));

        // Arrival: all three reach their seats in the same frame.
        std::vector<int> arrival(3, -1);
        // Keeps the first frame at which each visitor stands on the saved seat position, with -1
        // for one still walking. The limit of 600 frames is 10 s.
        for (int frame = 0; frame < 600 && std::count(arrival.begin(), arrival.end(), -1) > 0; ++frame)
        {
            m_engine.step();
            for (size_t i = 0; i < 3; ++i)
            {
                const P003::NpcConfig& visitor = game->getVisitors()[i];
                if (arrival[i] < 0 && visitor.skeleton->getPosition() == visitor.skeleton->getSavedPosition())
                    arrival[i] = frame;
            }
            // Foods stay disabled while the visitors walk, so none can be picked up early.
            EXPECT_FALSE(isEnabled(game->getFoods().front().sprite));
        }
        // The visitors must share one arrival frame although the distance walked may differ.
        EXPECT_EQ(arrival[0], arrival[1]);
        EXPECT_EQ(arrival[1], arrival[2]);
        m_engine.step(2);
        // The footsteps end soon after the arrival.
        EXPECT_FALSE(Common::sound.isPlaying("Common:walk"));
        walkLoops = 0;
        for (int id : engine::AudioEngine::getInstance().getPlayingIds())
            walkLoops += std::fabs(engine::AudioEngine::getInstance().getDuration(id) - 1.0f) < 0.01f ? 1 : 0;
        EXPECT_EQ(walkLoops, 0);
        // The arrival does not start the play: foods and tools are still locked until the rest of
        // the intro is over.
        EXPECT_FALSE(isEnabled(game->getFoods().front().sprite));
        EXPECT_FALSE(isEnabled(game->getLayoutNode("brush")));
        ASSERT_TRUE(waitForPlay(game));
        for (const P003::FoodConfig& food : game->getFoods())
            EXPECT_TRUE(isEnabled(food.sprite));
        EXPECT_TRUE(isEnabled(game->getLayoutNode("brush")));
        for (const P003::NpcConfig& visitor : game->getVisitors())
            EXPECT_TRUE(visitor.bubble->isVisible());
        (void)visibleRight;
    }
    // The window size would otherwise carry over into the next test.
    useFrame(engine::Size(1363, 768), engine::ResolutionPolicy::NoBorder);
}

TEST_F(P003Test, ARawFoodDroppedOnTheGrillLeavesACopyAndGoesHome)
{
    P003* game = show();
    ASSERT_TRUE(waitForPlay(game));
    // The tests take the first entry of the food list as a small food.
    VKSprite* source = game->getFoods().front().sprite;
    P003Shape* sourceShape = dynamic_cast<P003Shape*>(source->getUserRef());
    const engine::Vec2 home = worldOf(source);

    P003Shape* copy = place(game, P003Shape::kTypeSmall, sourceShape->getID(), 1, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, sourceShape);
    EXPECT_EQ(copy->getStatus(), P003Shape::kStatusCooking);
    ASSERT_EQ(copy->getCoveredCells().size(), 1u);
    EXPECT_EQ(copy->getCoveredCells()[0], (Cell{1, 1}));
    // The copy was dropped with small errors from the drag and has to lie exactly on the centre of
    // its cell.
    EXPECT_EQ(worldOf(copy->getFollowNode()), snap(game, P003Shape::kTypeSmall, 1, 1));
    // Fresh timers, its own grilled overlay, a z by its cell.
    EXPECT_EQ(copy->getCookTime(), 4.0f);
    EXPECT_NE(copy->getGrilledOverlay(), nullptr);
    // The order is the column minus ten times the row, plus 170. Cell (1, 1) gives 1 - 10 + 170 =
    // 161, so a lower row is drawn in front of a higher one.
    EXPECT_EQ(copy->getFollowNode()->getLocalZOrder(), 1 - 10 * 1 + 170);
    EXPECT_EQ(worldOf(source), home);
    // Only the copy cooks. The source stays raw and back in place, so it can be used again.
    EXPECT_EQ(sourceShape->getStatus(), P003Shape::kStatusRaw);
    EXPECT_EQ(game->getHintNode()->getTipStep(), "null");

    // A second copy of the same food cooks beside the first.
    P003Shape* second = place(game, P003Shape::kTypeSmall, sourceShape->getID(), 2, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, copy);
    EXPECT_EQ(second->getStatus(), P003Shape::kStatusCooking);

    // Half off the grill: no copy, back home with the move-back sound.
    Common::sound.reset();
    const float s = game->getConfig().gridSize;
    // The centre of cell 0 lies half a cell inside, so a shift of 0.6 puts it 0.1 of a cell left
    // of the grid, which is column -1.
    drag(source, snap(game, P003Shape::kTypeSmall, 0, 0) - engine::Vec2(s * 0.6f, 0.0f));
    EXPECT_EQ(game->getGrid()->getShape(Cell{0, 0}), nullptr);
    EXPECT_EQ(worldOf(source), home);
    EXPECT_NE(Common::sound.getFreeConParam("Common:moveback")->audioId, -1);
}

TEST_F(P003Test, TouchesOnAFoodThatIsWorkedOnAreRefusedAndATapTurnsIt)
{
    P003* game = show();
    ASSERT_TRUE(waitForPlay(game));
    const int id = dynamic_cast<P003Shape*>(game->getFoods().front().sprite->getUserRef())->getID();
    P003Shape* food = place(game, P003Shape::kTypeSmall, id, 1, 1);
    ASSERT_NE(food, nullptr);
    engine::Node* sprite = food->getFollowNode();
    const engine::Vec2 at = worldOf(sprite);

    // In each of these states something else is going on with the food, or it waits for a tool, so
    // a finger must not lift it.
    for (int status : {P003Shape::kStatusWorking, P003Shape::kStatusTilting, P003Shape::kStatusAskSeasoning})
    {
        SCOPED_TRACE(status);
        food->setStatus(status);
        m_engine.touchBegan(1, at);
        m_engine.step();
        // The finger goes well away from the food, so that a food wrongly taken up would visibly
        // move with it.
        m_engine.touchMoved(1, at + engine::Vec2(0.0f, 100.0f));
        m_engine.step(3);
        m_engine.touchEnded(1, at + engine::Vec2(0.0f, 100.0f));
        m_engine.step(3);
        EXPECT_EQ(worldOf(sprite), at);
        EXPECT_EQ(food->getStatus(), status);
        EXPECT_EQ(game->getHeldFood(), nullptr);
    }

    food->setStatus(P003Shape::kStatusCooking);
    // The status was forced above, so the food is set to cooking and has to reach a real turn
    // request by its own timer.
    ASSERT_TRUE(stepUntil([food] { return food->getStatus() == P003Shape::kStatusAskTurn; }, 6.0f));
    m_engine.step(2);
    m_engine.touchBegan(1, at);
    // The press itself starts the turn. The status is checked before a frame has passed, because
    // it is what keeps other touches and tools away from then on.
    EXPECT_EQ(food->getStatus(), P003Shape::kStatusWorking);
    m_engine.touchMoved(1, at + engine::Vec2(0.0f, 100.0f));
    m_engine.step();
    // The same drag as above, now on a turning food: it must stay on its place and still finish
    // the turn.
    m_engine.touchEnded(1, at + engine::Vec2(0.0f, 100.0f));
    m_engine.step(30);
    EXPECT_EQ(food->getStatus(), P003Shape::kStatusCooking);
    EXPECT_EQ(food->getSide(), 2);
    EXPECT_EQ(worldOf(sprite), at);
    EXPECT_FALSE(food->getProgressContainer()->isVisible());
    // The overlay starts over for the second side. With 4 s of cooking, 30 frames give at most 255
    // * 0.5 / 4, about 32.
    EXPECT_EQ(food->getGrilledOverlay()->getOpacity() < 40, true);
}

TEST_F(P003Test, DoneAndBurntFoodsGoToTheTrashOrBackToTheirPlace)
{
    P003* game = show();
    ASSERT_TRUE(waitForPlay(game));
    engine::Node* lid = game->getLayoutNode("trashcap");
    engine::Node* bin = game->getLayoutNode("trashB");
    // A small food that nobody wants: a fifth id would do, but the sources are the wished ones; wishes are
    // cleared instead so that none wants it.
    const int id = dynamic_cast<P003Shape*>(game->getFoods().front().sprite->getUserRef())->getID();
    P003Shape* food = place(game, P003Shape::kTypeSmall, id, 4, 2);
    ASSERT_NE(food, nullptr);
    engine::Node* sprite = food->getFollowNode();
    // The status is forced to save the cooking time, since only the way off the grill matters
    // here.
    food->setStatus(P003Shape::kStatusDone);
    const engine::Vec2 at = worldOf(sprite);

    // The lid opens on lifting only when no visitor wants the food, so both outcomes are worked
    // out from the wishes and not fixed.
    const bool isWanted = game->isEatInAllModel(P003Shape::kTypeSmall, id);
    m_engine.touchBegan(1, at);
    EXPECT_EQ(lid->getTag(), isWanted ? P003::kLidClosed : P003::kLidOpen);
    m_engine.step(7);
    // A drop that is on neither plate nor bin: the food goes back to its cell and the lid is
    // closed.
    m_engine.touchMoved(1, at + engine::Vec2(0.0f, -40.0f));
    m_engine.step(2);
    m_engine.touchEnded(1, at + engine::Vec2(0.0f, -40.0f));
    m_engine.step(30);
    EXPECT_EQ(worldOf(sprite), at);
    EXPECT_EQ(lid->getTag(), P003::kLidClosed);
    EXPECT_TRUE(food->getDoneGlow()->isVisible());
    // The map has kept the cell for the food during the whole drag.
    EXPECT_EQ(game->getGrid()->getShape(Cell{4, 2}), food);

    // Dragged just left of the bin it is thrown at once, before release, wanted or not.
    const engine::Vec2 zone = worldOf(bin) - engine::Vec2(bin->getContentSize().width / 2.0f + 50.0f, 0.0f);
    // The throw destroys the sprite. The weak pointer turns null then, where a plain one could not
    // be asked any more.
    engine::WeakPtr<engine::Node> weak(sprite);
    m_engine.touchBegan(1, at);
    EXPECT_EQ(lid->getTag(), isWanted ? P003::kLidClosed : P003::kLidOpen);
    m_engine.step(7);
    // Taken after the pick-up has settled, from the food and not from the finger.
    const engine::Vec2 delta = zone - worldOf(sprite);
    // The zone is tested on the food's place before each step, so the step after arriving throws it.
    for (int k = 1; k <= 5 && weak.get() && game->getHeldFood(); ++k)
    {
        // The fourth move reaches the zone and the fifth goes a quarter of the way beyond. The
        // loop ends as soon as the food is no longer held.
        m_engine.touchMoved(1, at + delta * (static_cast<float>(k) / 4.0f));
        m_engine.step();
    }
    EXPECT_EQ(game->getHeldFood(), nullptr);
    EXPECT_EQ(lid->getTag(), P003::kLidOpen);
    // The cell is free from the moment of the throw, although the sprite may still be flying into
    // the bin.
    EXPECT_EQ(game->getGrid()->getShape(Cell{4, 2}), nullptr);
    // The finger is lifted only now, when it holds nothing any more.
    m_engine.touchEnded(1, zone);
    m_engine.stepSeconds(2.0f);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(lid->getTag(), P003::kLidClosed);

    // A burnt food dropped elsewhere comes back showing the trash icon.
    P003Shape* burnt = place(game, P003Shape::kTypeSmall, id, 4, 2);
    ASSERT_NE(burnt, nullptr);
    burnt->setStatus(P003Shape::kStatusBurnt);
    m_engine.step(3);
    engine::Node* burntSprite = burnt->getFollowNode();
    // A burnt food cannot be put down on another part of the grill: dropped 160 points to the
    // left, it returns to its old cell.
    drag(burntSprite, worldOf(burntSprite) + engine::Vec2(-160.0f, 0.0f), 40);
    EXPECT_EQ(worldOf(burntSprite), snap(game, P003Shape::kTypeSmall, 4, 2));
    EXPECT_EQ(burnt->getStatus(), P003Shape::kStatusBurnt);
    EXPECT_EQ(burnt->getBubbleIcon()->getSpriteFileName(), "game/p003_bbq/trashicon.png");
    EXPECT_TRUE(burnt->getBubble()->isVisible());
    EXPECT_EQ(lid->getTag(), P003::kLidClosed);
}

TEST_F(P003Test, TheGrillSoundsOneAtATimeByWhetherAFoodIsOnIt)
{
    P003* game = show();
    ASSERT_TRUE(waitForPlay(game));
    // Both grill samples last 2 s, so counting the playing ids of that length shows an overlap of
    // the two and also one sample started twice.
    auto grillLoops = [] {
        int loops = 0;
        for (int id : engine::AudioEngine::getInstance().getPlayingIds())
            loops += std::fabs(engine::AudioEngine::getInstance().getDuration(id) - 2.0f) < 0.01f ? 1 : 0;
        return loops;
    };
    // Checked on each of 120 frames, which is the 2 s of a whole loop, so the point where the
    // sound repeats is covered.
    for (int frame = 0; frame < 120; ++frame)
    {
        m_engine.step();
        EXPECT_TRUE(Common::sound.isPlaying("P003:sfx_09"));
        EXPECT_FALSE(Common::sound.isPlaying("P003:sfx_11"));
        EXPECT_EQ(grillLoops(), 1);
    }
    const int id = dynamic_cast<P003Shape*>(game->getFoods().front().sprite->getUserRef())->getID();
    ASSERT_NE(place(game, P003Shape::kTypeSmall, id, 0, 0), nullptr);
    // The first look comes after the drop has settled, so the change of sound has already
    // happened.
    for (int frame = 0; frame < 120; ++frame)
    {
        m_engine.step();
        EXPECT_TRUE(Common::sound.isPlaying("P003:sfx_11"));
        EXPECT_FALSE(Common::sound.isPlaying("P003:sfx_09"));
        EXPECT_EQ(grillLoops(), 1);
    }
}

namespace
{

// The scripted play: every wish is put on the grill in a free slot, turned, served when done; rounds repeat
// while the grill is too small for all nine at once. totalTimeBeforeLastServe (when not negative) is set just
// before the last serve, to pick the heart band.
class P003PlayTest : public P003Test
{
protected:
    struct Placed
    {
        P003Shape* shape;
        int type;
        int id;
    };

    // Free slots by footprint: lowest cells of 2 x 2, 2 x 1 and one-cell places on the 5 x 3 grill.
    bool findSlot(int type, const bool used[5][3], int& c, int& r) const
    {
        // Big foods go into rows 0 and 1, middle ones into row 2. Small ones take column 4 first
        // and row 2 after that, so they leave the wide places free as long as they can.
        static const int big[][2] = {{0, 0}, {2, 0}};
        static const int middle[][2] = {{0, 2}, {2, 2}};
        static const int small[][2] = {{4, 0}, {4, 1}, {4, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 2}};
        auto isFree = [&](int x, int y, int w, int h) {
            // Looks at the whole footprint, since a middle place may have lost one of its cells to
            // a small food.
            for (int i = x; i < x + w; ++i)
                for (int j = y; j < y + h; ++j)
                    if (used[i][j])
                        return false;
            return true;
        };
        if (type == P003Shape::kTypeBig)
        {
            // The column and row are written only when a place was found, so they must not be read
            // after a false answer.
            for (const auto& slot : big)
                if (isFree(slot[0], slot[1], 2, 2))
                    return c = slot[0], r = slot[1], true;
        }
        else if (type == P003Shape::kTypeMiddle)
        {
            for (const auto& slot : middle)
                if (isFree(slot[0], slot[1], 2, 1))
                    return c = slot[0], r = slot[1], true;
        }
        else
        {
            for (const auto& slot : small)
                if (isFree(slot[0], slot[1], 1, 1))
                    return c = slot[0], r = slot[1], true;
        }
        return false;
    }

    VKSprite* plateWanting(P003* game, int type, int id) const
    {
        // Takes the first visitor in seat order. Two visitors may want the same food, and then
        // either of them will do.
        for (const P003::NpcConfig& visitor : game->getVisitors())
        {
            if (game->isEatInCurrentModel(visitor.plate, type, id))
                return visitor.plate;
        }
        return nullptr;
    }

    // Answers the hearts of the finish popup (0 when it did not come).
    int play(P003* game, float totalTimeBeforeLastServe, bool withSeasoning)
    {
        EXPECT_TRUE(waitForPlay(game));
        // The wishes are copied before anything is served, because the visitors' lists shrink with
        // each serve.
        std::vector<std::pair<int, int>> todo;
        for (const P003::NpcConfig& visitor : game->getVisitors())
            for (const P003::FoodConfig& wish : visitor.wishes)
                todo.emplace_back(wish.type, wish.id);
        int serves = 0;
        // Each round begins with an empty grill, as the one before has served all it placed. Any
        // footprint fits on an empty grill, so a round takes at least one wish and the loop ends.
        while (!todo.empty())
        {
            bool used[5][3] = {};
            std::vector<Placed> placed;
            for (auto it = todo.begin(); it != todo.end();)
            {
                int c = 0;
                int r = 0;
                // A wish without a place waits for the next round. With mains in the order middle,
                // middle, big, the middles fill row 2 and the big food takes columns 0 and 1.
                // Three small foods take column 4, and the other three wait.
                if (!findSlot(it->first, used, c, r))
                {
                    ++it;
                    continue;
                }
                P003Shape* copy = place(game, it->first, it->second, c, r);
                EXPECT_NE(copy, nullptr);
                if (!copy)
                    return 0;
                EXPECT_EQ(copy->getStatus(), P003Shape::kStatusCooking);
                // A small food is 1 x 1, a middle one 2 x 1 and a big one 2 x 2.
                const int w = it->first == P003Shape::kTypeSmall ? 1 : 2;
                const int h = it->first == P003Shape::kTypeBig ? 2 : 1;
                std::vector<Cell> expected;
                for (int i = c; i < c + w; ++i)
                    for (int j = r; j < r + h; ++j)
                    {
                        used[i][j] = true;
                        expected.push_back(Cell{i, j});
                    }
                std::vector<Cell> covered = copy->getCoveredCells();
                auto byXY = [](const Cell& a, const Cell& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
                // The order of the covered cells is not part of the check, so they are sorted by
                // column and then row, the order in which the expected ones were added.
                std::sort(covered.begin(), covered.end(), byXY);
                EXPECT_EQ(covered, expected);
                placed.push_back({copy, it->first, it->second});
                it = todo.erase(it);
            }
            // Cook both sides, answering turns (and seasoning requests) as they come.
            auto allDone = [&placed] {
                return std::all_of(placed.begin(), placed.end(),
                    [](const Placed& p) { return p.shape->getStatus() == P003Shape::kStatusDone; });
            };
            // The limit of 60 s counts only the tenths stepped here. Frames spent inside a tap or
            // a seasoning come on top of it.
            for (float waited = 0.0f; !allDone() && waited < 60.0f; waited += 0.1f)
            {
                for (const Placed& p : placed)
                {
                    // A burnt food could not be served any more, so a late answer is reported here
                    // and not at the plate.
                    EXPECT_NE(p.shape->getStatus(), P003Shape::kStatusBurnt);
                    if (p.shape->getStatus() == P003Shape::kStatusAskTurn)
                        tap(p.shape->getFollowNode());
                    else if (withSeasoning && p.shape->getStatus() == P003Shape::kStatusAskSeasoning)
                        season(game, p.shape);
                }
                m_engine.stepSeconds(0.1f);
            }
            EXPECT_TRUE(allDone());
            for (const Placed& p : placed)
            {
                // The plate is looked up right before the serve. Of two visitors with the same
                // wish, the first may already have been served.
                VKSprite* plate = plateWanting(game, p.type, p.id);
                EXPECT_NE(plate, nullptr);
                if (!plate)
                    continue;
                // Eight serves are behind, so this is the ninth and last. Setting the time only
                // now keeps the rest of the play independent of it.
                if (serves == 8 && totalTimeBeforeLastServe >= 0.0f)
                    game->setTotalTime(totalTimeBeforeLastServe);
                // The screenshot is noticed by its pending flag going down during a serve, and the
                // number of that serve is kept.
                const bool wasPending = game->isScreenshotPending();
                drag(p.shape->getFollowNode(), worldOf(plate), 15);
                ++serves;
                EXPECT_EQ(game->getServedCount(), serves);
                if (wasPending && !game->isScreenshotPending())
                    m_captureAtServe = serves;
            }
        }
        EXPECT_EQ(wishesLeft(game), 0);
        // After the last serve nothing can be used any more: tools, sources and the back button
        // are all off.
        EXPECT_FALSE(isEnabled(game->getLayoutNode("brush")));
        for (const P003::FoodConfig& food : game->getFoods())
            EXPECT_FALSE(isEnabled(food.sprite));
        EXPECT_FALSE(isEnabled(game->getBackButton()));
        // The visitors still have to leave before the popup comes, and that gets up to 8 s.
        const bool finished = stepUntil([game] { return game->hasFinishedGame(); }, 8.0f);
        EXPECT_TRUE(finished);
        for (const P003::NpcConfig& visitor : game->getVisitors())
            EXPECT_TRUE(visitor.hasLeft);
        P021* popup = findKind<P021>(m_scene);
        return popup ? popup->getStars() : 0;
    }

    // Takes the tool of the food's request, holds its probe over the food's first cell until the seasoning is
    // done, and puts it back.
    void season(P003* game, P003Shape* food)
    {
        static const char* const tools[] = {"seasoning01", "seasoning02", "brush"};
        // The seasoning ids run from 1 to 3 and the array from 0, so id 3 gives the brush.
        engine::Node* tool = game->getLayoutNode(tools[food->getSeasoningID() - 1]);
        const float s = game->getConfig().gridSize;
        const Cell cell = food->getCoveredCells().front();
        const engine::Vec2 centre = game->getGrid()->convertToWorldSpace(game->getGrid()->getCellPoint(cell));
        // The tool acts at a probe point to the lower left of its own position. With cells of 80
        // points the offset is (40, 53.3) for the brush and (26.7, 32) for a shaker, and the tool
        // has to be held that much up and to the right of the cell.
        const engine::Vec2 probe = food->getSeasoningID() == 3 ? engine::Vec2(s / 2.0f, 2.0f * s / 3.0f)
                                                               : engine::Vec2(s / 3.0f, 2.0f * s / 5.0f);
        const engine::Vec2 start = worldOf(tool);
        // Uses another touch number than drag() and tap().
        m_engine.touchBegan(2, start);
        m_engine.step(7);
        const engine::Vec2 delta = centre + probe - worldOf(tool);
        m_engine.touchMoved(2, start + delta);
        m_engine.step();
        // Read before the wait, since the count changes when the food is finished.
        const int before = game->getSeasoningCount();
        stepUntil([food] { return food->getStatus() == P003Shape::kStatusCooking; }, 1.6f);
        m_engine.touchEnded(2, start + delta);
        m_engine.step(15);
        // Only a seasoning that reached its end is counted. One that ran out of time leaves the
        // food asking, and the calling loop tries again.
        if (food->getStatus() == P003Shape::kStatusCooking)
        {
            ++m_seasonings;
            // The count runs 0, 1, 2 and back to 0. Going on from 2 completes a group of three,
            // which is when the tone belongs.
            if (before == 2)
                ++m_tones;
            EXPECT_EQ(game->getSeasoningCount(), (before + 1) % 3);
        }
    }

    // The number of the serve that took the screenshot, and 0 while there was none.
    int m_captureAtServe = 0;
    int m_seasonings = 0;
    int m_tones = 0;
};

} // namespace

TEST_F(P003PlayTest, PlaysToTheFinishWithThreeHearts)
{
    P003* game = show();
    // The -1 leaves the total time as it was really played, and the check below shows that it
    // stays under the limit for three hearts.
    EXPECT_EQ(play(game, -1.0f, false), 3);
    EXPECT_LT(game->getTotalTime(), 150.0f);
    EXPECT_GE(m_captureAtServe, 4);
    EXPECT_LE(m_captureAtServe, 7);
    EXPECT_FALSE(game->isScreenshotPending());
    // After the finish the back key does nothing.
    m_side.clearActions();
    // The key is tried after the finish popup is up. If it still worked it would report nine
    // served foods and start loading the main map.
    m_engine.releaseKey(engine::KeyCode::Back);
    m_engine.step(3);
    const auto events = analytics();
    EXPECT_EQ(std::find(events.begin(), events.end(), "p003back,food_09"), events.end());
    EXPECT_FALSE(Loading::s_isLoading);
}

TEST_F(P003PlayTest, TakesTwoOrOneHeartsWhenItTakesLonger)
{
    const struct
    {
        float totalTime;
        // Both times lie inside their bands, 150 to 200 and above 200, so the seconds that the
        // last serve itself takes do not tip 170 over into one heart.
        int hearts;
    } cases[] = {{170.0f, 2}, {220.0f, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hearts);
        // Gives the two cases different device seeds, 32 and 31, so they are not the same play
        // twice.
        engine::Random::setDeviceSeed(static_cast<uint32_t>(c.hearts) + 30);
        P003* game = show();
        EXPECT_EQ(play(game, c.totalTime, false), c.hearts);
    }
}

TEST_F(P003PlayTest, ScreenshotIsTakenOnceBetweenTheFourthAndSeventhServe)
{
    for (uint32_t seed = 1; seed <= 3; ++seed)
    {
        SCOPED_TRACE(seed);
        engine::Random::seedEngine(seed * 13);
        // The number outlives a round, and an old one would hide a round in which no screenshot
        // was taken.
        m_captureAtServe = 0;
        P003* game = show();
        play(game, -1.0f, false);
        EXPECT_GE(m_captureAtServe, 4);
        EXPECT_LE(m_captureAtServe, 7);
    }
}

TEST_F(P003PlayTest, SeasoningEveryRequestPlaysTheToneAfterEveryThirdOne)
{
    // The tables are switched before show(), because the game reads its settings when it is
    // created.
    useTables("seasoning");
    P003* game = show();
    // Three visitors with two small wishes each make six small foods, and with one request on each
    // of the two sides that is at least twelve seasonings.
    EXPECT_EQ(play(game, -1.0f, true), 3);
    // The small foods ask on each side.
    EXPECT_GE(m_seasonings, 12);
    // The division drops an unfinished group: twelve seasonings give four tones, and so do
    // thirteen.
    EXPECT_EQ(m_tones, m_seasonings / 3);
}

namespace
{

// Seasoning tools over foods put on the grill and made to ask for a seasoning.
class P003ToolTest : public P003Test
{
protected:
    void SetUp() override
    {
        // The base goes first, as the game needs its tables and seeds. A failed wait below ends
        // the set-up fatally, and then the test body is not run.
        P003Test::SetUp();
        m_game = show();
        ASSERT_TRUE(waitForPlay(m_game));
        m_id = dynamic_cast<P003Shape*>(m_game->getFoods().front().sprite->getUserRef())->getID();
    }
    P003Shape* asking(int c, int r, int seasoningId)
    {
        P003Shape* food = place(m_game, P003Shape::kTypeSmall, m_id, c, r);
        EXPECT_NE(food, nullptr);
        // The request is forced instead of waiting for the timer. The seasoning is set before the
        // status, because the bubble picks its picture from both.
        food->setSeasoningID(seasoningId);
        food->setStatus(P003Shape::kStatusAskSeasoning);
        // One frame lets the food react to the request before a tool comes near.
        m_engine.step();
        return food;
    }
    engine::Node* tool(const char* name) const { return m_game->getLayoutNode(name); }
    engine::Vec2 probeOffset(engine::Node* held) const
    {
        const float s = m_game->getConfig().gridSize;
        // The distance from the probe point to the tool's position, wider for the brush than for a
        // shaker.
        return held->getName() == "brush" ? engine::Vec2(s / 2.0f, 2.0f * s / 3.0f)
                                          : engine::Vec2(s / 3.0f, 2.0f * s / 5.0f);
    }
    // A world point inside cell (c, r) at fractions (u, v) of the cell.
    engine::Vec2 inCell(int c, int r, float u = 0.5f, float v = 0.5f) const
    {
        // The defaults give the middle of the cell, and fractions near 0 or 1 give points next to
        // its borders.
        const float s = m_game->getConfig().gridSize;
        return m_game->getGrid()->convertToWorldSpace(
            engine::Vec2((static_cast<float>(c) + u) * s, (static_cast<float>(r) + v) * s));
    }
    // Picks the tool up and moves it so that its probe lies on the point; the finger stays down.
    void hold(engine::Node* held, const engine::Vec2& probePoint)
    {
        // The finger is remembered because later moves and the release go on from it.
        m_finger = worldOf(held);
        m_engine.touchBegan(3, m_finger);
        m_engine.step(7);
        moveProbe(held, probePoint);
    }
    void moveProbe(engine::Node* held, const engine::Vec2& probePoint)
    {
        // Shifts the finger by as much as the tool still has to go. The tool's real position is
        // measured each time, so any gap between finger and tool does not matter.
        m_finger = m_finger + (probePoint + probeOffset(held) - worldOf(held));
        m_engine.touchMoved(3, m_finger);
        m_engine.step();
    }
    void release()
    {
        m_engine.touchEnded(3, m_finger);
        // Gives the tool time to go back to its place, so that the next hold() finds it there.
        m_engine.step(30);
    }

    P003* m_game = nullptr;
    int m_id = 0;
    engine::Vec2 m_finger;
};

} // namespace

TEST_F(P003ToolTest, OnlyTheMatchingToolSeasonsAndTheBrushStartsAtOnce)
{
    P003Shape* food = asking(1, 1, 1);
    // The food asks for the first seasoning, and the second shaker is held over it for half a
    // second without effect.
    hold(tool("seasoning02"), inCell(1, 1));
    m_engine.step(30);
    EXPECT_EQ(food->getStatus(), P003Shape::kStatusAskSeasoning);
    EXPECT_EQ(food->getSeasoningProgress(), 0.0f);
    release();
    // Its countdown ran on.
    EXPECT_LT(food->getProgressBar()->getPercentage(), 99.0f);

    P003Shape* brushed = asking(3, 1, 3);
    hold(tool("brush"), inCell(3, 1));
    // The work begins within the single frame of the move: unlike a shaker, the brush does not
    // have to tilt first.
    EXPECT_EQ(brushed->getStatus(), P003Shape::kStatusWorking);
    EXPECT_TRUE(brushed->isSeasonedByTool());
    // The brush swings between 0 and -30 degrees at 100 degrees a second, starting downwards.
    float lowest = 0.0f;
    // At 100 degrees a second the way down takes 0.3 s, or 18 frames, so 30 frames are sure to
    // include the lowest point.
    for (int frame = 0; frame < 30; ++frame)
    {
        m_engine.step();
        const float rotation = tool("brush")->getRotation();
        EXPECT_LE(rotation, 0.0f);
        EXPECT_GE(rotation, -30.0f);
        lowest = std::min(lowest, rotation);
    }
    // The swing is cut off exactly at the limit instead of running a little past it before it
    // turns.
    EXPECT_EQ(lowest, -30.0f);
    ASSERT_TRUE(stepUntil([brushed] { return brushed->getStatus() == P003Shape::kStatusCooking; }, 1.2f));
    EXPECT_FALSE(brushed->isSeasonedByTool());
    EXPECT_FALSE(brushed->getProgressContainer()->isVisible());
    release();
    // Letting go of the brush after the food was finished must not make it ask again.
    EXPECT_EQ(brushed->getStatus(), P003Shape::kStatusCooking);
}

TEST_F(P003ToolTest, MovingOrReleasingTheToolReturnsTheFoodToAskingWithItsProgressKept)
{
    P003Shape* first = asking(1, 1, 1);
    // The neighbour asks for the same seasoning, so the shaker finds work again as soon as it
    // leaves the first food.
    P003Shape* second = asking(2, 1, 1);
    engine::Node* shaker = tool("seasoning01");
    hold(shaker, inCell(1, 1));
    m_engine.step(2);
    ASSERT_EQ(first->getStatus(), P003Shape::kStatusWorking);
    m_engine.step(20);
    // At least the 20 frames just stepped count, which is a third of a second.
    const float progress = first->getSeasoningProgress();
    EXPECT_GT(progress, 0.2f);
    ASSERT_NE(m_game->getSeasoningParticle(1), nullptr);
    EXPECT_TRUE(m_game->getSeasoningParticle(1)->isVisible());
    // The particles are drawn one step above the shaker they fall from.
    EXPECT_EQ(m_game->getSeasoningParticle(1)->getLocalZOrder(), shaker->getLocalZOrder() + 1);

    // Onto the neighbour, which asks for the same shaker: the first asks again with a full countdown.
    moveProbe(shaker, inCell(2, 1));
    m_engine.step(3);
    EXPECT_EQ(first->getStatus(), P003Shape::kStatusAskSeasoning);
    EXPECT_FALSE(first->isSeasonedByTool());
    // The progress stops where it was, so coming back to the food continues the work.
    EXPECT_EQ(first->getSeasoningProgress(), progress);
    // The countdown does not continue, it starts over, so the player gets the full time again.
    EXPECT_NEAR(first->getProgressBar()->getPercentage(), 100.0f, 1.0f);
    EXPECT_EQ(second->getStatus(), P003Shape::kStatusWorking);
    release();
    EXPECT_EQ(second->getStatus(), P003Shape::kStatusAskSeasoning);

    // Released anywhere over the worked food's cell, the lower left band included, the food asks again.
    const float fractions[] = {0.02f, 0.3f, 0.6f, 0.98f};
    // Sixteen points spread over the cell, with 0.02 and 0.98 close to its borders.
    for (float u : fractions)
    {
        for (float v : fractions)
        {
            SCOPED_TRACE(std::to_string(u) + "," + std::to_string(v));
            hold(shaker, inCell(2, 1, u, v));
            // The progress is kept from one hold to the next, so each hold is short. Sixteen holds
            // of three or four frames come to about a second, which has to stay below the
            // seasoning time.
            m_engine.step(3);
            ASSERT_EQ(second->getStatus(), P003Shape::kStatusWorking);
            release();
            EXPECT_EQ(second->getStatus(), P003Shape::kStatusAskSeasoning);
            EXPECT_FALSE(second->isSeasonedByTool());
        }
    }
}

TEST_F(P003ToolTest, AToolOverATurningFoodLeavesItCooking)
{
    P003Shape* food = place(m_game, P003Shape::kTypeSmall, m_id, 1, 1);
    ASSERT_NE(food, nullptr);
    ASSERT_TRUE(stepUntil([food] { return food->getStatus() == P003Shape::kStatusAskTurn; }, 6.0f));
    m_engine.step(2);
    // The food is given the shaker's own seasoning, so only its status can keep the shaker away.
    food->setSeasoningID(1);
    tap(food->getFollowNode());
    // A turning food has the same status as one being seasoned, so the status alone does not tell
    // whether a tool is at work on it.
    ASSERT_EQ(food->getStatus(), P003Shape::kStatusWorking);
    // A shaker passes over and is released on the food while it turns.
    hold(tool("seasoning01"), inCell(1, 1));
    // Let go right away, without the long wait of release(), so that it happens while the turn is
    // still running.
    m_engine.touchEnded(3, m_finger);
    m_engine.step(40);
    EXPECT_EQ(food->getStatus(), P003Shape::kStatusCooking);
    // The pass of the shaker must not count as a seasoning.
    EXPECT_EQ(m_game->getSeasoningCount(), 0);
    // It cooks its second side to done and never burns.
    ASSERT_TRUE(stepUntil([food] { return food->getStatus() == P003Shape::kStatusDone; }, 6.0f));
    m_engine.stepSeconds(40.0f);
    // A countdown started by mistake during the turn would have run out in this long wait.
    EXPECT_EQ(food->getStatus(), P003Shape::kStatusDone);
}

TEST_F(P003ToolTest, ShakerTiltsAtOnceWhenHeldAndTakesThirteenAndAHalfFramesFromUpright)
{
    P003Shape* food = asking(4, 0, 1);
    engine::Node* shaker = tool("seasoning01");
    // The food lies on cell (4, 0), so here the shaker hangs over an empty cell and tilts without
    // a food below it.
    hold(shaker, inCell(2, 0));
    EXPECT_FLOAT_EQ(shaker->getRotation(), -135.0f);
    // Mode 2 turns the shaker upright again, so the tilt can be timed from 0 degrees.
    m_game->seasoningAni(shaker, 2, engine::TestEngine::kFrameDt, nullptr);
    m_engine.step(15);
    EXPECT_FLOAT_EQ(shaker->getRotation(), 0.0f);
    int frames = 0;
    bool isDone = false;
    // Mode 1 tilts it and calls back at the end. From 0 to -135 degrees in 13.5 frames is 10
    // degrees a frame, and the limits of 13 and 15 allow for rounding to whole frames.
    m_game->seasoningAni(shaker, 1, engine::TestEngine::kFrameDt, [&isDone] { isDone = true; });
    while (!isDone && frames < 30)
    {
        m_engine.step();
        ++frames;
    }
    EXPECT_GE(frames, 13);
    EXPECT_LE(frames, 15);
    // Held at -135 already, the shaker starts on the food at once; the particle sits at its top end.
    moveProbe(shaker, inCell(4, 0));
    m_engine.step(3);
    // The distance from the middle of the shaker to its top end, at the size it is drawn.
    const float half = shaker->getContentSize().height * shaker->getScaleY() / 2.0f;
    // Node rotation runs clockwise from upright and the mathematical angle runs the other way from
    // the right. A rotation of -135 gives 225 degrees, so the top end points down and to the left,
    // towards the food.
    const float m = (90.0f - shaker->getRotation()) * 3.14159265f / 180.0f;
    const engine::Vec2 top = shaker->getPosition() + engine::Vec2(std::cos(m), std::sin(m)) * half;
    EXPECT_NEAR(m_game->getSeasoningParticle(1)->getPositionX(), top.x, 0.5f);
    EXPECT_NEAR(m_game->getSeasoningParticle(1)->getPositionY(), top.y, 0.5f);
    EXPECT_EQ(food->getStatus(), P003Shape::kStatusWorking);
    release();
}

TEST_F(P003Test, ServingGoesOnlyToAVisitorWhoWantsTheFood)
{
    P003* game = show();
    ASSERT_TRUE(waitForPlay(game));
    // Seat 1's two small wishes and a visitor who does not want its first one.
    const P003::NpcConfig& seat1 = game->getVisitors()[0];
    // The ids are copied because the entries leave the list when they are served.
    const int firstId = seat1.wishes[1].id;
    const int secondId = seat1.wishes[2].id;
    const P003::NpcConfig* other = nullptr;
    for (const P003::NpcConfig& visitor : game->getVisitors())
    {
        // A food counts as wanted by a plate only while the wish is still open. The last visitor
        // who does not want it is kept.
        if (!game->isEatInCurrentModel(visitor.plate, P003Shape::kTypeSmall, firstId))
            other = &visitor;
    }
    P003Shape* first = place(game, P003Shape::kTypeSmall, firstId, 4, 0);
    P003Shape* second = place(game, P003Shape::kTypeSmall, secondId, 4, 1);
    ASSERT_TRUE(first && second);
    first->setStatus(P003Shape::kStatusDone);
    second->setStatus(P003Shape::kStatusDone);
    // Serving destroys the sprite, which the weak pointer shows afterwards.
    engine::WeakPtr<engine::Node> firstSprite(first->getFollowNode());

    if (other)
    {
        SCOPED_TRACE("a visitor who does not want it");
        const engine::Vec2 home = worldOf(first->getFollowNode());
        // The wrong plate refuses the food, which goes back to its cell and stays on the map.
        drag(first->getFollowNode(), worldOf(other->plate), 40);
        EXPECT_EQ(worldOf(first->getFollowNode()), home);
        EXPECT_EQ(game->getServedCount(), 0);
        EXPECT_EQ(game->getGrid()->getShape(Cell{4, 0}), first);
    }
    // On the wish bubble of the visitor who wants it: served.
    drag(first->getFollowNode(), worldOf(seat1.bubble), 15);
    // The bubble counts as a target just like the plate, and the serve frees the cell and removes
    // the sprite together.
    EXPECT_EQ(game->getServedCount(), 1);
    EXPECT_EQ(firstSprite.get(), nullptr);
    EXPECT_EQ(game->getGrid()->getShape(Cell{4, 0}), nullptr);
    // The places on the plate are named by type and running number. The first small food served
    // takes 3_01 and the second takes 3_02, whatever their ids are.
    engine::Node* place1 = seat1.plate->getChildByName("3_01");
    engine::Node* place2 = seat1.plate->getChildByName("3_02");
    EXPECT_TRUE(place1->isVisible());
    EXPECT_FALSE(place2->isVisible());
    drag(second->getFollowNode(), worldOf(seat1.plate), 15);
    EXPECT_EQ(game->getServedCount(), 2);
    EXPECT_TRUE(place2->isVisible());
    // The picture on the plate is the grilled one, marked B, with the id of the food that was
    // served.
    EXPECT_EQ(dynamic_cast<VKSprite*>(place2)->getSpriteFileName(),
        "game/p003_bbq/food/3/0" + std::to_string(secondId) + "B.png");
    // The main dish is still open, so the visitor has to stay.
    ASSERT_EQ(seat1.wishes.size(), 1u);
    EXPECT_NE(seat1.wishes[0].type, P003Shape::kTypeSmall);
    // A partial serve cheers on its own track; only the last wish sends the visitor away.
    EXPECT_EQ(seat1.skeleton->getPlayingAnimationName(P003::kTrackCheer), "aniHappy");
    EXPECT_EQ(seat1.skeleton->getPlayingAnimationName(P003::kTrackLeave), "");

    m_engine.stepSeconds(1.0f);
    m_engine.tap(worldOf(game->getBackButton()));
    m_engine.step(3);
    const auto events = analytics();
    // The back button reports the two foods served so far.
    EXPECT_NE(std::find(events.begin(), events.end(), "p003back,food_02"), events.end());
}

TEST_F(P003Test, FoodsOnTheGrillAreOrderedByTheirCellsExceptWhileDraggedDoneOrBurnt)
{
    P003* game = show();
    ASSERT_TRUE(waitForPlay(game));
    const int id = dynamic_cast<P003Shape*>(game->getFoods().front().sprite->getUserRef())->getID();
    P003Shape* back = place(game, P003Shape::kTypeSmall, id, 3, 2);
    P003Shape* front = place(game, P003Shape::kTypeSmall, id, 0, 0);
    ASSERT_TRUE(back && front);
    const struct
    {
        int status;
        bool isReordered;
    } cases[] = {
        {P003Shape::kStatusCooking, true},
        {P003Shape::kStatusAskTurn, true},
        {P003Shape::kStatusDragged, false},
        {P003Shape::kStatusDone, false},
        {P003Shape::kStatusBurnt, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        back->setStatus(c.status);
        // A value that no cell can give, so it is plain whether the next frame has put the order
        // back.
        back->getFollowNode()->setLocalZOrder(500);
        m_engine.step();
        // Cell (3, 2) gives 3 - 20 + 170 = 153, behind the food on (0, 0) with 170. A food that is
        // dragged, done or burnt keeps the 500.
        EXPECT_EQ(back->getFollowNode()->getLocalZOrder(), c.isReordered ? 3 - 20 + 170 : 500);
        EXPECT_EQ(front->getFollowNode()->getLocalZOrder(), 170);
    }
}

TEST_F(P003Test, TheSnapPointPutsTheFootprintOnCellCentresOnEveryWindow)
{
    const struct
    {
        const char* label;
        engine::Size frame;
        engine::ResolutionPolicy policy;
    } frames[] = {
        {"1363 x 768", {1363, 768}, engine::ResolutionPolicy::NoBorder},
        {"1536 x 768", {2160, 1080}, engine::ResolutionPolicy::FixedHeight},
    };
    for (const auto& f : frames)
    {
        SCOPED_TRACE(f.label);
        useFrame(f.frame, f.policy);
        P003* game = show();
        ASSERT_TRUE(game->isPlayable());
        VKLayerJson* root = game->getSceneLayout();
        for (int type : {P003Shape::kTypeBig, P003Shape::kTypeMiddle, P003Shape::kTypeSmall})
        {
            SCOPED_TRACE(type);
            // The food is put straight into the layout and not recorded on the map, so only the
            // calculation of the point is tested.
            P003Shape* shape = P003Shape::create(type, 1, game->getConfig().gridSize);
            root->addChild(shape);
            // Dropped a little off the cell centres of (1, 0): the snap point lands it exactly on them.
            shape->setPosition(root->convertToNodeSpace(snap(game, type, 1, 0) + engine::Vec2(13.0f, 9.0f)));
            // The point comes back in the space of the layout, the food's parent, and can be set
            // as its position directly.
            const engine::Vec2 snapped = game->getToCellPoint(shape);
            shape->setPosition(snapped);
            EXPECT_EQ(root->convertToWorldSpace(snapped), snap(game, type, 1, 0));
            // Each cell of the footprint is checked, since a wide food could have its middle right
            // and still lie across the cell borders.
            for (const engine::Vec2& world : shape->transformShapeToWorld())
            {
                const Cell cell = game->getGrid()->getCell(world);
                const engine::Vec2 centre = game->getGrid()->convertToWorldSpace(game->getGrid()->getCellPoint(cell));
                EXPECT_NEAR(world.x, centre.x, 0.01f);
                EXPECT_NEAR(world.y, centre.y, 0.01f);
            }
        }
    }
    // Puts the shared window size back for the tests that follow.
    useFrame(engine::Size(1363, 768), engine::ResolutionPolicy::NoBorder);
}

TEST_F(P003PlayTest, OpensThroughTheLoadingSceneAndItsResultReachesTheMainMap)
{
    // The manager lives as long as the program, so it is made anew here and no earlier result can
    // pass for this one.
    GameManager::destroy();
    P003* game = enterThroughLoading<P003>(GameNumberBarbecue, [](P003*) { return true; });
    ASSERT_NE(game, nullptr);
    // The scene was made by the loading and not by show(), and play() searches m_scene for the
    // popup.
    m_scene = engine::Director::getInstance()->getRunningScene();
    ASSERT_TRUE(game->isPlayable());
    ASSERT_EQ(play(game, -1.0f, false), 3);

    P021* popup = findKind<P021>(m_scene);
    ASSERT_NE(popup, nullptr);
    // The popup gets its time to open before its button is used.
    m_engine.stepSeconds(3.0f);
    popup->onOkButtonClick(nullptr, nullptr);
    ASSERT_TRUE(stepUntil([] { return minigametest::isMainMapShown(); }, 10.0f));
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberBarbecue);
    // The hearts shown in the popup have to be the ones handed over to the main map.
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
    GameManager::destroy();
}

TEST_F(P003Test, HintsShowTheWayToTheGrillAndToTheVisitorsWhoWantADoneFood)
{
    P003* game = show();
    ASSERT_TRUE(waitForPlay(game));
    QdHintNode* hints = game->getHintNode();
    m_engine.step(2);
    EXPECT_TRUE(hints->isPlayingAction());
    EXPECT_EQ(hints->getTipStep(), "DragFood");

    // A missed drop asks again after the idle time; a placed food ends the drag hint.
    VKSprite* source = game->getFoods().front().sprite;
    const float s = game->getConfig().gridSize;
    // One whole cell to the left of the first column, so the drop misses the grill.
    drag(source, snap(game, P003Shape::kTypeSmall, 0, 0) - engine::Vec2(s, 0.0f));
    EXPECT_FALSE(hints->isPlayingAction());
    // The hint does not come back at once after the miss: it was off just above and is on again
    // after 3.2 s.
    m_engine.stepSeconds(3.2f);
    EXPECT_TRUE(hints->isPlayingAction());
    const int id = dynamic_cast<P003Shape*>(source->getUserRef())->getID();
    P003Shape* food = place(game, P003Shape::kTypeSmall, id, 4, 2);
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(hints->getTipStep(), "null");
    // Longer than the wait that brought the hint back before, so this shows that it has ended and
    // is not just pausing.
    m_engine.stepSeconds(4.0f);
    EXPECT_FALSE(hints->isPlayingAction());

    // Lifting a done food points at every visitor who wants it.
    food->setStatus(P003Shape::kStatusDone);
    const engine::Vec2 at = worldOf(food->getFollowNode());
    m_engine.touchBegan(1, at);
    m_engine.step(2);
    for (const P003::NpcConfig& visitor : game->getVisitors())
    {
        // Compared in both directions: visitors who want the food show an arrow, and the others
        // must not.
        EXPECT_EQ(visitor.arrow->isVisible(), game->isEatInCurrentModel(visitor.plate, P003Shape::kTypeSmall, id));
    }
    m_engine.touchEnded(1, at);
    // The food was let go where it was lifted, so it returns to its cell and the arrows go out.
    m_engine.step(20);
    for (const P003::NpcConfig& visitor : game->getVisitors())
        EXPECT_FALSE(visitor.arrow->isVisible());
}

TEST_F(P003Test, ReadsTheCommittedEventTableWithItsOwnSpellings)
{
    // SetUp has put the play fixture in front, so the path is emptied and the table reset to read
    // the committed table instead.
    engine::FileUtils::getInstance().setSearchPaths({});
    P003EventTemplate::reset();
    P003Config config;
    ASSERT_TRUE(P003Config::load(config));
    EXPECT_EQ(config.gridSize, 80.0f);
    EXPECT_EQ(config.numCols, 5);
    EXPECT_EQ(config.numRows, 3);
    EXPECT_EQ(config.smallAmount, 5);
    EXPECT_EQ(config.middleAmount, 3);
    EXPECT_EQ(config.bigAmount, 2);
    EXPECT_EQ(config.eventTime, 6.0f);
    EXPECT_EQ(config.seasoningTime(1), 1.5f);
    EXPECT_EQ(config.seasoningTime(3), 2.0f);
    // Only the ids 1 to 3 are seasonings, and another id gives a time of zero.
    EXPECT_EQ(config.seasoningTime(4), 0.0f);
}
