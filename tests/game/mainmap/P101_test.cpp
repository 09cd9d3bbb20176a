/*
 * Drives the main map scene in a test engine and checks scrolling, walking, opening a building,
 * the car, the story button and the level bar with its popup. The fixture puts a P101 into a
 * running scene; a test then sends touches or calls a handler directly, steps time, and reads back
 * nodes and GameManager. Small recording loaders take the place of the mini-games, so a test can
 * see which number was opened and with what data. GameManager, the key-value store, VKUtils and
 * Loading::s_isLoading outlive a scene, so tests that loop over cases put such state back by hand.
 * Values the scene takes in while it is built must be set before show().
 */
#include "game/mainmap/P101.h"

#include "MainMapTestSupport.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/nodes/VKLayer.h"
#include "framework/nodes/VKTouchEvent.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "game/core/Common.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/PLoader.h"
#include "game/core/TiledMapHelper.h"
#include "game/mainmap/HallCar.h"
#include "game/mainmap/HallVelli.h"
#include "game/mainmap/ModelManager.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Clock.h"
#include "platform/events/EventDispatcher.h"
#include "platform/nodes/Label.h"
#include "platform/actions/DelayTime.h"
#include "framework/nodes/VKSprite.h"
#include "platform/nodes/ParallaxNode.h"
#include "platform/nodes/ProgressTimer.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using engine::Vec2;

namespace
{

// The mini-games live in libraries above this one: stand-ins under their numbers record what a building opens.
struct Opened
{
    int game = 0;
    intptr_t data = -1;
};
std::vector<Opened>& opened()
{
    static std::vector<Opened> list;
    return list;
}

// The loader takes a plain function that receives nothing but data, so the game number has to be
// compiled in as N. The pointer is not followed: it carries a small integer, which is cast back
// and recorded, e.g. 12 for the tent.
template <int N>
engine::Node* createStandIn(void* data)
{
    opened().push_back({N, reinterpret_cast<intptr_t>(data)});
    return VKLayer::create();
}

const PLoader g_kite(GameNumber(1), createStandIn<1>, nullptr);
const PLoader g_bbq(GameNumber(3), createStandIn<3>, nullptr);
const PLoader g_tent(GameNumber(5), createStandIn<5>, nullptr);
const PLoader g_workshop(GameNumber(8), createStandIn<8>, nullptr);

// Free ground of the left bank, away from the buildings and the friends' points.
const Vec2 kGround(700, 100);
// A blocked tile ("tree"): no walk goes there.
const Vec2 kBlocked(304, 528);

} // namespace

// m_engine, m_side and finishSwitch() come from the base fixture. A test has to call show() before
// it uses map or one of the helpers that read through it.
class P101Test : public MainMapSceneTest
{
protected:
    // The list is static and would otherwise carry openings from one test into the next.
    P101Test() { opened().clear(); }

    // Builds a new map and makes its scene the running one. It may be called again within a test;
    // map then points to the new scene.
    P101* show(bool isFirstVisit = false)
    {
        // Has to come before the scene is created: on a first visit the map already stands at its
        // right end when show() returns.
        GameManager::getInstance()->setIsfirstInHall(isFirstVisit);
        map = static_cast<P101*>(P101::createSceneNode(nullptr));
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(map);
        m_engine.runScene(scene);
        return map;
    }

    VKLayerJson* layout() const { return map->getSceneLayout(); }
    engine::Node* node(const char* name) const { return layout()->getSubNode(name); }
    Vec2 parallax() const { return map->getParallaxNode()->getPosition(); }
    Vec2 buildingPoint(const char* name) const { return TiledMapHelper::getInstance()->getBuildingPoint(name); }
    // World point of a map point at the current scroll.
    Vec2 world(const Vec2& mapPoint) const { return node("middle")->convertToWorldSpace(mapPoint); }

    // A drag of the map by dx in frames frames, released at once.
    void dragMap(const Vec2& from, float dx, int frames)
    {
        m_engine.touchBegan(1, from);
        for (int i = 1; i <= frames; ++i)
        {
            // Time passes before each move, so frames sets how long the drag lasts and with it
            // whether the release counts as a fling.
            m_engine.step();
            // Each position is taken from the starting point rather than added to the previous
            // one, so the last move lands where the touch is released and the release adds no
            // further offset.
            m_engine.touchMoved(1, from + Vec2(dx * i / frames, 0));
        }
        m_engine.touchEnded(1, from + Vec2(dx, 0));
    }

    // Not owned: the scene holds the map. Once another scene has replaced it and the pool is
    // drained, this pointer must not be used until show() sets it again.
    P101* map = nullptr;
};

TEST_F(P101Test, IsRegisteredAsTheMainMap)
{
    const PLoader* loader = PLoader::getLoader(GameNumberMainMap);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getCreateSceneSelector(), &P101::createSceneNode);
    EXPECT_EQ(loader->getAsyncLoadSceneSelector(), &P101::asyncLoadSceneResource);
}

TEST_F(P101Test, BuildsTheMapInOneSpace)
{
    show();
    ASSERT_NE(layout(), nullptr);
    ASSERT_NE(map->getParallaxNode(), nullptr);
    ASSERT_NE(map->getVelli(), nullptr);
    ASSERT_NE(map->getCar(), nullptr);
    // The world is wider than the window by more than the two 100-point insets.
    EXPECT_GT(map->getWorldWidth(), m_engine.worldToView(Vec2(1363, 0)).x + 200.0f);
    EXPECT_EQ(map->getMaxX(), 0.0f);
    // The scroll runs from 0 at the left end down to a negative minimum at the right end, where
    // the world's right edge meets the window's. A world 2363 points wide would give 1363 - 2363 =
    // -1000.
    EXPECT_EQ(map->getMinX(), 1363.0f - map->getWorldWidth());
    EXPECT_EQ(node("moveLayer")->getPosition(), Vec2::ZERO);
    EXPECT_EQ(map->getVelli()->getParent(), node("moveLayer"));
    EXPECT_EQ(map->getCar()->getParent(), node("moveLayer"));
    EXPECT_FALSE(node("car")->isVisible());
    // Each building node stands on its map object.
    const Vec2 tent = buildingPoint("building_tent");
    EXPECT_LT(node("building_tent")->getPosition().distance(tent), 10.0f);
}

TEST_F(P101Test, TouchClaimIsResetBeforeAnyHandler)
{
    show();
    // A leftover value other than 0 makes the reset visible; starting from 0 the check would pass
    // without one.
    GameManager::getInstance()->touchClaimCount = 3;
    m_engine.touchBegan(1, world(kGround));
    EXPECT_EQ(GameManager::getInstance()->touchClaimCount, 0);
    m_engine.touchEnded(1, world(kGround));
    // The ground click claimed it.
    EXPECT_EQ(GameManager::getInstance()->touchClaimCount, 1);
}

TEST_F(P101Test, DragStopsAtTheLimitsAndEasesBackInside)
{
    show();
    const float minX = map->getMinX();
    struct Case
    {
        const char* label;
        float start;
        float dx;
        float stopsAt;
        float easesTo;
    };
    // The scroll is held to minX..0 during the drag, and after the release it eases to at least
    // 100 points from either end. From -50 a drag of 400 would reach 350, stops at 0 and eases to
    // -100. From -300 a drag of 60 gives -240, already inside, so it stays.
    const Case cases[] = {
        {"beyond the left end", -50.0f, 400.0f, 0.0f, -100.0f},
        {"beyond the right end", minX + 50.0f, -400.0f, minX, minX + 100.0f},
        {"inside the insets", -300.0f, 60.0f, -240.0f, -240.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        map->getParallaxNode()->setPosition(Vec2(c.start, 0));
        // Slow enough to be no fling.
        dragMap(Vec2(600, 700), c.dx, 30);
        EXPECT_FLOAT_EQ(parallax().x, c.stopsAt);
        EXPECT_EQ(parallax().y, 0.0f) << "a 768-point window never scrolls vertically";
        // The extra 0.05 s carries the clock past the end of the ease, so the next case starts
        // with no movement left over.
        m_engine.stepSeconds(P101::kScrollEaseSeconds + 0.05f);
        EXPECT_NEAR(parallax().x, c.easesTo, 0.01f);
    }
}

TEST_F(P101Test, FlingFactorIsWholeMillisecondsOver200)
{
    show();
    struct Case
    {
        const char* label;
        int64_t elapsedMs;
        float offset;
        bool isEased;
        float target;
    };
    // From x = -500: k = 200 div elapsed.
    const Case cases[] = {
        {"150 px in 120 ms: k 1", 120, -150.0f, true, -650.0f},
        {"150 px in 250 ms: k 0", 250, -150.0f, true, -500.0f},
        {"150 px in 310 ms: no fling", 310, -150.0f, false, -500.0f},
        {"150 px in 0 ms: k 200, held at the limit", 0, -150.0f, true, map->getMinX()},
        {"100 px in 120 ms: too short", 120, -100.0f, false, -500.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // An ease left from the previous case would move the map and could still be found under
        // the fling tag.
        map->getParallaxNode()->stopAllActions();
        map->getParallaxNode()->setPosition(Vec2(-500, 0));
        // A hand-made record gives exact milliseconds, which a touch stepped frame by frame could
        // not.
        VKTouchEvent record;
        record.elapsedMs = c.elapsedMs;
        record.offsetWorldX = c.offset;
        map->onScreenTouchEnd(layout(), &record);
        // Ask before time is stepped: once the ease has finished, its action can no longer be
        // found by tag.
        EXPECT_EQ(map->getParallaxNode()->getActionByTag(P101::kFlingTag) != nullptr, c.isEased);
        m_engine.stepSeconds(P101::kScrollEaseSeconds + 0.05f);
        EXPECT_NEAR(parallax().x, c.target, 0.01f);
    }
}

TEST_F(P101Test, CameraFollowsOnlyTowardTheNearEdge)
{
    show();
    HallVelli* velli = map->getVelli();
    struct Case
    {
        const char* label;
        float worldX;
        MoveBase::Direction facing;
        float moved;
    };
    // One update moves the map by the distance she is inside the edge band, at most 5 points. At
    // world x 398 the move is 2, which puts the end of the left band at 400; at 100 the distance
    // is 300 and is cut to 5. The direction she faces must point to the same edge, or nothing
    // moves.
    const Case cases[] = {
        {"left edge, heading left: capped at 5", 100.0f, MoveBase::DirectionLeft, 5.0f},
        {"left edge, 2 points in", 398.0f, MoveBase::DirectionLeft, 2.0f},
        {"left edge, heading right", 100.0f, MoveBase::DirectionRight, 0.0f},
        {"right edge, heading right: capped at 5", 1300.0f, MoveBase::DirectionRight, -5.0f},
        {"right edge, heading left", 1300.0f, MoveBase::DirectionLeft, 0.0f},
        {"middle", 700.0f, MoveBase::DirectionLeft, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        map->getParallaxNode()->setPosition(Vec2(-600, 0));
        // Convert after the scroll is set: the same world x is a different node position at
        // another scroll.
        velli->setPosition(velli->getParent()->convertToNodeSpace(Vec2(c.worldX, 300)));
        velli->direction = c.facing;
        map->updateBg(engine::TestEngine::kFrameDt);
        EXPECT_FLOAT_EQ(parallax().x, -600.0f + c.moved);
    }
}

TEST_F(P101Test, GroundTapWalksThereWithTipAndFollow)
{
    show();
    // The blocked tap comes first, while there is no tip or follow yet that could hide a wrong
    // start.
    m_engine.tap(world(kBlocked));
    EXPECT_EQ(map->getClickTip(), nullptr) << "a blocked tile starts no walk";
    EXPECT_FALSE(map->isFollowingWalker());

    m_engine.tap(world(kGround));
    ASSERT_NE(map->getClickTip(), nullptr);
    EXPECT_EQ(map->getClickTip()->getPosition(), kGround);
    EXPECT_TRUE(map->isFollowingWalker());
    EXPECT_TRUE(map->getVelli()->isMoving());
    // Limited to 1800 frames, so a walk that never ends fails the next check instead of hanging
    // the run.
    for (int frame = 0; frame < 60 * 30 && map->getVelli()->isMoving(); ++frame)
        m_engine.step();
    EXPECT_LT(map->getVelli()->getPosition().distance(kGround), 20.0f);
    m_engine.stepSeconds(0.3f);
    EXPECT_EQ(map->getClickTip(), nullptr) << "the tip goes when she arrives";
    // A new touch stops the follow.
    m_engine.touchBegan(1, world(kGround));
    EXPECT_FALSE(map->isFollowingWalker());
    m_engine.touchEnded(1, world(kGround));
}

TEST_F(P101Test, TappedVelliNearTheEdgeStaysWhereSheIs)
{
    show();
    HallVelli* velli = map->getVelli();
    velli->setPosition(Vec2(120, 300));
    m_engine.step();
    // The touch is 30 points above the point she stands on, so it lands on her and not on the
    // ground at her feet.
    m_engine.tap(world(Vec2(120, 330)));
    EXPECT_EQ(GameManager::getInstance()->touchClaimCount, 1) << "her tap claimed the touch";
    // Waiting half a second gives a walk that starts late the chance to show itself. The exact
    // position check then proves that she did not move at all.
    m_engine.stepSeconds(0.5f);
    EXPECT_FALSE(velli->isMoving()) << "a click is never followed by the recentring walk";
    EXPECT_EQ(velli->getPosition(), Vec2(120, 300));
}

TEST_F(P101Test, FirstVisitPansThenEnablesTheMap)
{
    show(true);
    EXPECT_EQ(parallax().x, map->getMinX());
    EXPECT_FALSE(layout()->isEnabled());
    EXPECT_FALSE(map->getTopLayer()->isEnabled());
    // The checks stand 0.1 s on either side of the pan's end, so they show that the map is enabled
    // and the first-visit flag cleared at the end of the pan and not earlier.
    m_engine.stepSeconds(P101::kIntroPanSeconds - 0.1f);
    EXPECT_FALSE(layout()->isEnabled());
    EXPECT_TRUE(GameManager::getInstance()->getIsfirstInHall());
    m_engine.stepSeconds(0.2f);
    EXPECT_TRUE(layout()->isEnabled());
    EXPECT_EQ(parallax(), Vec2::ZERO);
    EXPECT_FALSE(GameManager::getInstance()->getIsfirstInHall());
    EXPECT_EQ(map->getVelli()->velliSkeleton->getPlayingAnimationName(0), "aniHappy1");
    m_engine.stepSeconds(0.5f);
    EXPECT_TRUE(node("offcar")->isVisible()) << "the car stands on land";
}

TEST_F(P101Test, LeavingSavesBothPositionsAndTheNextVisitRestoresThem)
{
    for (bool isInCar : {false, true})
    {
        SCOPED_TRACE(isInCar ? "in the car" : "on foot");
        // Set before show(), since the new map takes over from GameManager whether she sits in the
        // car.
        GameManager::getInstance()->setVelliIsInCar(isInCar);
        show();
        const Vec2 stand(640, 150);
        (isInCar ? static_cast<engine::Node*>(map->getCar()) : map->getVelli())->setPosition(stand);
        m_engine.step();
        map->getParallaxNode()->setPosition(Vec2(-321, 0));
        // Replacing the scene, stepping once and draining the pool drops the last references, so
        // the map is destroyed here and not at some later frame. The cleared walkGrid is the sign
        // that this has happened. Nothing may use map between here and the next show().
        m_engine.runScene(engine::Scene::create());
        m_engine.step();
        engine::AutoreleasePool::getInstance().drain();
        EXPECT_EQ(GameManager::getInstance()->walkGrid, nullptr) << "the map is released";
        EXPECT_EQ(GameManager::getInstance()->getHallPosition(), Vec2(-321, 0));

        show();
        EXPECT_EQ(parallax(), Vec2(-321, 0));
        EXPECT_EQ(map->isVelliInCar(), isInCar);
        if (isInCar)
        {
            EXPECT_EQ(map->getCar()->getPosition(), stand);
            EXPECT_FALSE(map->getVelli()->isVisible());
        }
        else
        {
            EXPECT_EQ(map->getVelli()->getPosition(), stand);
        }
        // Leaves the restored map too, so that the next case does not start with one still
        // running.
        m_engine.runScene(engine::Scene::create());
        m_engine.step();
    }
}

TEST_F(P101Test, ArrivalWaitsForTheRestOfTheNameSound)
{
    struct Case
    {
        const char* label;
        const char* building;
        float dx;
        int game;
        intptr_t data;
        bool waits;
    };
    // The name lasts 1.5 s. Velli walks 60 points in 0.4 s; 460 points she runs, in 1.53 s.
    const Case cases[] = {
        {"kite, near", "building_kite", 60.0f, 1, 1, true},
        {"tent, far: item 2 + 10", "building_tent", -460.0f, 5, 12, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        opened().clear();
        show();
        const Vec2 target = buildingPoint(c.building);
        map->getVelli()->setPosition(target + Vec2(c.dx, 0));
        // The start of a touch normally sets this to 0. The handler is called directly here, so
        // the test has to do it.
        GameManager::getInstance()->touchClaimCount = 0;
        map->onBuildingClick(node(c.building), nullptr);
        EXPECT_EQ(map->getSelectedBuilding(), node(c.building));
        float walked = 0.0f;
        // The layout being disabled is the sign of arrival. The 10 s limit ends the loop if she
        // never gets there, and the assertion below then reports it.
        for (; layout()->isEnabled() && walked < 10.0f; walked += engine::TestEngine::kFrameDt)
            m_engine.step();
        ASSERT_FALSE(layout()->isEnabled()) << "arrived";
        EXPECT_EQ(Loading::s_isLoading, !c.waits) << "arrived after " << walked << " s";
        if (c.waits)
        {
            EXPECT_NEAR(walked, 0.4f, 0.1f);
            // Stops 0.1 s before the name ends; with a walk of 0.4 s that is 1.5 - 0.4 - 0.1 = 1.0
            // s more. The next 0.2 s crosses the end.
            m_engine.stepSeconds(1.5f - walked - 0.1f);
            EXPECT_FALSE(Loading::s_isLoading) << "the name is still playing";
            m_engine.stepSeconds(0.2f);
            EXPECT_TRUE(Loading::s_isLoading);
        }
        finishSwitch();
        ASSERT_EQ(opened().size(), 1u);
        EXPECT_EQ(opened()[0].game, c.game);
        EXPECT_EQ(opened()[0].data, c.data);
        // A static flag: left true, it would spoil the next case's check that loading has not
        // begun.
        Loading::s_isLoading = false;
    }
}

TEST_F(P101Test, TapsOnABuildingThatDoNotCount)
{
    show();
    engine::Node* kite = node("building_kite");
    ASSERT_NE(kite->getChildByName("hitlayer"), nullptr);
    // The board's left quarter is transparent.
    engine::Node* board = kite->getChildByName("board");
    ASSERT_NE(board, nullptr);
    // x = 5 falls in the transparent part and must choose nothing, although it is inside the
    // board's rectangle; x = 60 hits a drawn part.
    m_engine.tap(board->convertToWorldSpace(Vec2(5, 20)));
    EXPECT_EQ(map->getSelectedBuilding(), nullptr);
    m_engine.tap(board->convertToWorldSpace(Vec2(60, 20)));
    EXPECT_EQ(map->getSelectedBuilding(), kite);

    // The same building again keeps the walk going.
    ASSERT_TRUE(map->getVelli()->isMoving());
    m_engine.tap(kite->convertToWorldSpace(Vec2(0, 40)));
    EXPECT_EQ(map->getSelectedBuilding(), kite);
    EXPECT_TRUE(map->getVelli()->isMoving());
}

TEST_F(P101Test, CarTapWalksVelliInAndTheButtonGetsHerOut)
{
    show();
    HallCar* car = map->getCar();
    HallVelli* velli = map->getVelli();
    // 45 points to the left is near enough for her to walk over and get in within the one second
    // stepped below.
    velli->setPosition(car->getPosition() + Vec2(-45, 0));
    map->onStopCarClick(car, nullptr);
    ASSERT_TRUE(velli->isMoving());
    m_engine.stepSeconds(1.0f);
    EXPECT_TRUE(map->isVelliInCar());
    EXPECT_TRUE(GameManager::getInstance()->isVelliInCar());
    EXPECT_FALSE(velli->isVisible());
    EXPECT_EQ(velli->getFollowingNode(), car);
    EXPECT_NE(car->getCarBodyLayer()->getActionByTag(HallCar::kTagEngine), nullptr);
    EXPECT_EQ(static_cast<VKSprite*>(node("offcar"))->getSpriteFileName(), "game/p101_main/ui/offcar.png");

    // Not while driving onto the water.
    car->runAction(engine::DelayTime::create(1.0f))->setTag(MoveBase::kTagJump);
    map->onOffcarBtnClick(node("offcar"), nullptr);
    EXPECT_TRUE(map->isVelliInCar());
    car->stopActionByTag(MoveBase::kTagJump);
    m_engine.stepSeconds(0.6f);
    map->onOffcarBtnClick(node("offcar"), nullptr);
    EXPECT_FALSE(map->isVelliInCar());
    EXPECT_TRUE(velli->isVisible());
    EXPECT_EQ(velli->getFollowingNode(), nullptr);
    EXPECT_EQ(car->getCarBodyLayer()->getActionByTag(HallCar::kTagEngine), nullptr);

    // The car's river look hides the button, its land look brings it back.
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The event serves both ways and its data pointer is used as a yes or no: null means the
    // river, any other value the land. The 1 is a mere mark and not an address.
    dispatcher->dispatchCustomEvent("carInLandNotifi", nullptr);
    m_engine.stepSeconds(0.6f);
    EXPECT_FALSE(node("offcar")->isVisible());
    dispatcher->dispatchCustomEvent("carInLandNotifi", reinterpret_cast<void*>(std::intptr_t(1)));
    m_engine.stepSeconds(0.6f);
    EXPECT_TRUE(node("offcar")->isVisible());
}

TEST_F(P101Test, StoryButtonFollowsLanguageStoreAndChannel)
{
    struct Case
    {
        const char* label;
        const char* store;
        const char* channel;
        bool isShown;
    };
    // Chinese, as at every launch; English hides it.
    ConfigLanguageSetting::instance()->setCurLanguage(1);
    const Case cases[] = {
        {"plain", "", "", true},
        {"store 360", "360", "", false},
        {"store review", "review", "", false},
        {"store XIAOMI", "XIAOMI", "", false},
        {"channel OPPO", "", "OPPO", false},
        {"channel HUAWEI_GAME", "", "HUAWEI_GAME", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Clears what VKUtils holds from the case before. The new answers have to be in place
        // before show(), because the button's visibility is settled while the map is built.
        VKUtils::resetForTests();
        engine::PlatformSide::setCurrent(&m_side);
        m_side.setAnswer(VKUtils::kActionGetPlatformStoreName, c.store);
        m_side.setAnswer(VKUtils::kActionGetZentorChannel, c.channel);
        show();
        EXPECT_EQ(node("readButton")->isVisible(), c.isShown);
        // Wrapping the store in std::string compares the characters; two char pointers would
        // compare addresses.
        EXPECT_EQ(node("HealthNotice")->isVisible(), std::string(c.store) == "review");
        m_engine.runScene(engine::Scene::create());
        m_engine.step();
    }
    ConfigLanguageSetting::instance()->setCurLanguage(0);
    engine::PlatformSide::setCurrent(&m_side);
    m_side.setAnswer(VKUtils::kActionGetPlatformStoreName, "");
    show();
    EXPECT_FALSE(node("readButton")->isVisible()) << "English";
}

// The text is scanned, not passed to a printf-style call, so a stray %s or %n cannot read
// arguments that do not exist. The first %d takes the number and later ones stay: "%d and %d" with
// 3 gives "3 and %d". "%%" becomes "%", and a lone "%" at the end is kept.
TEST(P101Text, FillNumberNeverUsesTheTextAsAFormat)
{
    const struct
    {
        const char* text;
        int number;
        const char* expected;
    } cases[] = {
        {"%d more hearts", 40, "40 more hearts"},
        {"%d and %d", 3, "3 and %d"},
        {"100%% %s %n", 7, "100% %s %n"},
        {"no number", 5, "no number"},
        {"trailing %", 5, "trailing %"},
        {"", 1, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(P101::fillNumber(c.text, c.number), c.expected);
    }
}

// The body follows from a: 1 and 6 give cloth003, 4 and 5 give cloth002. The wing names put b
// before a, so a = 4 with b = 2 gives "cloth2_4", not "cloth4_2".
TEST(P101Butterfly, PicturesBySetAndWings)
{
    const struct
    {
        int a;
        int b;
        const char* body;
        const char* wing;
    } cases[] = {
        {1, 1, "cloth003_body01.png", "cloth1_1_chibangy.png"},
        {4, 2, "cloth002_body01.png", "cloth2_4_chibangy.png"},
        {5, 5, "cloth002_body01.png", "cloth5_5_chibangy.png"},
        {6, 3, "cloth003_body01.png", "cloth3_6_chibangy.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.a * 10 + c.b);
        const std::vector<std::string> pictures = P101::butterflyPictures(c.a, c.b);
        ASSERT_EQ(pictures.size(), 7u);
        EXPECT_EQ(pictures[0], c.body);
        EXPECT_EQ(pictures[5], c.wing);
        // The suffix is 13 characters long. A shorter name would make the unsigned subtraction
        // wrap round, and substr would throw.
        EXPECT_EQ(pictures[6].substr(pictures[6].size() - 13), "_chibangz.png");
    }
}

TEST_F(P101Test, ButterflyFliesItsPathAndGoes)
{
    show();
    engine::Node* single = engine::Node::create();
    map->getMoveLayer()->addChild(single);
    map->playButterFlyMoveAni(single, {Vec2(0, 0)}, 200.0f);
    EXPECT_EQ(single->getNumberOfRunningActions(), 0) << "one point flies nothing";

    engine::Node* butterfly = engine::Node::create();
    butterfly->setPosition(Vec2(100, 100));
    map->getMoveLayer()->addChild(butterfly);
    // The butterfly leaves its parent when the path ends, which would drop the last reference. The
    // extra one keeps the pointer valid for the check on getParent() and is given back at the end.
    butterfly->retain();
    // The points are offsets from where the butterfly stands, and 200 is its speed in points a
    // second. After 0.5 s it has covered 100 points, so x is 100 + 100 = 200. The whole path is
    // 200 + 100 = 300 points and takes 1.5 s, less than the 1.7 s stepped in total.
    map->playButterFlyMoveAni(butterfly, {Vec2(0, 0), Vec2(200, 0), Vec2(200, -100)}, 200.0f);
    m_engine.stepSeconds(0.5f);
    EXPECT_NEAR(butterfly->getPositionX(), 200.0f, 4.0f);
    EXPECT_LT(butterfly->getScaleX(), 0.0f) << "faces larger x";
    m_engine.stepSeconds(1.2f);
    EXPECT_EQ(butterfly->getParent(), nullptr);
    butterfly->release();
}

class P101LevelTest : public P101Test
{
protected:
    // Puts the game in the state of a return from a mini-game: hearts are those already counted,
    // won those still to be added. Call it before show(), which adds them to the stored total and
    // resets lastFinishedGame.
    void seed(int level, int hearts, int won)
    {
        engine::KeyValueStore::getInstance().setIntegerForKey("gameLevel", level);
        GameManager* manager = GameManager::getInstance();
        manager->setHeartNum(hearts);
        manager->addHeartNumTemp(won);
        manager->lastFinishedGame = GameNumber(3);
    }
    float percent() const { return map->getProgressTimer()->getPercentage(); }
};

TEST_F(P101LevelTest, HeartsFlyAndTheBarFills)
{
    seed(1, 10, 3);
    show();
    ASSERT_NE(map->getProgressTimer(), nullptr);
    // The total is raised at once while the bar still shows the old 10 of 15, so leaving during
    // the flight loses no hearts.
    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 13) << "stored before the flight";
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberMainMap);
    EXPECT_NEAR(percent(), 10.0f / 15 * 100, 0.01f);
    // The third heart leaves at 0.7 s and lands 1 s later; the bar then fills 20 points at 50 a second.
    // The hearts leave 0.5, 0.6 and 0.7 s in and land 1 s later each.
    const auto heartsInFlight = [this]() {
        int count = 0;
        // Flying hearts are direct children of the map and are told apart by their picture. The
        // cast gives null for a child that is not a sprite, which then counts as 0.
        for (engine::Node* child : map->getChildren())
        {
            auto* sprite = dynamic_cast<VKSprite*>(child);
            count += sprite && sprite->getSpriteFileName() == "game/ui/heart_Get.png" ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(heartsInFlight(), 3);
    // The checks fall 0.05 s after a landing: at 1.55 s the first heart is gone, at 1.65 s the
    // second. The bar has not moved by then, as it waits for the last one at 1.7 s.
    m_engine.stepSeconds(1.55f);
    EXPECT_EQ(heartsInFlight(), 2);
    m_engine.stepSeconds(0.1f);
    EXPECT_EQ(heartsInFlight(), 1);
    EXPECT_NEAR(percent(), 10.0f / 15 * 100, 0.01f);
    m_engine.stepSeconds(0.1f + 0.4f + 0.05f);
    EXPECT_NEAR(percent(), 13.0f / 15 * 100, 0.01f);
    EXPECT_EQ(map->getLevelUpPopup(), nullptr);
}

TEST_F(P101LevelTest, LevelUpFillsOpensThePopupAndRefills)
{
    for (bool isOk : {true, false})
    {
        SCOPED_TRACE(isOk ? "ok: to the workshop" : "cancel: back to the map");
        opened().clear();
        // Level 1 takes 15 hearts: 14 + 3 = 17 raises the level to 2 and leaves 2, which of the 30
        // needed there is 6.67 percent.
        seed(1, 14, 3);
        show();
        EXPECT_EQ(GameManager::getInstance()->getGameLevel(), 2);
        EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 2);
        // The hearts are down by 1.75 s. The bar then has 100 - 93.33 = 6.67 points to fill at 50
        // a second, about 0.13 s, and the popup opens once it is full.
        m_engine.stepSeconds(1.75f + (100.0f - 14.0f / 15 * 100) / 50.0f + 0.05f);
        VKLayerJson* popup = map->getLevelUpPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(map->getShownLevel(), 2);
        EXPECT_TRUE(popup->getSubNode("car2")->isVisible());
        EXPECT_TRUE(popup->getSubNode("level2")->isVisible());
        EXPECT_FALSE(popup->getSubNode("car3")->isVisible());
        m_engine.stepSeconds(0.2f);
        EXPECT_NEAR(percent(), 2.0f / 30 * 100, 0.01f);

        // "next" counts only once "levelupIn" has ended.
        EXPECT_FALSE(popup->getSubBase("next")->isEnabled());
        m_engine.stepSeconds(popup->getAnimationDuration("levelupIn"));
        ASSERT_TRUE(popup->getSubBase("next")->isEnabled());
        m_engine.tap(popup->getSubNode("next")->convertToWorldSpaceAR(Vec2::ZERO));
        // Both buttons are off while one board leaves and the other comes in, so a second tap
        // cannot choose anything in between.
        EXPECT_FALSE(popup->getSubBase("next")->isEnabled());
        EXPECT_FALSE(popup->getSubBase("ok")->isEnabled());
        m_engine.stepSeconds(popup->getAnimationDuration("levelupOut") + popup->getAnimationDuration("CarBoardIn") +
                             0.1f);
        const char* choice = isOk ? "ok" : "cancel";
        ASSERT_TRUE(popup->getSubBase(choice)->isEnabled());
        const auto bannerRequests = [this]() {
            int count = 0;
            for (const auto& action : m_side.actions())
                count += action.code == VKUtils::kActionShowAds ? 1 : 0;
            return count;
        };
        // Banners may have been asked for before this point, so the check compares counts instead
        // of looking for a single request.
        const int bannersBefore = bannerRequests();
        m_engine.tap(popup->getSubNode(choice)->convertToWorldSpaceAR(Vec2::ZERO));
        m_engine.stepSeconds(popup->getAnimationDuration("CarBoardOut") + 0.2f);
        EXPECT_EQ(map->getLevelUpPopup(), nullptr);
        EXPECT_EQ(Loading::s_isLoading, isOk);
        if (isOk)
        {
            finishSwitch();
            ASSERT_EQ(opened().size(), 1u);
            EXPECT_EQ(opened()[0].game, 8);
        }
        else
        {
            EXPECT_GT(bannerRequests(), bannersBefore) << "the banner is asked for again";
            EXPECT_TRUE(opened().empty());
        }
        // The scene goes first, because the map works with GameManager; after that the manager is
        // destroyed so that the second choice starts from a new one.
        m_engine.runScene(engine::Scene::create());
        m_engine.step();
        Loading::s_isLoading = false;
        VKUtils::resetForTests();
        engine::PlatformSide::setCurrent(&m_side);
        GameManager::destroy();
    }
}

TEST_F(P101LevelTest, BoardTellsTheHeartsStillNeeded)
{
    // Level 3 takes 50 hearts, so 10 leaves 40 to go. With 60 the difference would be -10 and the
    // board shows 0 instead. Level 5 shows the "max" layer, which has no number to check.
    const struct
    {
        int level;
        int hearts;
        const char* layer;
        const char* text;
    } cases[] = {
        {3, 10, "level", "40"},
        {3, 60, "level", "0"},
        {5, 10, "max", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level * 100 + c.hearts);
        // Written directly and not through seed(): with no hearts won there is no flight and no
        // level-up to get in the way of the board.
        engine::KeyValueStore::getInstance().setIntegerForKey("gameLevel", c.level);
        GameManager::getInstance()->setHeartNum(c.hearts);
        show();
        m_engine.stepSeconds(1.0f);
        map->onLevelBoardClick(nullptr, nullptr);
        EXPECT_TRUE(map->isLevelBoardShown());
        EXPECT_TRUE(node("levelBoard")->isVisible());
        EXPECT_TRUE(node(c.layer)->isVisible());
        if (c.text)
        {
            const std::string shown = static_cast<engine::Label*>(node("heartText"))->getString();
            EXPECT_NE(shown.find(c.text), std::string::npos) << shown;
        }
        m_engine.runScene(engine::Scene::create());
        m_engine.step();
        VKUtils::resetForTests();
    }
}

// The idle loop belongs after the end of "LevelBoardIn". Closing during that animation must also
// drop this next step, or the loop would run on a hidden board.
TEST_F(P101LevelTest, ClosingDuringInLeavesNoIdleLoopAndReopens)
{
    show();
    map->onLevelBoardClick(nullptr, nullptr);
    // A touch on the map closes it while "LevelBoardIn" runs.
    m_engine.touchBegan(1, world(kGround));
    m_engine.touchEnded(1, world(kGround));
    EXPECT_FALSE(map->isLevelBoardShown());
    m_engine.stepSeconds(1.0f);
    EXPECT_EQ(layout()->getActionByTag(P101::kLevelBoardIdleTag), nullptr);
    EXPECT_FALSE(node("levelBoard")->isVisible());

    m_engine.stepSeconds(0.6f);
    // Opening again after the early close must go the whole way, to a visible board with its idle
    // loop running. This shows that the close left nothing behind that blocks it.
    map->onLevelBoardClick(nullptr, nullptr);
    m_engine.stepSeconds(1.0f);
    EXPECT_TRUE(node("levelBoard")->isVisible());
    EXPECT_NE(layout()->getActionByTag(P101::kLevelBoardIdleTag), nullptr);
}
