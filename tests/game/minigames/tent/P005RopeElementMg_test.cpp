/*
 * Drives the pump's hose inside the running tent scene: a chain of thirteen bodies hung from the
 * pump, with a nozzle that is pinned, dragged, caught by a valve and fixed there. The fixture
 * jumps the scene to step 4 with a chosen tent and counts the event that tells the scene the hose
 * is fixed. A free nozzle hangs on a pin joint; a touch trades the pin for a mouse joint, and a
 * release trades it back. Entering the valve's catch area starts a pull that goes through the
 * drawn state to the fixed one, where the event is sent once.
 */
#include "game/minigames/tent/P005RopeElementMg.h"

#include "framework/nodes/VKSprite.h"
#include "game/core/TipArrowSprite.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerCustom.h"
#include "tests/game/minigames/tent/TentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The angle at which the released nozzle is expected to stand.
constexpr float kHalfPi = 1.5707963f;

class HoseTest : public tenttest::TentSceneTest
{
protected:
    // The default window, 1363 by 768, needs no sideways design offset; the wide fixture below
    // passes 1536.
    explicit HoseTest(const engine::Size& frame = engine::Size(1363.0f, 768.0f)) : TentSceneTest(frame) {}

    // The scene jumped to the hose step with the given tent, the pump in place.
    P005RopeElementMg* hoseStep(int tent)
    {
        P005* scene = show();
        if (!scene)
            return nullptr;
        // Lets the intro finish first, so that its own move to step 1 does not come after the jump
        // to step 4.
        m_engine.stepSeconds(1.1f);
        scene->getGameData().setTentType(tent);
        scene->gameStep(4);
        // Time for the pump to slide in. Tests that look at the slide itself skip hoseStep and
        // call gameStep directly.
        m_engine.stepSeconds(1.2f);
        // The listener is added on every call, so a test that calls hoseStep again must remove it
        // first or one event would be counted twice.
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "User_Msg_GameSet_PumpUpTent", [this](engine::EventCustom*) { ++m_events; });
        return scene->getHose();
    }
    engine::Node* valvePart(const char* name) const
    {
        return tentChild("tent_inflator_position", m_scene->getGameData().getTentType(), name);
    }
    int staticBodies() const
    {
        int count = 0;
        for (b2Body* body = m_scene->getHose()->getB2dWorld()->GetBodyList(); body; body = body->GetNext())
            count += body->GetType() == b2_staticBody;
        return count;
    }
    int dynamicBodies() const
    {
        int count = 0;
        for (b2Body* body = m_scene->getHose()->getB2dWorld()->GetBodyList(); body; body = body->GetNext())
            count += body->GetType() == b2_dynamicBody;
        return count;
    }

    int m_events = 0;
};

TEST_F(HoseTest, ChainHangsFromThePumpWithItsNozzlePinned)
{
    P005RopeElementMg* hose = hoseStep(1);
    ASSERT_NE(hose, nullptr);
    EXPECT_EQ(dynamicBodies(), 13);
    // The floor, the pump's anchor and the pin.
    EXPECT_EQ(staticBodies(), 3);
    std::vector<b2RevoluteJoint*> links;
    // The pin is left out by pointer. No finger is down, so there is no mouse joint in the list
    // and the cast to a revolute joint holds.
    for (b2Joint* joint = hose->getB2dWorld()->GetJointList(); joint; joint = joint->GetNext())
    {
        if (joint != hose->getPinJoint())
            links.push_back(static_cast<b2RevoluteJoint*>(joint));
    }
    // One joint ties the first piece to the pump's anchor and twelve more tie the thirteen pieces
    // to each other.
    ASSERT_EQ(links.size(), 13u);
    // The world lists its joints newest first.
    std::reverse(links.begin(), links.end());
    // The first joint sits at the middle of the pump's anchor; the later ones sit 0.7 m, or 22.4
    // points, from the middle of the piece before.
    EXPECT_EQ(links[0]->GetLocalAnchorA(), b2Vec2(0.0f, 0.0f));
    for (size_t i = 0; i < links.size(); ++i)
    {
        SCOPED_TRACE(i);
        if (i > 0)
        {
            EXPECT_EQ(links[i]->GetLocalAnchorA(), b2Vec2(0.7f, 0.0f));
        }
        EXPECT_EQ(links[i]->GetLocalAnchorB(), b2Vec2(-0.7f, 0.0f));
        // Neighbours overlap at their joint, so letting them collide would make the chain push
        // itself apart.
        EXPECT_FALSE(links[i]->GetCollideConnected());
    }
    VKSprite* nozzle = hose->getNozzle();
    ASSERT_NE(nozzle, nullptr);
    EXPECT_EQ(nozzle->getTag(), 100);
    EXPECT_EQ(nozzle->getLocalZOrder(), 9999);
    EXPECT_NE(hose->getPinJoint(), nullptr);
    EXPECT_EQ(hose->getState(), P005RopeElementMg::StateFree);

    // Another hose over the same pieces, given the wrong count, makes nothing.
    P005RopeElementMg* other = P005RopeElementMg::create();
    other->initWordByJson(m_scene->getSceneLayout(), false, "");
    // There are thirteen pieces, so a count of 12 does not match and the world must stay empty,
    // without even an anchor.
    other->createRopeList(m_scene->getHoseItems(), 12);
    int bodies = 0;
    for (b2Body* body = other->getB2dWorld()->GetBodyList(); body; body = body->GetNext())
        ++bodies;
    EXPECT_EQ(bodies, 0);
}

TEST_F(HoseTest, FirstPipeSitsFurtherRightThanItsSprite)
{
    P005* scene = show();
    ASSERT_NE(scene, nullptr);
    m_engine.stepSeconds(1.1f);
    scene->getGameData().setTentType(1);
    scene->gameStep(4);
    // Before any step: the pieces stand as laid out, and their bodies where the pieces are.
    const std::vector<VKSprite*> items = scene->getHoseItems();
    ASSERT_EQ(items.size(), 13u);
    // Laid-out values for the first three pieces with tent 1; they hold only until the first step,
    // as the physics moves the pieces after that.
    const float expectedX[] = {989.7104f, 983.3388f, 957.6699f};
    const float expectedRotation[] = {-263.1036f, -260.6609f, -168.2787f};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(items[i]->getPositionX(), expectedX[i]);
        EXPECT_FLOAT_EQ(items[i]->getRotation(), expectedRotation[i]);
        EXPECT_EQ(items[i]->getTag(), i + 1);
        EXPECT_EQ(items[i]->getOpacity(), 0);
        auto* body = static_cast<b2Body*>(items[i]->getUserData());
        ASSERT_NE(body, nullptr);
        // The first body is shifted by 0.625 m, or 20 points: 989.7104 becomes 1009.7104. The
        // others stand exactly on their pieces.
        EXPECT_NEAR(body->GetPosition().x * 32.0f, expectedX[i] + (i == 0 ? 0.625f * 32.0f : 0.0f), 1e-3f);
    }
    EXPECT_FLOAT_EQ(items[12]->getPositionY(), 399.3726f);
    // The pieces start transparent and are shown after a few steps, once the chain has been drawn
    // from its bodies.
    m_engine.step(4);
    EXPECT_EQ(items[0]->getOpacity(), 255);
}

TEST_F(HoseTest, HoseFollowsThePumpWhileItSlidesIn)
{
    P005* scene = show();
    ASSERT_NE(scene, nullptr);
    m_engine.stepSeconds(1.1f);
    scene->getGameData().setTentType(1);
    scene->gameStep(4);
    engine::Node* pump = node("inflator");
    ASSERT_NE(pump, nullptr);
    // The pump begins at 1504 and ends at 1040, so the camera starts at 1504 - 1040 = 464 and
    // comes down to 0.
    EXPECT_FLOAT_EQ(scene->getHose()->getCameraPos().x, 464.0f);
    for (int frame = 0; frame < 70; ++frame)
    {
        m_engine.step();
        SCOPED_TRACE(frame);
        // Checked in every frame, because a camera one frame late would make the hose trail behind
        // the pump.
        EXPECT_FLOAT_EQ(scene->getHose()->getCameraPos().x, pump->getPositionX() - 1040.0f);
    }
    EXPECT_FLOAT_EQ(pump->getPositionX(), 1040.0f);
}

TEST_F(HoseTest, ReleasePinsTheNozzleAndATouchFreesIt)
{
    P005RopeElementMg* hose = hoseStep(1);
    ASSERT_NE(hose, nullptr);
    VKSprite* nozzle = hose->getNozzle();
    const engine::Vec2 start = tenttest::centreOf(nozzle);
    m_engine.touchBegan(1, start);
    EXPECT_EQ(hose->getPinJoint(), nullptr);
    // The freed pin body is parked outside the visible world rather than destroyed, ready for the
    // next release.
    EXPECT_EQ(hose->getPinBody()->GetPosition(), b2Vec2(-10.0f, -10.0f));
    ASSERT_NE(m_scene->getArrow(), nullptr);
    EXPECT_TRUE(m_scene->getArrow()->isPlayTipAni());
    const engine::Vec2 away = start + engine::Vec2(-120.0f, 40.0f);
    // Six small moves, a frame apart, give the mouse joint a path to follow instead of one jump.
    for (int i = 1; i <= 6; ++i)
    {
        m_engine.step();
        m_engine.touchMoved(1, start + (away - start) * (i / 6.0f));
    }
    m_engine.stepSeconds(0.5f);
    m_engine.touchEnded(1, away);
    ASSERT_NE(hose->getPinJoint(), nullptr);
    EXPECT_EQ(hose->getMouseJoint(), nullptr);
    EXPECT_NEAR(hose->getHeadBody()->GetAngle(), kHalfPi, 1e-4f);
    // The pin is brought to the nozzle's head, so the nozzle stays where it was let go.
    EXPECT_EQ(hose->getPinBody()->GetPosition(), hose->getHeadBody()->GetPosition());
    EXPECT_FALSE(m_scene->getArrow()->isPlayTipAni());
    // Letting go short of the valve brings the hand hint back, while the arrow stops.
    EXPECT_GT(m_scene->getHand()->getNumberOfRunningActions(), 0);
}

// Drags the nozzle's tip into the chosen tent's catch area; answers whether it was caught.
bool dragToValve(engine::TestEngine& engine, P005RopeElementMg* hose, engine::Node* area, bool release)
{
    const engine::Vec2 finger = tenttest::dragNozzleToValve(engine, hose->getNozzle(), area);
    if (release)
    {
        // One frame passes between the catch and the release, so the finger goes up while the pull
        // is already running.
        engine.step();
        engine.touchEnded(1, finger);
    }
    return hose->isPulling();
}

TEST_F(HoseTest, CaughtNozzleIsDrawnToTheValveAndFixedOnce)
{
    P005RopeElementMg* hose = hoseStep(3);
    ASSERT_NE(hose, nullptr);
    engine::Node* area = valvePart("inflatorTouchLayer");
    engine::Node* valve = valvePart("inflatorEndPos");
    ASSERT_NE(area, nullptr);
    // Made small on purpose: the size of 100 by 100 found after the catch must then have been set
    // during the hose's own work.
    area->setContentSize(engine::Size(10.0f, 10.0f));
    ASSERT_TRUE(dragToValve(m_engine, hose, area, false));
    EXPECT_EQ(area->getContentSize(), engine::Size(100.0f, 100.0f));
    // The speed is chosen so that the pull takes 0.2 s whatever the distance; 60 points would give
    // 300 points a second.
    EXPECT_FLOAT_EQ(hose->getPullSpeed(), valve->getPosition().distance(area->getPosition()) / 0.2f);
    EXPECT_FALSE(hose->getNozzle()->isEnabled());
    m_engine.step();
    // The finger goes up far from the valve; a pull that has begun must carry on regardless.
    m_engine.touchEnded(1, engine::Vec2());
    int frames = 0;
    while (hose->getState() == P005RopeElementMg::StateFree && frames < 60)
    {
        m_engine.step();
        ++frames;
    }
    EXPECT_EQ(hose->getState(), P005RopeElementMg::StateDrawn);
    // A pull of 0.2 s is 12 frames at 60 frames a second, so the nozzle must not simply jump to
    // the valve.
    EXPECT_GT(frames, 11);
    EXPECT_TRUE(Common::sound.isPlaying("P005:sfx_08"));
    EXPECT_EQ(m_events, 0);
    // The two waits bracket the change: still drawn after 1.25 s, fixed by 1.35 s.
    m_engine.stepSeconds(1.25f);
    EXPECT_EQ(hose->getState(), P005RopeElementMg::StateDrawn);
    m_engine.stepSeconds(0.1f);
    EXPECT_EQ(hose->getState(), P005RopeElementMg::StateFixed);
    EXPECT_EQ(m_events, 1);
    EXPECT_EQ(hose->getMouseJoint(), nullptr);
    // The fixed nozzle is held by the pin again and no longer by the mouse joint.
    EXPECT_NE(hose->getPinJoint(), nullptr);
    // The scene has gone on; the hose stays fixed and refuses the nozzle's touches.
    EXPECT_EQ(m_scene->getGameData().getGameStep(), 5);
    m_engine.stepSeconds(1.0f);
    EXPECT_EQ(m_events, 1);
    m_engine.tap(tenttest::centreOf(hose->getNozzle()));
    EXPECT_EQ(hose->getMouseJoint(), nullptr);
}

TEST_F(HoseTest, PullStartsWithoutADistanceOrAfterALongFirstStep)
{
    struct Case
    {
        const char* label;
        bool valveOnCatch;
        float firstStep;
    };
    // The first case gives a distance of 0 and so a speed of 0; the second takes 0.25 s in one
    // step, longer than the whole pull of 0.2 s.
    const Case cases[] = {{"valve on the catch place", true, 1.0f / 60.0f}, {"long first step", false, 0.25f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        P005RopeElementMg* hose = hoseStep(2);
        ASSERT_NE(hose, nullptr);
        engine::Node* area = valvePart("inflatorTouchLayer");
        if (c.valveOnCatch)
            valvePart("inflatorEndPos")->setPosition(area->getPosition());
        ASSERT_TRUE(dragToValve(m_engine, hose, area, false));
        hose->inflactorMoveToDes(c.firstStep);
        // After this first step the nozzle still hangs on the mouse joint; changing over to the
        // pin is left to the later steps.
        EXPECT_NE(hose->getMouseJoint(), nullptr);
        EXPECT_EQ(hose->getPinJoint(), nullptr);
        m_engine.step();
        m_engine.touchEnded(1, engine::Vec2());
        m_engine.stepSeconds(1.8f);
        EXPECT_EQ(hose->getState(), P005RopeElementMg::StateFixed);
        EXPECT_EQ(m_events, 1);
        // Count and listener are both reset so that the next round starts from nothing.
        m_events = 0;
        engine::Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(
            "User_Msg_GameSet_PumpUpTent");
    }
}

class WideHoseTest : public HoseTest
{
protected:
    WideHoseTest() : HoseTest(engine::Size(1536.0f, 768.0f)) {}
};

TEST_F(WideHoseTest, DrawnWithTheDesignOffsetAndGrabbedUnderTheFinger)
{
    P005RopeElementMg* hose = hoseStep(1);
    ASSERT_NE(hose, nullptr);
    ASSERT_TRUE(Common::isWideScreenDevice());
    VKSprite* nozzle = hose->getNozzle();
    const b2Vec2 head = hose->getHeadBody()->GetPosition();
    // The 1363 wide design is centred in a window of 1536, so its left edge is at (1536 - 1363) /
    // 2 = 86.5.
    EXPECT_NEAR(tenttest::worldOf(nozzle).x, 86.5f + head.x * 32.0f, 0.05f);
    m_engine.touchBegan(1, tenttest::worldOf(nozzle));
    ASSERT_NE(hose->getMouseJoint(), nullptr);
    // The target must lie within the pipe's radius of the head: a touch that kept the 86.5 points
    // would be about 2.7 m off.
    EXPECT_LT((hose->getMouseJoint()->GetTarget() - head).Length(), P005RopeElementMg::kPipeRadius);
    m_engine.touchEnded(1, tenttest::worldOf(nozzle));
}

} // namespace
