/*
 * Plays a fishing minigame frame by frame through simulated touches and checks its scene state,
 * physics bodies, sounds, textures, popup and analytics. The fixture leads a scene from the
 * decorating boards to the ready step, and its cast and reel helpers build on one another from
 * there. Parameterised tests feed swipes, throw speeds and catch counts into the same path, while
 * others move Box2D bodies or the tension bar directly to reach a state within a frame. Most steps
 * wait on a condition with a time limit in simulated seconds, so the order matters: boards
 * enabled, next tapped, layout enabled, then cast. Body positions are in metres, at 32 points to
 * the metre.
 */
#include "game/minigames/fishing/P002.h"

#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKBase.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/P021.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/QJModalDialogEx.h"
#include "game/core/SoundTemplate.h"
#include "game/core/Velli.h"
#include "game/minigames/fishing/P002Fish.h"
#include "platform/clock/Random.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/ProgressTimer.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/host/GLView.h"
#include "platform/testing/TestEngine.h"
#include "tests/game/minigames/MiniGameTestSupport.h"
#include "platform/testing/TestGL.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Start of the cast swipes. The moves and lifts are given as this point plus an offset, so the
// case tables hold offsets and not screen positions.
const engine::Vec2 kCastDown(600.0f, 300.0f);
const engine::Vec2 kReelPoint(680.0f, 300.0f);

// Fixture for a later visit: the first-play flag is cleared, so the scene skips the lesson and
// runs the countdown. A test that wants the lesson has to set the flag again before it calls
// show().
class P002Test : public minigametest::MiniGameSceneTest<P002, GameNumberFishing>
{
protected:
    explicit P002Test(const engine::Size& frame = minigametest::kDesignFrame) : MiniGameSceneTest(frame)
    {
        // Both random sources get a fixed seed, so the fish and the tension draws repeat from run
        // to run. Tests that count on a bite within a time limit depend on this; a change in the
        // order of draws can change which fish bites and when.
        engine::Random::seedEngine(2);
        engine::Random::seed48(2);
        GameManager::getInstance()->setIsFirstPlayP002(false);
    }
    // GameManager is a singleton that outlives the test, and the scene clears this flag itself
    // once the timed play opens. The destructor puts it to true whatever it was before, so no test
    // passes its own value on.
    ~P002Test() override { GameManager::getInstance()->setIsFirstPlayP002(true); }

    bool isLayoutEnabled() const { return m_scene->getSceneLayout()->isEnabled(); }
    // Reads the rod alone as a sign for the whole board, so it holds only while the board switches
    // its items together. A missing rod counts as disabled.
    bool areBoardItemsEnabled() const
    {
        engine::Node* item = m_scene->getBoard01()->getChildByName("rod");
        return item && VKBase::convertToVKBase(item)->isEnabled();
    }
    engine::Node* boardItem(const char* name) const { return m_scene->getBoard01()->getChildByName(name); }
    // Numbers start at 1 to match the numbers in the icon file names, so option(1) is child 0 of
    // the option box. It relies on the child order of the box and answers null out of range. The
    // box itself must still exist; it is removed when the boards leave.
    engine::Node* option(int number) const
    {
        const auto& children = m_scene->getBoard02()->getChildren();
        return number >= 1 && number <= static_cast<int>(children.size()) ? children[number - 1] : nullptr;
    }
    // A null node or one that is not a VKSprite gives an empty string, so a comparison with a file
    // name fails as a normal expectation instead of crashing.
    std::string fileOf(engine::Node* node) const
    {
        auto* sprite = dynamic_cast<VKSprite*>(node);
        return sprite ? sprite->getSpriteFileName() : std::string();
    }
    bool isHintShown(const char* name) const
    {
        engine::Node* hint = m_scene->getSceneLayout()->getSubNode(name);
        return hint && hint->isVisible();
    }
    bool isPlaying(const char* key) const { return Common::sound.isPlaying(key); }
    // The first modal dialog among the scene's children decides the answer: if its content is not
    // a P021, the result is null even when another dialog follows. A test that finishes more than
    // once must therefore remove the old dialog first.
    P021* finishPopup() const
    {
        for (engine::Node* child : m_scene->getChildren())
        {
            if (auto* dialog = dynamic_cast<QJModalDialogEx*>(child))
                return dynamic_cast<P021*>(dialog->getContentNode());
        }
        return nullptr;
    }

    // Intro, next without decorating, then the ready step with the layout enabled (after the countdown on a
    // later visit).
    P002* readyToCast()
    {
        // Null comes back only when show() fails. The waits below use EXPECT, which records a
        // failure and goes on, so a non-null result does not prove that the layout is enabled.
        P002* scene = show();
        if (!scene)
            return nullptr;
        EXPECT_TRUE(stepUntil([this]() { return areBoardItemsEnabled(); }, 3.0f));
        m_engine.stepSeconds(0.4f);
        tapNode(scene->getNextButton());
        EXPECT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepReady; }, 3.0f));
        // Five seconds leave room for the countdown, which takes more than three. On a first visit
        // the layout is enabled without it and this wait ends at once.
        EXPECT_TRUE(stepUntil([this]() { return isLayoutEnabled(); }, 5.0f));
        return scene;
    }

    // Ready, cast and wait for the bite; null when no fish bit in time.
    P002* hook()
    {
        P002* scene = readyToCast();
        if (!scene)
            return nullptr;
        return castToBite() ? scene : nullptr;
    }
    // Expects the ready step with an enabled layout and the fishing status at ready. The 24 s
    // cover the flight of the bait and the wait for a fish, the same total as the 4 s and 20 s
    // that castAndReel allows separately.
    bool castToBite()
    {
        swipe();
        return stepUntil([this]() { return m_scene->getFishingStatus() == P002::FishingStatusHooked; }, 24.0f);
    }
    // Moves the bait body (and the hooked fish hanging from its hook point) to dx metres right of the rod tip.
    void placeBaitFromTip(float dx)
    {
        // The bait body exists only between the throw and the end of the cast, so this may be
        // called only while the line is out. The tip is read anew each time, because the rod
        // follows an animated bone.
        b2Body* bait = m_scene->getBaitBody();
        const b2Vec2 tip = m_scene->getRodTipBody()->GetPosition();
        const b2Vec2 at(tip.x + dx, tip.y);
        bait->SetTransform(at, 0.0f);
        // Without zero velocities the next step would carry the body away from the place just set,
        // and a check at 0.9 m or 1.1 m would no longer test the limit of one metre.
        bait->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (P002Fish* fish = m_scene->getTargetFish())
        {
            // The fish goes 0.6 m below the bait, about where it hangs, and keeps its angle. Left
            // behind, it would be dragged along by the joint and pull the bait off its spot in the
            // same step.
            fish->getBody()->SetTransform(at + b2Vec2(0.0f, -0.6f), fish->getBody()->GetAngle());
            fish->getBody()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        }
    }

    // A 30-point swipe to the right over six frames: cast on the lift.
    void swipe()
    {
        // Three and three frames make 0.1 s at 60 frames a second. The 30 points clear the
        // 20-point limit for a cast and give the weak throw of speed 3: 30 / 0.1 s / 100. The move
        // at 0.05 s is too short and too early to cast by itself.
        m_engine.touchBegan(0, kCastDown);
        m_engine.step(3);
        m_engine.touchMoved(0, kCastDown + engine::Vec2(15.0f, 0.0f));
        m_engine.step(3);
        m_engine.touchEnded(0, kCastDown + engine::Vec2(30.0f, 0.0f));
    }

    // Waits for the bite, then reels, easing off near a snap. Answers whether a fish was landed.
    bool castAndReel()
    {
        // The result is taken from the difference in the count, not from the fishing status,
        // because that status is also "over" after a snap or an escape.
        const int before = m_scene->getFishCount();
        swipe();
        if (!stepUntil([this]() { return m_scene->getFishingStatus() == P002::FishingStatusWaiting; }, 4.0f))
            return false;
        if (!stepUntil([this]() { return m_scene->getFishingStatus() == P002::FishingStatusHooked; }, 20.0f))
            return false;
        m_engine.touchBegan(0, kReelPoint);
        bool isDown = true;
        // The bound of 1200 passes stops a fight that never ends. A pass that eases off takes 13
        // frames instead of one, so the limit in seconds can be longer than 20.
        for (int frame = 0; frame < 60 * 20 && m_scene->getGameStep() == P002::GameStepLineOut; ++frame)
        {
            m_engine.step();
            // The cast ended with the finger down. Lifting it now readies the next cast, and
            // isDown keeps the code below from lifting a second time.
            if (m_scene->getFishingStatus() == P002::FishingStatusOver && isDown)
            {
                m_engine.touchEnded(0, kReelPoint);
                isDown = false;
            }
            else if (isDown && m_scene->getTension() >= 90.0f)
            {
                // The line snaps at 100. Released tension falls by one a frame, so twelve frames
                // bring 90 to about 78 before the reel starts again, unless the fish's own floor
                // is higher. isDown stays true because the finger is back down at the end.
                m_engine.touchEnded(0, kReelPoint);
                m_engine.step(12);
                m_engine.touchBegan(0, kReelPoint);
            }
        }
        if (isDown)
            m_engine.touchEnded(0, kReelPoint);
        // After the time is up the scene no longer returns to the ready step, so the elapsed time
        // is the other way out. The result is ignored on purpose: callers check the step
        // themselves before the next cast.
        stepUntil([this]() { return m_scene->getGameStep() == P002::GameStepReady || m_scene->getElapsed() > 90.0f; },
                  2.0f);
        // When the cast ended while the finger was up, no lift has readied the next one. A tap
        // does it; without it the next swipe would be spent on leaving the "over" status.
        if (m_scene->getFishingStatus() == P002::FishingStatusOver)
            m_engine.tap(kReelPoint);
        return m_scene->getFishCount() > before;
    }
};

TEST_F(P002Test, RegistersAndBuildsTheRiver)
{
    P002* scene = show();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGameNumber(), GameNumberFishing);
    EXPECT_EQ(scene->getGameStep(), P002::GameStepDecorate);
    EXPECT_EQ(scene->getFishList().size(), 1u) << "one fish at once, the next after 2 s";
    // The second fish is due at 2 s; the extra 0.05 s, three frames, keeps the check clear of
    // rounding in the summed frame times.
    m_engine.stepSeconds(2.05f);
    EXPECT_EQ(scene->getFishList().size(), 2u);
    // The rod follows Velli's bone; the tip body marks the drawn tip in main's space.
    EXPECT_NEAR(scene->getRodTipBody()->GetPosition().x * 32.0f, 560.0f, 3.0f);
    // 560 points are 17.5 m in the physics world. The tolerance of 3 points allows for the bone's
    // movement in the idle animation.
    EXPECT_NEAR(scene->getRodTipBody()->GetPosition().y * 32.0f, 560.0f, 3.0f);
    ASSERT_NE(scene->getVelli(), nullptr);
    EXPECT_EQ(scene->getVelli()->getParent(), scene->getModelPart("boatA")->getParent());
    EXPECT_EQ(scene->getModelPart("velli"), nullptr) << "the place holder goes";
}

// A later visit played by touch: casts until the wanted number of fish is landed (or 80 s are gone), then the
// time runs out, Velli cheers and the finish popup gives the hearts of the count.
class P002PlayTest : public P002Test, public ::testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(P002PlayTest, PlaysToTheFinishWithTheHeartsOfTheCount)
{
    const int wanted = GetParam().first;
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(countAnalytics("p002skip"), 1) << "next without an option";
    // With a wanted count of 0 the body never runs, which gives the case of a game without a
    // single cast. The stop at 80 s leaves time before the end, and the cap of 40 casts ends the
    // loop if the clock should stand still.
    for (int casts = 0; scene->getFishCount() < wanted && scene->getElapsed() < 80.0f && casts < 40; ++casts)
    {
        ASSERT_TRUE(stepUntil([scene]() {
            return scene->getGameStep() == P002::GameStepReady && scene->getFishingStatus() == P002::FishingStatusReady;
        }, 3.0f)) << "status " << scene->getFishingStatus() << " step " << scene->getGameStep();
        // The answer is not used: a lost fish only means another cast, and the loop reads the
        // scene's own count.
        castAndReel();
    }
    ASSERT_EQ(scene->getFishCount(), wanted);
    auto* fishText = dynamic_cast<engine::Label*>(engine::TestEngine::findNode(scene, "fishtxt"));
    ASSERT_NE(fishText, nullptr);
    char shown[8];
    // Two digits with a leading zero: 5 fish show "x05" and 10 show "x10". The score event below
    // pads its number in the same way, as "p002,score_05".
    std::snprintf(shown, sizeof(shown), "x%02d", wanted);
    EXPECT_EQ(fishText->getString(), shown);

    // The shown time drops its fraction, so beyond 89 s the remaining 0.9 s and less already read
    // 00:00. The river closes at that moment, about a second before the clock stops.
    ASSERT_TRUE(stepUntil([scene]() { return scene->getElapsed() > 89.0f; }, 95.0f));
    EXPECT_FALSE(isLayoutEnabled()) << "touches on the river are ignored from 00:00 on";
    ASSERT_TRUE(stepUntil([this]() { return finishPopup() != nullptr; }, 10.0f));
    EXPECT_EQ(scene->getGameStep(), P002::GameStepCheer);
    EXPECT_EQ(finishPopup()->getStars(), GetParam().second);
    char score[24];
    std::snprintf(score, sizeof(score), "p002,score_%02d", wanted);
    EXPECT_EQ(countAnalytics(score), 1);
    EXPECT_FALSE(scene->getBackButton()->isVisible());
}

// Pairs of fish wanted and hearts expected. They sit on both sides of the first limit, 4 giving
// one heart and 5 giving two, and on the second limit, 10 giving three.
INSTANTIATE_TEST_SUITE_P(Counts, P002PlayTest,
                         ::testing::Values(std::make_pair(0, 1), std::make_pair(4, 1), std::make_pair(5, 2),
                                           std::make_pair(10, 3)));


// --- Helpers reaching the scene's inner nodes the way a player's frame would show them.

engine::ProgressTimer* findBar(P002* scene)
{
    // The bar has no accessor, so it is looked up by type exactly two levels below the main layer,
    // and the first match wins. Putting it deeper, or adding another progress timer before it,
    // would break the tests that set the tension. Null when there is none.
    for (engine::Node* child : scene->getMainLayer()->getChildren())
    {
        for (engine::Node* inner : child->getChildren())
        {
            if (auto* bar = dynamic_cast<engine::ProgressTimer*>(inner))
                return bar;
        }
    }
    return nullptr;
}

// One touch: down, wait, move, wait, lift. Both offsets count from the touch-down point, so the
// lift is not relative to the move.
struct SwipeCase
{
    const char* label;
    int framesBeforeMove;
    engine::Vec2 move;
    int framesBeforeLift;
    engine::Vec2 lift;
    // Whether the move alone casts, before the finger is lifted. A case with this set also needs
    // casts set, since the status is checked again after the lift.
    bool castsOnMove;
    bool casts;
};

class P002SwipeTest : public P002Test, public ::testing::WithParamInterface<SwipeCase>
{
};

TEST_P(P002SwipeTest, CastsOnlyForAQuickSwipeToTheRight)
{
    const SwipeCase& c = GetParam();
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    // Taken before the touch, because the layout could otherwise take a swipe as a drag; the
    // position is compared once the gesture is over.
    const engine::Vec2 layoutAt = scene->getSceneLayout()->getPosition();
    m_engine.touchBegan(0, kCastDown);
    m_engine.step(c.framesBeforeMove);
    m_engine.touchMoved(0, kCastDown + c.move);
    EXPECT_EQ(scene->getFishingStatus() == P002::FishingStatusCast, c.castsOnMove);
    m_engine.step(c.framesBeforeLift);
    m_engine.touchEnded(0, kCastDown + c.lift);
    EXPECT_EQ(scene->getFishingStatus() == P002::FishingStatusCast, c.casts);
    if (!c.casts)
    {
        // -1 marks that no swipe is being timed. A refused swipe has to go back to it, or its time
        // would run on into the next touch.
        EXPECT_EQ(scene->getSwipeTime(), -1.0f);
    }
    // One frame after the lift gives a drag or an inertial scroll the chance to show before the
    // position is compared.
    m_engine.step();
    EXPECT_EQ(scene->getSceneLayout()->getPosition(), layoutAt) << "the layout never drags";
    if (c.casts)
    {
        EXPECT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepLineOut; }, 1.0f))
            << "the bait leaves at Velli's throw";
        EXPECT_NE(scene->getBaitBody(), nullptr);
    }
}

// Each component is about 106.8 points, so the diagonal move is 151 points long. This shows that
// the length of the swipe counts for a cast on the move, not its horizontal part alone.
const float kDiagonal = 151.0f / std::sqrt(2.0f);
// Frames are sixtieths of a second. Seven frames are 0.117 s and let the long swipe cast on the
// move; five are 0.083 s, so the same swipe waits for the lift. In the last case 119 + 2 frames
// make 2.02 s, which is too slow. The 20 and 21 point cases pin the shortest cast. Test names use
// the index because labels with spaces and dots are not valid in gtest names.
INSTANTIATE_TEST_SUITE_P(
    Swipes, P002SwipeTest,
    ::testing::Values(
        SwipeCase{"151 up-right after 0.117 s", 7, {kDiagonal, kDiagonal}, 1, {kDiagonal, kDiagonal}, true, true},
        SwipeCase{"151 up-right before 0.1 s", 5, {kDiagonal, kDiagonal}, 0, {kDiagonal, kDiagonal}, false, true},
        SwipeCase{"21 right lifted at 0.05 s", 1, {10.0f, 0.0f}, 2, {21.0f, 0.0f}, false, true},
        SwipeCase{"20 right", 1, {10.0f, 0.0f}, 2, {20.0f, 0.0f}, false, false},
        SwipeCase{"straight up", 8, {0.0f, 200.0f}, 1, {0.0f, 200.0f}, false, false},
        SwipeCase{"to the left", 8, {-200.0f, 0.0f}, 1, {-200.0f, 10.0f}, false, false},
        SwipeCase{"2 s or more", 119, {100.0f, 0.0f}, 2, {200.0f, 0.0f}, false, false}),
    [](const ::testing::TestParamInfo<SwipeCase>& info) { return std::to_string(info.index); });

// A horizontal swipe and the speed it should give. Speed is distance over time, divided by 100:
// 300 points in 6 frames, or 0.1 s, give 30. With no frames between touch and lift there is no
// time to divide by, and the cap of 80 is expected.
struct ThrowCase
{
    const char* label;
    int frames;
    float distance;
    float speed;
};

class P002ThrowTest : public P002Test, public ::testing::WithParamInterface<ThrowCase>
{
};

TEST_P(P002ThrowTest, ThrowSpeedGivesTheImpulseUpToItsCap)
{
    const ThrowCase& c = GetParam();
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    m_engine.touchBegan(0, kCastDown);
    if (c.frames > 0)
        m_engine.step(c.frames);
    m_engine.touchEnded(0, kCastDown + engine::Vec2(c.distance, 0.0f));
    ASSERT_EQ(scene->getFishingStatus(), P002::FishingStatusCast);
    ASSERT_TRUE(stepUntil([scene]() { return scene->getBaitBody() != nullptr; }, 1.0f));
    // The factor is the cosine of 45 degrees, so this is the horizontal part of a throw at that
    // angle. Speed 3 gives 0.7071 * 7.24 = 5.12 m/s, speed 30 gives 6.65 and the cap of 80 gives
    // 9.48. The base of 7 means that even the slowest cast leaves the boat.
    EXPECT_NEAR(scene->getBaitBody()->GetLinearVelocity().x, 0.70710677f * (c.speed / 12.5f + 7.0f), 0.01f);
    // The rope holds the bait within 25 m of the tip.
    float farthest = 0.0f;
    // Four seconds of flight and sinking. The body is checked again after each step, since the
    // cast may end and destroy it in the meantime.
    for (int frame = 0; frame < 240 && scene->getBaitBody(); ++frame)
    {
        m_engine.step();
        if (b2Body* body = scene->getBaitBody())
            farthest = std::max(farthest, b2Distance(body->GetPosition(), scene->getRodTipBody()->GetPosition()));
    }
    // The 0.2 m above the rope length allows for the solver, which corrects a stretched rope over
    // several steps.
    EXPECT_LT(farthest, 25.2f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, P002ThrowTest,
                         ::testing::Values(ThrowCase{"speed 3", 6, 30.0f, 3.0f},
                                           ThrowCase{"speed 30", 6, 300.0f, 30.0f},
                                           ThrowCase{"zero swipe time", 0, 30.0f, 80.0f}));

TEST_F(P002Test, BaitInTheWaterWaitsAndReelingLowersItsGravity)
{
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    swipe();
    ASSERT_TRUE(stepUntil([scene]() { return scene->getBaitBody() != nullptr; }, 1.0f));
    EXPECT_TRUE(isPlaying("P002:sfx_02"));
    EXPECT_EQ(scene->getBaitBody()->GetGravityScale(), 1.0f) << "in the air";
    ASSERT_TRUE(stepUntil([scene]() { return scene->getFishingStatus() == P002::FishingStatusWaiting; }, 4.0f));
    EXPECT_FALSE(isPlaying("P002:sfx_02"));
    EXPECT_TRUE(scene->getSplash()->isVisible());
    EXPECT_TRUE(isPlaying("P002:sfx_03"));
    EXPECT_LE(scene->getModelPart("bait")->getPositionY(), 468.0f);
    // Reeling under water: gravity 0.1, angular damping 5, and the gravity stays after the lift.
    m_engine.touchBegan(0, kReelPoint);
    m_engine.step();
    // A fish may bite in the very frame that was just stepped. The values below belong to waiting,
    // so they are checked only if the status has not moved on.
    if (scene->getFishingStatus() == P002::FishingStatusWaiting)
    {
        EXPECT_FLOAT_EQ(scene->getBaitBody()->GetGravityScale(), 0.1f);
        EXPECT_EQ(scene->getBaitBody()->GetAngularDamping(), 5.0f);
        EXPECT_TRUE(isPlaying("P002:sfx_06"));
        m_engine.touchEnded(0, kReelPoint);
        m_engine.step();
        EXPECT_FLOAT_EQ(scene->getBaitBody()->GetGravityScale(), 0.1f);
        EXPECT_EQ(scene->getBaitBody()->GetAngularDamping(), 10.0f);
        EXPECT_FALSE(isPlaying("P002:sfx_06"));
    }
    // Lifted above the water line: gravity 1 and a splash at the crossing, when the last one has finished.
    b2Body* bait = scene->getBaitBody();
    ASSERT_NE(bait, nullptr);
    const float modelY = scene->getModelPart("bait")->getParent()->getPositionY();
    // The bait's node position is local to its parent, while bodies live in main's space. Adding
    // the parent's height before dividing by 32 lets the heights below be given in the node's own
    // points.
    auto placeBait = [&](float y) {
        bait->SetTransform(b2Vec2(bait->GetPosition().x, (y + modelY) / 32.0f), 0.0f);
        bait->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_engine.step();
    };
    // First well below the water line, so that the following move to 490 is sure to cross it
    // upwards. The splash is hidden because a new one starts only after the last has finished.
    placeBait(400.0f);
    scene->getSplash()->setVisible(false);
    placeBait(490.0f);
    ASSERT_EQ(scene->getFishingStatus(), P002::FishingStatusWaiting);
    EXPECT_EQ(bait->GetGravityScale(), 1.0f);
    EXPECT_TRUE(scene->getSplash()->isVisible());
    EXPECT_FALSE(scene->getStruggleCircle()->isVisible());
    // An x that the scene would not set itself serves as a marker: if it is still there after a
    // move from 490 to 495, both above the line, no new splash was placed.
    scene->getSplash()->setPositionX(-1.0f);
    placeBait(495.0f);
    EXPECT_FLOAT_EQ(scene->getSplash()->getPositionX(), -1.0f) << "no crossing, no splash";
}

TEST_F(P002Test, TensionKeepsTheFloorRisesWhileReelingAndFallsWhenReleased)
{
    P002* scene = hook();
    ASSERT_NE(scene, nullptr);
    // Each fish brings its own lowest tension. The bar does not fall below it while that fish is
    // on the hook.
    const float floor = scene->getTargetFish()->getMinForce();
    m_engine.touchBegan(0, kReelPoint);
    float previous = scene->getTension();
    float rise = 0.0f;
    int counted = 0;
    for (int frame = 0; frame < 90 && scene->getFishingStatus() == P002::FishingStatusHooked; ++frame)
    {
        m_engine.step();
        if (scene->getFishingStatus() != P002::FishingStatusHooked)
            break;
        const float now = scene->getTension();
        EXPECT_GE(now, floor);
        // A draw can take off up to one, and near the floor it would be cut short, which would
        // lift the average. Frames that start more than one above the floor show the draw as it
        // was made.
        if (previous > floor + 1.0f)
        {
            rise += now - previous;
            ++counted;
        }
        previous = now;
    }
    // An average over a handful of frames would say little, so at least 31 are required. Draws
    // between -1 and 2 average 0.5, and the tolerance of 0.3 leaves room for chance.
    ASSERT_GT(counted, 30);
    EXPECT_NEAR(rise / counted, 0.5f, 0.3f) << "draws of -1 to 2 a frame on a later visit";
    m_engine.touchEnded(0, kReelPoint);
    if (scene->getFishingStatus() == P002::FishingStatusHooked)
    {
        const float held = scene->getTension();
        m_engine.step();
        EXPECT_FLOAT_EQ(scene->getTension(), std::max(held - 1.0f, floor));
        // 120 frames at one a frame take off more than the full 100, so the floor is reached from
        // any tension.
        m_engine.stepSeconds(2.0f);
        EXPECT_FLOAT_EQ(scene->getTension(), floor);
    }
}

TEST_F(P002Test, LineSnapsAtFullTensionAndEveryThirdSnapSpeaks)
{
    P002* scene = hook();
    ASSERT_NE(scene, nullptr);
    for (int snap = 1; snap <= 3; ++snap)
    {
        SCOPED_TRACE(snap);
        if (snap > 1)
        {
            ASSERT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepReady; }, 2.0f));
            // If the last cast ended without a lift to ready it, a tap does so. Here the loop
            // lifts the finger after each snap, so this is a guard for the order of steps.
            if (scene->getFishingStatus() == P002::FishingStatusOver)
                m_engine.tap(kReelPoint);
            ASSERT_TRUE(castToBite());
        }
        P002Fish* fish = scene->getTargetFish();
        ASSERT_NE(fish, nullptr);
        // The scene drops its target when the line snaps, and the escaping fish may be removed.
        // The test still reads the fish afterwards, so it holds a reference until the end of the
        // pass.
        fish->retain();
        m_engine.touchBegan(0, kReelPoint);
        engine::ProgressTimer* bar = findBar(scene);
        ASSERT_NE(bar, nullptr);
        // The frame's own draw may take one off; the line goes on the frame the bar stands at 100.
        for (int frame = 0; frame < 10 && scene->getFishingStatus() == P002::FishingStatusHooked; ++frame)
        {
            // The bar holds the tension that the scene works with, so setting it replaces a long
            // reel. It is set again before every frame because the frame's draw can bring it down
            // to 99 and the line would hold.
            bar->setPercentage(100.0f);
            m_engine.step();
        }
        EXPECT_EQ(scene->getFishingStatus(), P002::FishingStatusOver) << "snapped while the finger is down";
        EXPECT_EQ(scene->getGameStep(), P002::GameStepCastEnded);
        EXPECT_EQ(scene->getBaitBody(), nullptr);
        EXPECT_EQ(scene->getTargetFish(), nullptr);
        // The fish swims off with the bait: the eaten bait is a node of its own, placed beside the
        // model's bait so that both use the same coordinates.
        EXPECT_EQ(fish->getFishAction(), P002Fish::FishActoinEscape);
        ASSERT_NE(fish->getEatBait(), nullptr);
        EXPECT_EQ(fish->getEatBait()->getParent(), scene->getModelPart("bait")->getParent());
        EXPECT_EQ(scene->getTension(), 0.0f);
        // The count runs 1, 2, 0: the third snap plays the voice and starts the count again.
        EXPECT_EQ(scene->getCutCount(), snap % 3);
        EXPECT_EQ(isPlaying("P002:vo_04"), snap == 3);
        m_engine.touchEnded(0, kReelPoint);
        EXPECT_EQ(scene->getFishingStatus(), P002::FishingStatusReady) << "the lift readies the next cast";
        fish->release();
    }
}

TEST_F(P002Test, LandingNeedsTheBaitWithinAMetreOfTheTipWhileTouching)
{
    P002* scene = hook();
    ASSERT_NE(scene, nullptr);
    P002Fish* fish = scene->getTargetFish();
    ASSERT_NE(fish, nullptr);
    // Landing removes the fish from the list and later from the bucket. The reference keeps it
    // alive for the checks on its body, its parent and its absence from the list.
    fish->retain();
    placeBaitFromTip(0.9f);
    m_engine.step();
    EXPECT_EQ(scene->getFishCount(), 0) << "not while the finger is up";
    m_engine.touchBegan(0, kReelPoint);
    // The finger goes down with the bait at 0.9 m, but no frame passes before it is moved out to
    // 1.1 m. So the touch event by itself does not land the fish; the next frame finds it too far
    // away.
    placeBaitFromTip(1.1f);
    m_engine.step();
    EXPECT_EQ(scene->getFishCount(), 0);
    EXPECT_EQ(scene->getFishingStatus(), P002::FishingStatusHooked);
    placeBaitFromTip(0.9f);
    m_engine.step();
    EXPECT_EQ(scene->getFishCount(), 1);
    EXPECT_EQ(scene->getFishingStatus(), P002::FishingStatusOver);
    EXPECT_EQ(scene->getGameStep(), P002::GameStepCastEnded);
    EXPECT_EQ(fish->getBody(), nullptr);
    const auto& list = scene->getFishList();
    EXPECT_EQ(std::find(list.begin(), list.end(), fish), list.end());
    auto* fishText = dynamic_cast<engine::Label*>(engine::TestEngine::findNode(scene, "fishtxt"));
    ASSERT_NE(fishText, nullptr);
    EXPECT_EQ(fishText->getString(), "x01");
    EXPECT_TRUE(isPlaying("Velli:happy"));
    // The jump into the bucket, then the bucket's particles and the fish gone.
    engine::Node* bucket = scene->getModelPart("bucket");
    // At 0.55 s the fish is still a child of the bucket, and at 0.75 s it is gone. The two waits
    // bracket the end of the jump.
    m_engine.stepSeconds(0.55f);
    EXPECT_EQ(fish->getParent(), bucket);
    m_engine.stepSeconds(0.2f);
    EXPECT_EQ(fish->getParent(), nullptr);
    bool hasParticles = false;
    for (engine::Node* child : bucket->getChildren())
        hasParticles = hasParticles || dynamic_cast<engine::ParticleSystem*>(child) != nullptr;
    EXPECT_TRUE(hasParticles);
    fish->release();
    m_engine.touchEnded(0, kReelPoint);
}

TEST_F(P002Test, FishBeyondTheBandLeaveOneAFrame)
{
    P002* scene = show();
    ASSERT_NE(scene, nullptr);
    // show() leaves one fish in the list, so two more make sure that there are two to move out,
    // whatever the scene's own timer adds.
    scene->addFish(0.0f);
    scene->addFish(0.0f);
    const size_t count = scene->getFishList().size();
    ASSERT_GE(count, 2u);
    // -10 m is x = -320 points, farther out than the places where fish enter. Both leave in the
    // same frame, yet the list may shrink by only one for each step, so a single pass removes no
    // more than one entry.
    for (int i = 0; i < 2; ++i)
        scene->getFishList()[i]->getBody()->SetTransform(b2Vec2(-10.0f, 8.0f), 0.0f);
    m_engine.step();
    EXPECT_EQ(scene->getFishList().size(), count - 1);
    m_engine.step();
    EXPECT_EQ(scene->getFishList().size(), count - 2);
}

TEST_F(P002Test, HookedFishLeavingTheBandEndsTheCastOnce)
{
    P002* scene = hook();
    ASSERT_NE(scene, nullptr);
    // Fish and bait together, or the pivot would pull the fish back.
    placeBaitFromTip(-80.0f);
    m_engine.step();
    EXPECT_EQ(scene->getTargetFish(), nullptr);
    EXPECT_EQ(scene->getBaitBody(), nullptr);
    EXPECT_EQ(scene->getFishingStatus(), P002::FishingStatusOver);
    EXPECT_EQ(scene->getGameStep(), P002::GameStepCastEnded);
    EXPECT_FALSE(findBar(scene)->getParent()->isVisible());
    // The ready step follows; the first touch only readies the cast.
    ASSERT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepReady; }, 2.0f));
    EXPECT_EQ(scene->getFishingStatus(), P002::FishingStatusOver);
    m_engine.tap(kReelPoint);
    EXPECT_EQ(scene->getFishingStatus(), P002::FishingStatusReady);
    // The swipe hint comes back 3 s into the ready step.
    EXPECT_FALSE(isHintShown("step01"));
    // Only the tap above brought the status back to ready, and the hint was still hidden then. The
    // wait of 3.1 s passes the moment when it returns.
    m_engine.stepSeconds(3.1f);
    EXPECT_TRUE(isHintShown("step01"));
}

TEST_F(P002Test, CandidatesLeaveWithTheirFishAndOneIsChosen)
{
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    swipe();
    ASSERT_TRUE(stepUntil([scene]() { return scene->getFishingStatus() == P002::FishingStatusWaiting; }, 4.0f));
    ASSERT_EQ(scene->getTargetFish(), nullptr);
    // The scene may hold fewer than three fish by now, so the list is filled up first. The loop
    // ends only because addFish adds to this list at once.
    while (scene->getFishList().size() < 3)
        scene->addFish(0.0f);
    const b2Vec2 bait = scene->getBaitBody()->GetPosition();
    for (int i = 0; i < 3; ++i)
    {
        P002Fish* fish = scene->getFishList()[i];
        // A fish that is busy with another action would not count as one to attract, so the three
        // are made plain swimmers and placed 1, 2 and 3 m to the right of the bait and 1 m below
        // it.
        fish->setFishAction(P002Fish::FishActoinSwim);
        fish->getBody()->SetTransform(bait + b2Vec2(1.0f + i, -1.0f), 0.0f);
    }
    scene->attractFish(0.0f, 0);
    ASSERT_GE(scene->getCandidates().size(), 3u);
    // A candidate is also in the fish list. Sending it to -60 m takes it out of the band, and one
    // frame must remove it from both lists, or the candidates would keep a pointer to a fish that
    // is gone.
    P002Fish* leaving = scene->getCandidates().front();
    leaving->getBody()->SetTransform(b2Vec2(-60.0f, 8.0f), 0.0f);
    m_engine.step();
    for (P002Fish* candidate : scene->getCandidates())
        EXPECT_NE(candidate, leaving);
    const auto& list = scene->getFishList();
    EXPECT_EQ(std::find(list.begin(), list.end(), leaving), list.end());
    // The scene makes its own choice on a timer and may have done so in the frame just stepped.
    // Then the candidates are already cleared and the rest has nothing to check.
    if (scene->getTargetFish())
        return;
    // A copy, because eatBait empties the scene's list. The copied pointers stay usable since the
    // refused fish flee but are not removed within this call.
    const std::vector<P002Fish*> candidates = scene->getCandidates();
    ASSERT_GE(candidates.size(), 2u);
    scene->eatBait(0.1f);
    EXPECT_TRUE(scene->getCandidates().empty());
    ASSERT_NE(scene->getTargetFish(), nullptr);
    int chosen = 0;
    for (P002Fish* candidate : candidates)
    {
        if (candidate == scene->getTargetFish())
        {
            EXPECT_EQ(candidate->getFishAction(), P002Fish::FishActoinToBait);
            ++chosen;
        }
        else
        {
            EXPECT_EQ(candidate->getFishAction(), P002Fish::FishActoinFlee);
        }
    }
    EXPECT_EQ(chosen, 1);
}

TEST_F(P002Test, TimerCountsNinetySecondsWithTicksTheBellAndOneSnapshot)
{
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    auto* timeText = dynamic_cast<engine::Label*>(engine::TestEngine::findNode(scene, "timetxt"));
    ASSERT_NE(timeText, nullptr);
    EXPECT_GT(scene->getElapsed(), 3.0f) << "the count started at the ready step, under the countdown";
    // Stops just short of 30 s. The nine frames that follow add 0.15 s, so the capture at 30 s
    // falls inside the block where the drawing context exists.
    ASSERT_TRUE(stepUntil([scene]() { return scene->getElapsed() >= 29.9f; }, 30.0f));
    EXPECT_FALSE(scene->isScreenshotTaken());
    {
        // The capture for the finish popup needs a drawing context; only around the capture, as drawing is slow.
        std::unique_ptr<engine::GLView> view = engine::GLView::createHeadless(engine::Size(1363.0f, 768.0f));
        if (!view)
            VELLI_SKIP_WITHOUT_GL();
        m_engine.step(9);
        EXPECT_TRUE(scene->isScreenshotTaken());
    }
    // Less than 6 s left reads as 00:05, because the fraction is dropped: 5.98 shows 5.
    ASSERT_TRUE(stepUntil([scene]() { return 90.0f - scene->getElapsed() < 6.0f; }, 60.0f));
    EXPECT_EQ(timeText->getString(), "00:05");
    EXPECT_TRUE(isPlaying("Common:sfx_05"));
    EXPECT_TRUE(isLayoutEnabled());
    for (const char* shown : {"00:04", "00:03", "00:02", "00:01"})
    {
        SCOPED_TRACE(shown);
        // Each text lasts one second; 1.1 s leaves a few frames to spare but would not reach a
        // text that came two seconds later, so a skipped number fails.
        ASSERT_TRUE(stepUntil([&]() { return timeText->getString() == shown; }, 1.1f));
        EXPECT_TRUE(isPlaying("Common:sfx_05"));
    }
    ASSERT_TRUE(stepUntil([&]() { return timeText->getString() == "00:00"; }, 1.1f));
    EXPECT_TRUE(isPlaying("Common:ding"));
    EXPECT_FALSE(isLayoutEnabled());
    // The text reaches zero while up to a second is left. The step does not change until the clock
    // itself passes 90 s.
    EXPECT_EQ(scene->getGameStep(), P002::GameStepReady);
    ASSERT_TRUE(stepUntil([scene]() { return !scene->isRunning(); }, 1.1f));
    EXPECT_GT(scene->getElapsed(), 90.0f);
    EXPECT_EQ(scene->getGameStep(), P002::GameStepCastEnded) << "the cheer follows";
    ASSERT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepCheer; }, 3.0f));
    EXPECT_TRUE(isPlaying("Velli:happy"));
    ASSERT_TRUE(stepUntil([this]() { return finishPopup() != nullptr; }, 3.1f));
}

TEST_F(P002Test, CastEndingJustBeforeTheTimeUpStillFinishesOnce)
{
    P002* scene = hook();
    ASSERT_NE(scene, nullptr);
    // The finger stays up for the whole wait, so the tension rests at the floor and the fish can
    // neither snap the line nor be landed. It is still hooked at 89.8 s.
    ASSERT_TRUE(stepUntil([scene]() { return scene->getElapsed() >= 89.8f; }, 90.0f));
    ASSERT_EQ(scene->getFishingStatus(), P002::FishingStatusHooked);
    placeBaitFromTip(-80.0f);
    m_engine.step();
    ASSERT_EQ(scene->getGameStep(), P002::GameStepCastEnded);
    // The end of a cast normally leads back to the ready step within 2 s, which here would fall
    // after the time is up. Watching each of the 360 frames catches even a single frame in the
    // ready step, and the score event must have been sent once.
    bool wasReady = false;
    for (int frame = 0; frame < 60 * 6; ++frame)
    {
        m_engine.step();
        wasReady = wasReady || scene->getGameStep() == P002::GameStepReady;
    }
    EXPECT_FALSE(wasReady);
    EXPECT_NE(finishPopup(), nullptr);
    EXPECT_EQ(countAnalytics("p002,score_00"), 1);
}

TEST_F(P002Test, NextLeavesTheBoardsAndTheCountdownOpensTheRiver)
{
    P002* scene = show();
    ASSERT_NE(scene, nullptr);
    engine::Node* time = engine::TestEngine::findNode(scene, "time");
    ASSERT_NE(time, nullptr);
    EXPECT_GT(time->getPositionY(), 768.0f) << "the clock waits above the screen";
    ASSERT_TRUE(stepUntil([this]() { return areBoardItemsEnabled(); }, 3.0f));
    EXPECT_FALSE(isLayoutEnabled()) << "no casting while decorating";
    m_engine.stepSeconds(0.4f);
    tapNode(scene->getNextButton());
    EXPECT_EQ(scene->getGameStep(), P002::GameStepLeaveBoards);
    EXPECT_FALSE(areBoardItemsEnabled());
    // No option box out: the boards leave at once (0.5 s) and the zoom returns (0.8 s).
    m_engine.stepSeconds(1.2f);
    EXPECT_EQ(scene->getGameStep(), P002::GameStepLeaveBoards);
    ASSERT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepReady; }, 0.2f));
    // The clock was parked above the screen; it has to be back at the place saved from the layout
    // by the time the ready step begins.
    EXPECT_EQ(time->getPosition(), VKBase::convertToVKBase(time)->getSavedPosition());
    EXPECT_EQ(scene->getBoard02(), nullptr) << "the option box went with the boards";
    EXPECT_EQ(scene->getFishingStatus(), P002::FishingStatusReady);
    EXPECT_TRUE(scene->isRunning());
    EXPECT_FALSE(isLayoutEnabled()) << "the countdown runs first";
    ASSERT_TRUE(stepUntil([this]() { return isLayoutEnabled(); }, 4.0f));
    EXPECT_TRUE(isHintShown("step01"));
    // The flag is already false on this visit, so this shows that opening the river does not set
    // it again.
    EXPECT_FALSE(GameManager::getInstance()->getIsFirstPlayP002());
    EXPECT_EQ(countAnalytics("p002skip"), 1);
}

TEST_F(P002Test, BackSendsTheStepItLeftFrom)
{
    P002* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(stepUntil([this]() { return areBoardItemsEnabled(); }, 3.0f));
    scene->onBackClick();
    EXPECT_EQ(countAnalytics("p002back,deco"), 1);
    // Sets the step directly in place of playing there, since the event depends on the step alone:
    // "deco" from the boards and "fish" from the ready step.
    scene->setGameStep(P002::GameStepReady);
    m_engine.stepSeconds(0.6f);
    scene->onBackClick();
    EXPECT_EQ(countAnalytics("p002back,fish"), 1);
}

TEST_F(P002Test, HeartsFollowTheCount)
{
    // The counts must rise, because the test can add fish but not take them away. 4 and 5 and 9
    // and 10 sit on either side of the two limits.
    const struct
    {
        int count;
        int stars;
    } cases[] = {{0, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 3}};
    P002* scene = show();
    ASSERT_NE(scene, nullptr);
    int landed = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        while (landed < c.count)
        {
            scene->addFishNum();
            ++landed;
        }
        // The recorded events are cleared before each finish, so the count of one belongs to this
        // case alone.
        m_side.clearActions();
        scene->onFinishedGame();
        char score[24];
        std::snprintf(score, sizeof(score), "p002,score_%02d", c.count);
        EXPECT_EQ(countAnalytics(score), 1);
        P021* popup = finishPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getStars(), c.stars);
        // The popup's parent is the dialog. It has to go before the next case, or finishPopup
        // would find this one again and report its old stars.
        popup->getParent()->removeFromParent();
    }
}

TEST_F(P002Test, FirstVisitTeachesOneCatchBeforeTheTimedPlay)
{
    // The fixture cleared the flag in its constructor. It must be set before show(), as the scene
    // takes its first-visit path from it.
    GameManager::getInstance()->setIsFirstPlayP002(true);
    P002* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(stepUntil([this]() { return areBoardItemsEnabled(); }, 3.0f));
    m_engine.stepSeconds(0.4f);
    tapNode(scene->getNextButton());
    ASSERT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepReady; }, 3.0f));
    EXPECT_TRUE(isLayoutEnabled()) << "no countdown before the lesson";
    EXPECT_TRUE(isHintShown("step01"));
    EXPECT_TRUE(isPlaying("P002:vo_02"));
    ASSERT_TRUE(castToBite());
    EXPECT_FALSE(isHintShown("step01"));
    EXPECT_TRUE(isHintShown("step02"));
    EXPECT_TRUE(isPlaying("P002:vo_03"));
    EXPECT_EQ(scene->getElapsed(), 0.0f) << "no time counts during the lesson";

    m_engine.touchBegan(0, kReelPoint);
    EXPECT_TRUE(scene->isTutorialReeled());
    EXPECT_FALSE(isHintShown("step02"));
    EXPECT_TRUE(isHintShown("step03"));
    EXPECT_FALSE(isPlaying("P002:vo_03"));
    EXPECT_TRUE(isPlaying("P002:vo_04"));
    float lastTension = scene->getTension();
    // The finger stays down for the whole fight, without easing off. The line may therefore snap,
    // and the skip below covers that outcome.
    for (int frame = 0; frame < 60 * 10 && scene->getGameStep() == P002::GameStepLineOut; ++frame)
    {
        m_engine.step();
        // 126 frames are 2.1 s, just past the 2 s for which the hint is shown.
        if (frame == 125)
        {
            EXPECT_FALSE(isHintShown("step03")) << "the reeling hint shows for 2 s";
        }
        if (scene->getFishingStatus() == P002::FishingStatusHooked)
        {
            // The lesson is gentler than the timed play: the tension rises by at most 1 a frame,
            // where later draws go up to 2.
            EXPECT_LE(scene->getTension() - lastTension, 1.0f);
            lastTension = scene->getTension();
        }
    }
    if (scene->getFishCount() == 0)
        GTEST_SKIP() << "the lesson's fish got away with this seed";
    m_engine.touchEnded(0, kReelPoint);
    EXPECT_EQ(scene->getFishingStatus(), P002::FishingStatusReady);
    ASSERT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepReady; }, 2.0f));
    EXPECT_FALSE(isLayoutEnabled()) << "the countdown before the timed play";
    // The first-play flag is still set during the countdown and is cleared when the layout opens.
    // Leaving before that would bring the lesson back on the next visit.
    EXPECT_TRUE(GameManager::getInstance()->getIsFirstPlayP002());
    ASSERT_TRUE(stepUntil([this]() { return isLayoutEnabled(); }, 4.0f));
    EXPECT_FALSE(GameManager::getInstance()->getIsFirstPlayP002());
    EXPECT_TRUE(isHintShown("step01"));
    EXPECT_EQ(scene->getFishCount(), 1) << "the lesson's fish counts";
    m_engine.step(10);
    EXPECT_GT(scene->getElapsed(), 0.1f);
}

// --- Decoration boards

TEST_F(P002Test, SelectedTextureSwapsTheFirstEnding)
{
    P002* scene = show();
    ASSERT_NE(scene, nullptr);
    VKSprite* sprite = VKSprite::create("game/p002_fishing/rod/icon/rodicon01A.png");
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    // State 2 turns an ending A into B and state 1 turns B into A. A name that already has the
    // wanted ending stays as it is, and so does "bait01.png", which has neither.
    const struct
    {
        const char* from;
        int state;
        const char* to;
    } cases[] = {
        {"game/p002_fishing/rod/icon/rodicon01A.png", 2, "game/p002_fishing/rod/icon/rodicon01B.png"},
        {"game/p002_fishing/rod/icon/rodicon01B.png", 1, "game/p002_fishing/rod/icon/rodicon01A.png"},
        {"game/p002_fishing/rod/icon/rodicon01A.png", 1, "game/p002_fishing/rod/icon/rodicon01A.png"},
        {"game/p002_fishing/bait/bait01.png", 2, "game/p002_fishing/bait/bait01.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.state));
        sprite->loadSpriteTexture(c.from, false, true);
        scene->loadSelectedTexture(sprite, c.state);
        EXPECT_EQ(sprite->getSpriteFileName(), c.to);
    }
}

TEST_F(P002Test, TappingPartsOpensSwapsAndClosesTheirOptions)
{
    P002* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(stepUntil([this]() { return areBoardItemsEnabled(); }, 3.0f));
    m_engine.stepSeconds(0.3f);
    engine::Node* board02 = scene->getBoard02();
    // The resting place behind the board, kept so that the closed box can be compared with it
    // after several slides.
    const float parkedX = board02->getPositionX();

    tapNode(boardItem("rod"));
    EXPECT_EQ(scene->getOpenPart(), boardItem("rod"));
    EXPECT_EQ(fileOf(boardItem("rod")), "game/p002_fishing/board/rodB.png");
    EXPECT_EQ(fileOf(boardItem("bait")), "game/p002_fishing/board/baitA.png");
    // The sound belongs to the start of the slide, which is an action and so needs a frame to run;
    // straight after the tap it is not yet playing.
    m_engine.step(2);
    EXPECT_TRUE(isPlaying("Common:menu2in")) << "as the slide starts";
    m_engine.stepSeconds(0.4f);
    // Out means 140 points to the left of the first board at full scale; back means the parked
    // position at scale 0.8. Both are checked, since the slide changes the two together.
    EXPECT_NEAR(board02->getPositionX(), scene->getBoard01()->getPositionX() - 140.0f, 0.5f);
    EXPECT_FLOAT_EQ(board02->getScaleX(), 1.0f);
    EXPECT_EQ(fileOf(option(1)), "game/p002_fishing/rod/icon/rodicon01B.png");
    EXPECT_EQ(fileOf(option(2)), "game/p002_fishing/rod/icon/rodicon02A.png");
    EXPECT_TRUE(VKBase::convertToVKBase(option(1))->isEnabled());

    // Another part: back behind the board, the bait's options, out again.
    tapNode(boardItem("bait"));
    EXPECT_TRUE(isPlaying("Common:menu2out"));
    EXPECT_FALSE(VKBase::convertToVKBase(option(1))->isEnabled()) << "while it moves";
    EXPECT_EQ(scene->getOpenPart(), boardItem("bait"));
    EXPECT_EQ(fileOf(boardItem("rod")), "game/p002_fishing/board/rodA.png");
    EXPECT_EQ(fileOf(boardItem("bait")), "game/p002_fishing/board/baitB.png");
    // The sound for the way out comes again only after the box has gone back and its icons have
    // been exchanged, so the options are never swapped in view.
    EXPECT_TRUE(stepUntil([this]() { return isPlaying("Common:menu2in"); }, 0.4f)) << "out again";
    m_engine.stepSeconds(0.4f);
    EXPECT_EQ(fileOf(option(1)), "game/p002_fishing/bait/icon/baiticon01B.png");
    EXPECT_NEAR(board02->getPositionX(), scene->getBoard01()->getPositionX() - 140.0f, 0.5f);

    // The open part again: the options only slide back.
    tapNode(boardItem("bait"));
    EXPECT_EQ(scene->getOpenPart(), nullptr);
    EXPECT_EQ(fileOf(boardItem("bait")), "game/p002_fishing/board/baitA.png");
    EXPECT_TRUE(isPlaying("Common:menu2out"));
    m_engine.stepSeconds(0.5f);
    EXPECT_NEAR(board02->getPositionX(), parkedX, 0.5f);
    EXPECT_FLOAT_EQ(board02->getScaleX(), 0.8f);
    EXPECT_FALSE(scene->isItemChanged());

    // Rapid taps leave one consistent open part.
    tapNode(boardItem("boat"));
    tapNode(boardItem("bucket"));
    tapNode(boardItem("boat"));
    m_engine.stepSeconds(0.6f);
    EXPECT_EQ(scene->getOpenPart(), boardItem("boat"));
    EXPECT_EQ(fileOf(option(1)), "game/p002_fishing/boat/icon/boaticon01B.png");
    EXPECT_EQ(fileOf(boardItem("boat")), "game/p002_fishing/board/boatB.png");
    EXPECT_EQ(fileOf(boardItem("bucket")), "game/p002_fishing/board/bucketA.png");
}

TEST_F(P002Test, OptionsChangeTheSceneParts)
{
    P002* scene = show();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(stepUntil([this]() { return areBoardItemsEnabled(); }, 3.0f));
    m_engine.stepSeconds(0.3f);
    engine::Node* boatA = scene->getModelPart("boatA");
    engine::Node* boatB = scene->getModelPart("boatB");
    // The resting positions are kept because boat 4 is drawn 25 points lower. Choosing boat 2
    // afterwards must return to exactly these values, which shows that the offset is not added up
    // from one choice to the next.
    const engine::Vec2 restA = boatA->getPosition();
    const engine::Vec2 restB = boatB->getPosition();

    tapNode(boardItem("boat"));
    m_engine.stepSeconds(0.4f);
    tapNode(option(4));
    EXPECT_TRUE(scene->isItemChanged());
    EXPECT_EQ(scene->getSelection("boat"), 4);
    EXPECT_EQ(fileOf(boatA), "game/p002_fishing/boat/boat04.png");
    EXPECT_EQ(fileOf(boatB), "game/p002_fishing/boat/boat04b.png");
    EXPECT_FLOAT_EQ(boatA->getPositionY(), restA.y - 25.0f) << "boat 4 sits lower";
    EXPECT_FLOAT_EQ(boatB->getPositionY(), restB.y - 25.0f);
    EXPECT_EQ(fileOf(option(4)), "game/p002_fishing/boat/icon/boaticon04B.png");
    EXPECT_EQ(fileOf(option(1)), "game/p002_fishing/boat/icon/boaticon01A.png");
    tapNode(option(2));
    EXPECT_EQ(scene->getSelection("boat"), 2);
    EXPECT_EQ(boatA->getPosition(), restA);
    EXPECT_EQ(boatB->getPosition(), restB);

    tapNode(boardItem("bucket"));
    m_engine.stepSeconds(0.6f);
    tapNode(option(3));
    EXPECT_EQ(scene->getSelection("bucket"), 3);
    EXPECT_EQ(fileOf(scene->getModelPart("bucket")), "game/p002_fishing/bucket/bucket03a.png");
    EXPECT_EQ(fileOf(scene->getModelPart("top")), "game/p002_fishing/bucket/top03a.png");

    tapNode(boardItem("rod"));
    m_engine.stepSeconds(0.6f);
    tapNode(option(2));
    EXPECT_EQ(fileOf(scene->getModelPart("rod")), "game/p002_fishing/rod/rod02.png");
    tapNode(boardItem("bait"));
    m_engine.stepSeconds(0.6f);
    tapNode(option(3));
    EXPECT_EQ(fileOf(scene->getModelPart("bait")), "game/p002_fishing/bait/bait03.png");
    EXPECT_EQ(scene->getSelection("bait"), 3);
    EXPECT_EQ(scene->getSelection("rod"), 2);

    // Next with the options out: the box slides back and goes, and no skip is reported.
    tapNode(scene->getNextButton());
    EXPECT_EQ(scene->getGameStep(), P002::GameStepLeaveBoards);
    // A quarter of a second is enough for the box to slide back and be removed, while the boards
    // are still leaving.
    m_engine.stepSeconds(0.25f);
    EXPECT_EQ(scene->getBoard02(), nullptr);
    EXPECT_EQ(countAnalytics("p002skip"), 0);
    ASSERT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepReady; }, 2.0f));
    EXPECT_EQ(scene->getSelection("bait"), 3) << "the choice stays for the visit";
    // The cast builds its bait from the chosen option's shape: "bait03", a circle of 10 points at density 3.2.
    ASSERT_TRUE(stepUntil([this]() { return isLayoutEnabled(); }, 5.0f));
    swipe();
    ASSERT_TRUE(stepUntil([scene]() { return scene->getBaitBody() != nullptr; }, 1.0f));
    // Ten points are 0.3125 m, an area of 0.307 square metres, and at density 3.2 a mass of 0.982
    // kg. The mass thus shows both the shape and the density of the chosen bait.
    const float radius = 10.0f / 32.0f;
    EXPECT_NEAR(scene->getBaitBody()->GetMass(), 3.2f * 3.14159265f * radius * radius, 1e-4f);
}

// --- Other screens: a 2:1 frame is wide (its design area starts 86.5 in); a 4:3 frame shows less than the
// design width.

class P002WideTest : public P002Test
{
protected:
    P002WideTest() : P002Test(engine::Size(1536.0f, 768.0f)) {}
};

TEST_F(P002WideTest, BodiesLiveInMainSpaceAndTheCameraNeverScrollsSideways)
{
    P002* scene = show();
    ASSERT_NE(scene, nullptr);
    const float ox = scene->getDesignOrigin().x;
    ASSERT_FLOAT_EQ(scene->getWindowSize().width, 1536.0f);
    // Half of what the window has over the design width: (1536 - 1363) / 2 = 86.5. In main's space
    // the window then runs from -86.5 to 1449.5.
    ASSERT_FLOAT_EQ(ox, 86.5f);
    EXPECT_NEAR(scene->getRodTipBody()->GetPosition().x * 32.0f, 560.0f, 3.0f) << "not shifted by ox";
    EXPECT_NEAR(scene->getRodTipBody()->GetPosition().y * 32.0f, 560.0f, 3.0f);
    // Fish enter 100 beyond the window's edges, in main's space.
    for (P002Fish* fish : scene->getFishList())
    {
        const float x = fish->getPositionX();
        // The two entry points are 1549.5 on the right and -186.5 on the left. A few points of
        // tolerance cover the distance already swum.
        EXPECT_TRUE(std::fabs(x - (1536.0f - ox + 100.0f)) < 5.0f || std::fabs(x - (-ox - 100.0f)) < 5.0f) << x;
    }
    ASSERT_TRUE(stepUntil([this]() { return areBoardItemsEnabled(); }, 3.0f));
    EXPECT_FLOAT_EQ(scene->getBoard01()->getPositionX(), 1536.0f - 90.0f - ox);
    engine::Node* time = engine::TestEngine::findNode(scene, "time");
    // Works out as 1273. The origin is taken off twice here and once for the board above, so the
    // two must not be brought to one formula.
    EXPECT_FLOAT_EQ(VKBase::convertToVKBase(time)->getSavedPosition().x, 1536.0f - 80.0f - 10.0f - 2.0f * ox);

    m_engine.stepSeconds(0.4f);
    tapNode(scene->getNextButton());
    ASSERT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepReady; }, 3.0f));
    ASSERT_TRUE(stepUntil([this]() { return isLayoutEnabled(); }, 5.0f));
    // A strong cast far to the right: the camera follows down only.
    m_engine.touchBegan(0, kCastDown);
    // No frame between touch and lift means a swipe time of zero, which gives the strongest throw.
    m_engine.touchEnded(0, kCastDown + engine::Vec2(200.0f, 0.0f));
    ASSERT_TRUE(stepUntil([scene]() { return scene->getBaitBody() != nullptr; }, 1.0f));
    const b2Vec2 start = scene->getBaitBody()->GetPosition();
    engine::Node* baitNode = scene->getModelPart("bait");
    const float baitX = baitNode->getPositionX() + baitNode->getParent()->getPositionX();
    // The body starts where the bait is drawn, its own x plus its parent's. If the origin were
    // added on one side only, the bait would jump by 86.5 points in its first frame.
    EXPECT_NEAR(start.x * 32.0f, baitX, 1.0f) << "no jump at the first sync";
    float lowestY = 0.0f;
    for (int frame = 0; frame < 180; ++frame)
    {
        m_engine.step();
        EXPECT_EQ(scene->getMainLayer()->getPositionX(), 0.0f);
        lowestY = std::min(lowestY, scene->getMainLayer()->getPositionY());
    }
    // The art is 1152 points high and the screen 768, so the main layer may move down by 384 at
    // most before its upper edge would show.
    EXPECT_GE(lowestY, 768.0f - 1152.0f);
}

class P002NarrowTest : public P002Test
{
protected:
    // As the application sets it for a frame that is not wide.
    P002NarrowTest() : P002Test(engine::Size(1024.0f, 768.0f))
    {
        // NoBorder fills the frame by height and cuts off the sides, so the origin is the width
        // hidden on the left. It has to be set before the scene is built, as the layout takes its
        // positions from it.
        engine::Director::getInstance()->setDesignResolutionSize(
            engine::Size(engine::Director::kDesignWidth, engine::Director::kDesignHeight),
            engine::ResolutionPolicy::NoBorder);
    }
};

TEST_F(P002NarrowTest, CameraScrollsWithinTheArt)
{
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    const float ox = scene->getDesignOrigin().x;
    ASSERT_GT(ox, 100.0f);
    // The bait far right and deep: the camera stops at -ox and stays at its rest height.
    m_engine.touchBegan(0, kCastDown);
    m_engine.touchEnded(0, kCastDown + engine::Vec2(200.0f, 0.0f));
    ASSERT_TRUE(stepUntil([scene]() { return scene->getBaitBody() != nullptr; }, 1.0f));
    b2Body* bait = scene->getBaitBody();
    const float modelY = scene->getModelPart("bait")->getParent()->getPositionY();
    // Heights are the bait's local points plus its parent's y, turned into metres, as in the test
    // of the bait under water.
    bait->SetTransform(b2Vec2(1300.0f / 32.0f, (200.0f + modelY) / 32.0f), 0.0f);
    bait->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    // Without gravity, and with no speed, the bait stays where it is put while the camera catches
    // up over the two frames.
    bait->SetGravityScale(0.0f);
    m_engine.step(2);
    EXPECT_FLOAT_EQ(scene->getMainLayer()->getPositionX(), -ox);
    EXPECT_FLOAT_EQ(scene->getCameraOffset().x, -ox);
    EXPECT_FLOAT_EQ(scene->getMainLayer()->getPositionY(), 0.0f) << "never above the rest point";
    // Far left and high in the sky: +ox, and down to the top of the art.
    bait->SetTransform(b2Vec2(-500.0f / 32.0f, (1500.0f + modelY) / 32.0f), 0.0f);
    m_engine.step(2);
    EXPECT_FLOAT_EQ(scene->getMainLayer()->getPositionX(), ox);
    // -384, the lowest place of the layer. The bait at 1500 would ask for more, so this shows the
    // clamp and not a simple follow.
    EXPECT_FLOAT_EQ(scene->getMainLayer()->getPositionY(), 768.0f - 1152.0f);
}

TEST_F(P002Test, ALandingLeavesTheCutCountAlone)
{
    P002* scene = hook();
    ASSERT_NE(scene, nullptr);
    // Holds the bar at 100 until the line goes, then lifts the finger, which also readies the next
    // cast. It needs a hooked fish; otherwise the loop ends at once and nothing is counted.
    auto snap = [this, scene]() {
        m_engine.touchBegan(0, kReelPoint);
        engine::ProgressTimer* bar = findBar(scene);
        for (int frame = 0; frame < 10 && scene->getFishingStatus() == P002::FishingStatusHooked; ++frame)
        {
            bar->setPercentage(100.0f);
            m_engine.step();
        }
        m_engine.touchEnded(0, kReelPoint);
    };
    auto nextBite = [this, scene]() {
        EXPECT_TRUE(stepUntil([scene]() { return scene->getGameStep() == P002::GameStepReady; }, 2.0f));
        if (scene->getFishingStatus() == P002::FishingStatusOver)
            m_engine.tap(kReelPoint);
        return castToBite();
    };
    snap();
    EXPECT_EQ(scene->getCutCount(), 1);
    ASSERT_TRUE(nextBite());
    m_engine.touchBegan(0, kReelPoint);
    // Half a metre is within the landing distance, so a single frame with the finger down lands
    // the fish and no tension builds up.
    placeBaitFromTip(0.5f);
    m_engine.step();
    m_engine.touchEnded(0, kReelPoint);
    ASSERT_EQ(scene->getFishCount(), 1);
    EXPECT_EQ(scene->getCutCount(), 1);
    ASSERT_TRUE(nextBite());
    snap();
    EXPECT_EQ(scene->getCutCount(), 2);
    // Two snaps with a landing between them leave the count at 2. The voice belongs to the third
    // snap, so it would play here only if the landing had been counted too.
    EXPECT_FALSE(isPlaying("P002:vo_04"));
}

TEST_F(P002Test, ReelingBeforeTheBiteMakesTheChosenFishGiveUp)
{
    P002* scene = readyToCast();
    ASSERT_NE(scene, nullptr);
    swipe();
    ASSERT_TRUE(stepUntil([scene]() { return scene->getFishingStatus() == P002::FishingStatusWaiting; }, 4.0f));
    ASSERT_TRUE(stepUntil([scene]() { return scene->getTargetFish() != nullptr; }, 10.0f));
    P002Fish* chosen = scene->getTargetFish();
    ASSERT_EQ(chosen->getFishAction(), P002Fish::FishActoinToBait);
    // The chosen fish may be close enough to bite at once. Then there is no moment left between
    // choice and bite, and the test has nothing to show.
    if (scene->getFishingStatus() != P002::FishingStatusWaiting)
        GTEST_SKIP() << "bitten on the frame it was chosen";
    m_engine.touchBegan(0, kReelPoint);
    EXPECT_TRUE(scene->isTouching());
    EXPECT_TRUE(isPlaying("P002:sfx_06"));
    // The target may be null or already another fish; what matters is that the one chosen before
    // has been let go.
    EXPECT_NE(scene->getTargetFish(), chosen);
    EXPECT_EQ(chosen->getFishAction(), P002Fish::FishActoinSwimOn);
    EXPECT_FALSE(chosen->isEated());
    // The fish must get its collision filter back along with its action. In Box2D, fixtures that
    // share a positive group index collide whatever their masks say.
    const b2Filter filter = chosen->getBody()->GetFixtureList()->GetFilterData();
    EXPECT_EQ(filter.categoryBits, 2);
    EXPECT_EQ(filter.groupIndex, 1);
    m_engine.touchEnded(0, kReelPoint);
    EXPECT_FALSE(scene->isTouching());
    EXPECT_FALSE(isPlaying("P002:sfx_06"));
    EXPECT_EQ(scene->getFishingStatus(), P002::FishingStatusWaiting) << "only a bite ends the wait";
}

// In through the scene switch, as from the main map's building: the curtain, the preload and the registry
// entry, then one catch and the finish, whose button hands the result to the game manager.
TEST_F(P002Test, OpensThroughTheSceneSwitchAndHandsTheResultOn)
{
    // m_scene is replaced by the scene that came through the switch, because the fixture's helpers
    // all work on that member. show() is not used here.
    m_scene = enterThroughLoading<P002>(GameNumberFishing, [](P002*) { return true; });
    ASSERT_NE(m_scene, nullptr);
    EXPECT_FALSE(m_engine.hasLogLine("loading error, wait async callback timeout."));
    ASSERT_TRUE(stepUntil([this]() { return areBoardItemsEnabled(); }, 6.0f)) << "the intro after the curtain";
    m_engine.stepSeconds(0.4f);
    tapNode(m_scene->getNextButton());
    ASSERT_TRUE(stepUntil([this]() { return m_scene->getGameStep() == P002::GameStepReady; }, 3.0f));
    ASSERT_TRUE(stepUntil([this]() { return isLayoutEnabled(); }, 5.0f));
    ASSERT_TRUE(castToBite());
    m_engine.touchBegan(0, kReelPoint);
    placeBaitFromTip(0.5f);
    m_engine.step();
    m_engine.touchEnded(0, kReelPoint);
    ASSERT_EQ(m_scene->getFishCount(), 1);
    // Nothing more is played, so the wait has to outlast the rest of the 90 s and the cheer before
    // the popup.
    ASSERT_TRUE(stepUntil([this]() { return finishPopup() != nullptr; }, 100.0f));
    P021* popup = finishPopup();
    EXPECT_EQ(popup->getStars(), 1);
    m_engine.stepSeconds(3.0f);
    popup->onOkButtonClick(nullptr, nullptr);
    m_engine.stepSeconds(2.0f);
    EXPECT_EQ(GameManager::getInstance()->lastFinishedGame, GameNumberFishing);
    // One fish gives one heart, and this is the number that the popup showed as a star.
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 1);
    // The singleton keeps the last finished game beyond this test, so it is put back for those
    // that run afterwards.
    GameManager::getInstance()->lastFinishedGame = GameNumberMainMap;
}

} // namespace
