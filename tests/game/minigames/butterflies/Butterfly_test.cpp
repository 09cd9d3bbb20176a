/*
 * Drives butterflies through scripts made of P006Template rows and checks how they turn, move,
 * repeat, end and show their hint or error mark. Most tests build one with make() and call
 * update() themselves, which gives exact control of each frame; the others add it to the scene and
 * step the engine. The rows are shared with the test by pointer and carry the repeat counters, so
 * a script's state outlives the butterfly that flew it. The end of a script is seen through the
 * done callback, which counts into m_done.
 */
#include "game/minigames/butterflies/Butterfly.h"

#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/Common.h"
#include "game/core/P006Template.h"
#include "game/core/QJAudioControllerT.h"
#include "game/core/SoundTemplate.h"
#include "platform/base/Ref.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/skeleton/Slot.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr float kDt = engine::TestEngine::kFrameDt;

// Type 0 applies the two speeds once as whole steps, type 1 applies them per second for the
// duration. The repeat count says how often the row jumps to row `next` before the script goes on.
// The counter at 0 and the index at -1 stand for a row not yet flown.
P006Template makeRow(int actionType, float duration, float linear, float angular, int repeat = 0, int next = 0)
{
    P006Template row;
    row.ActionType = actionType;
    row.Duration = duration;
    row.LinearVelocity = linear;
    row.AngularVelocity = angular;
    row.RepeatCount = repeat;
    row.nIndex = next;
    row.curCount = 0;
    row.curIndex = -1;
    return row;
}

// The list points into `rows`, so that vector must outlive the butterflies and must not grow while
// they fly. Butterflies change the rows through these pointers.
std::vector<P006Template*> pointers(std::vector<P006Template>& rows)
{
    std::vector<P006Template*> list;
    for (P006Template& row : rows)
        list.push_back(&row);
    return list;
}

class ButterflyTest : public ::testing::Test
{
protected:
    ButterflyTest()
    {
        // The sound controller and VKUtils are shared by the whole process, so they are reset on
        // both sides of a test to keep one from leaking into the next.
        VKUtils::resetForTests();
        Common::sound.reset();
        m_scene = engine::Scene::create();
        m_engine.runScene(m_scene);
    }
    ~ButterflyTest() override
    {
        Common::sound.reset();
        VKUtils::resetForTests();
    }

    // A butterfly whose script the test drives frame by frame, outside the scheduler.
    Butterfly* make(std::vector<P006Template>& rows, int dir = 0, float startTime = 0.0f,
                    const std::vector<std::string>& files = {})
    {
        // It is not added to the scene, so update() is called by the test alone unless the test
        // adds it.
        Butterfly* b = Butterfly::create(pointers(rows), 1, 1, false, dir, files, startTime);
        if (b)
        {
            b->setActionDoneCallback([this](Butterfly*) { ++m_done; });
            // The guard holds the butterfly until the test ends, since no parent does.
            m_held.push_back(std::make_unique<engine::RefGuard>(b));
        }
        return b;
    }
    // Frames until the script ends (or limit).
    int flyUntilDone(Butterfly* b, int limit, float dt = kDt)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            b->update(dt);
            if (m_done > 0)
                return frame;
        }
        return -1;
    }

    engine::TestEngine m_engine;
    engine::Scene* m_scene = nullptr;
    // Declared after the engine, so the guards let go of their butterflies while the engine still
    // exists.
    std::vector<std::unique_ptr<engine::RefGuard>> m_held;
    int m_done = 0;
};

TEST_F(ButterflyTest, EmptyScriptGivesNoButterfly)
{
    EXPECT_EQ(Butterfly::create({}, 1, 1, false, 0, {}, 0.0f), nullptr);
}

TEST_F(ButterflyTest, RowsTurnAndMoveByTheirSpeeds)
{
    // `moved` is the final position, as a butterfly starts at the origin; `turned` is relative to
    // the starting rotation, which depends on Dir.
    struct Case
    {
        const char* label;
        P006Template row;
        int dir;
        int framesToEnd;
        engine::Vec2 moved;
        float turned;
    };
    // A timed row at 60 points per second for 1 s covers one point in each of 60 frames. A timed
    // row without duration ends in its first frame and neither moves nor turns.
    const Case cases[] = {
        // Per-frame rows apply their speeds once, whatever their duration.
        {"per-frame row", makeRow(0, 5.0f, 7.0f, 0.0f), 0, 1, engine::Vec2(7.0f, 0.0f), 0.0f},
        {"per-frame turn", makeRow(0, 5.0f, 0.0f, 3.0f), 0, 1, engine::Vec2(), 3.0f},
        // Dir 0 starts at rotation 180, heading towards +x; any other Dir at rotation 0, towards -x.
        {"timed row towards +x", makeRow(1, 1.0f, 60.0f, 0.0f), 0, 60, engine::Vec2(60.0f, 0.0f), 0.0f},
        {"timed row towards -x", makeRow(1, 1.0f, 60.0f, 0.0f), 1, 60, engine::Vec2(-60.0f, 0.0f), 0.0f},
        {"timed turn", makeRow(1, 1.0f, 0.0f, 30.0f), 0, 60, engine::Vec2(), 30.0f},
        {"zero duration", makeRow(1, 0.0f, 60.0f, 30.0f), 0, 1, engine::Vec2(), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_done = 0;
        std::vector<P006Template> rows = {c.row};
        Butterfly* b = make(rows, c.dir);
        ASSERT_NE(b, nullptr);
        const float rotation = b->getRotation();
        const int frames = flyUntilDone(b, 200);
        // Float time may reach the duration one frame late.
        EXPECT_GE(frames, c.framesToEnd);
        EXPECT_LE(frames, c.framesToEnd + 1);
        EXPECT_NEAR(b->getPosition().x, c.moved.x, 1e-3f);
        EXPECT_NEAR(b->getPosition().y, c.moved.y, 1e-3f);
        EXPECT_NEAR(b->getRotation() - rotation, c.turned, 1e-3f);
        EXPECT_EQ(m_done, 1);
    }
}

TEST_F(ButterflyTest, TimedRowNeverFliesPastItsDuration)
{
    // The second row stands still for 10 s. It keeps the script running, so the index and the row
    // time can be read after the change of rows.
    std::vector<P006Template> rows = {makeRow(1, 0.25f, 100.0f, 0.0f), makeRow(1, 10.0f, 0.0f, 0.0f)};
    Butterfly* b = make(rows);
    ASSERT_NE(b, nullptr);
    // Two 0.2 s frames: the second flies only the remaining 0.05 s; the rest is dropped.
    b->update(0.2f);
    b->update(0.2f);
    // 0.25 s at 100 points per second gives 25 points; flying both frames in full would give 40.
    EXPECT_NEAR(b->getPosition().x, 25.0f, 1e-3f);
    EXPECT_EQ(b->getIndex(), 1);
    EXPECT_FLOAT_EQ(b->getRowTime(), 0.0f);
}

TEST_F(ButterflyTest, RepeatCountersLiveInTheSharedRows)
{
    // Each row turns by a distinct amount, so the total turn tells which rows were flown how often.
    std::vector<P006Template> rows = {makeRow(0, 0, 0, 0.0f, 0, 0), makeRow(0, 0, 0, 1.0f, 2, 1),
                                      makeRow(0, 0, 0, 0.0f, 0, 2)};
    Butterfly* first = make(rows);
    ASSERT_NE(first, nullptr);
    const float start = first->getRotation();
    EXPECT_GT(flyUntilDone(first, 50), 0);
    // The middle row is flown once and repeated twice: three turns of 1 degree. The other rows do
    // not turn.
    EXPECT_FLOAT_EQ(first->getRotation() - start, 3.0f);

    // The repeating row is not first, so its counter is not reset: a later butterfly flies it once.
    m_done = 0;
    Butterfly* second = make(rows);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(flyUntilDone(second, 50), 0);
    // Both butterflies use Dir 0, so the first one's starting rotation serves for the second as
    // well.
    EXPECT_FLOAT_EQ(second->getRotation() - start, 1.0f);
}

TEST_F(ButterflyTest, RepeatPatterns)
{
    struct Case
    {
        const char* label;
        std::vector<P006Template> rows;
        bool ends;
        float turned;
    };
    // The block case turns (1 + 10) x 2 = 22 degrees. The endless ones are cut off at 300 frames
    // of 1 degree each.
    std::vector<Case> cases = {
        // The first row repeats itself twice more.
        {"self repeat", {makeRow(0, 0, 0, 1.0f, 2, 0), makeRow(0, 0, 0, 0.0f, 0, 1)}, true, 3.0f},
        // Rows 0 and 1 flown twice: the last row jumps back to the block's first.
        {"block repeat", {makeRow(0, 0, 0, 1.0f, 0, 0), makeRow(0, 0, 0, 10.0f, 1, 0), makeRow(0, 0, 0, 0.0f, 0, 2)},
         true, 22.0f},
        {"repeat for ever", {makeRow(0, 0, 0, 1.0f, -1, 0), makeRow(0, 0, 0, 0.0f, 0, 1)}, false, 300.0f},
        // A counter below -1 starts its row over every frame.
        {"counter below -1", {makeRow(0, 0, 0, 1.0f, -2, 0), makeRow(0, 0, 0, 0.0f, 0, 1)}, false, 300.0f},
    };
    // Taken by non-const reference because the butterfly writes its repeat counters into the rows.
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_done = 0;
        Butterfly* b = make(c.rows);
        ASSERT_NE(b, nullptr);
        const float start = b->getRotation();
        const int frames = flyUntilDone(b, 300);
        // An endless script reaches the limit, so `frames` is -1 there.
        EXPECT_EQ(frames > 0, c.ends);
        EXPECT_FLOAT_EQ(b->getRotation() - start, c.turned);
    }
}

TEST_F(ButterflyTest, JumpOutsideTheTrackEndsTheScriptWithOneLogLine)
{
    // The track has two rows, so 5 lies past its end and -3 before its start. The repeat count of
    // 1 is what makes the first row try the jump.
    for (int target : {5, -3})
    {
        SCOPED_TRACE(target);
        m_done = 0;
        m_engine.clearLog();
        std::vector<P006Template> rows = {makeRow(0, 0, 0, 1.0f, 1, target), makeRow(0, 0, 0, 0.0f, 0, 1)};
        Butterfly* b = make(rows);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(flyUntilDone(b, 10), 1);
        EXPECT_EQ(m_engine.countLogLines("jump outside the track"), 1);
        EXPECT_EQ(m_done, 1);
    }
}

TEST_F(ButterflyTest, ScriptEndRemovedByItsCallbackRunsOnceAndNoMore)
{
    std::vector<P006Template> rows = {makeRow(1, 0.5f, 10.0f, 0.0f)};
    // Created directly and not through make(), whose guard would keep the butterfly alive and the
    // weak pointer set.
    Butterfly* b = Butterfly::create(pointers(rows), 1, 1, false, 0, {}, 0.0f);
    ASSERT_NE(b, nullptr);
    engine::WeakPtr<Butterfly> weak(b);
    int calls = 0;
    b->setActionDoneCallback([&calls](Butterfly* done) {
        ++calls;
        done->removeFromParent();
    });
    m_scene->addChild(b);
    // The script ends halfway, at 0.5 s; the other half shows that the callback does not run
    // again.
    m_engine.stepSeconds(1.0f);
    EXPECT_EQ(calls, 1);
    m_engine.step(2);
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(ButterflyTest, FlyingAwayMovesTenPointsAFrameAndLeavesPastTheMargin)
{
    // The same 10 points are expected at both frame lengths, because flying away moves per frame
    // and not per second.
    const float height = engine::Director::getInstance()->getWinSize().height;
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f})
    {
        SCOPED_TRACE(dt);
        std::vector<P006Template> rows = {makeRow(1, 100.0f, 0.0f, 0.0f)};
        Butterfly* b = Butterfly::create(pointers(rows), 1, 1, false, 0, {}, 0.0f);
        ASSERT_NE(b, nullptr);
        engine::WeakPtr<Butterfly> weak(b);
        // At rotation 90 the heading is straight up, so only y may change.
        b->setRotation(90.0f);
        b->setMoveType(Butterfly::MoveTypeFlyAway);
        // 20 points below the limit of height + 300, so that only a few frames are needed to cross
        // it.
        b->setPosition(engine::Vec2(400.0f, height + 280.0f));
        m_scene->addChild(b);
        // The update is scheduled once the butterfly has entered; it runs from the next frame on.
        m_engine.step(1, dt);
        const float y0 = b->getPosition().y;
        m_engine.step(1, dt);
        ASSERT_NE(weak.get(), nullptr);
        EXPECT_NEAR(b->getPosition().x, 400.0f, 1e-3f);
        EXPECT_NEAR(b->getPosition().y, y0 + 10.0f, 1e-3f);
        // Still inside at exactly height + 300, gone at the first frame beyond it.
        while (weak.get() && weak.get()->getPosition().y <= height + 300.0f)
            m_engine.step(1, dt);
        EXPECT_EQ(weak.get(), nullptr);
        EXPECT_TRUE(m_scene->getChildren().empty());
    }
}

TEST_F(ButterflyTest, DirectionSetsTheStartingPose)
{
    // The row neither moves nor turns, and update() is not called, so what is read is the pose
    // from create().
    std::vector<P006Template> rows = {makeRow(1, 1.0f, 0.0f, 0.0f)};
    Butterfly* towardsPlusX = make(rows, 0);
    Butterfly* towardsMinusX = make(rows, 1);
    ASSERT_NE(towardsPlusX, nullptr);
    ASSERT_NE(towardsMinusX, nullptr);
    // Mirrored vertically so that it is drawn upright while turned round.
    EXPECT_FLOAT_EQ(towardsPlusX->getRotation(), 180.0f);
    EXPECT_FLOAT_EQ(towardsPlusX->getScaleY(), -1.0f);
    // getDir() gives the sign of the heading along x, not the Dir passed to create(): 0 becomes 1,
    // and 1 becomes -1.
    EXPECT_EQ(towardsPlusX->getDir(), 1);
    EXPECT_FLOAT_EQ(towardsMinusX->getRotation(), 0.0f);
    EXPECT_FLOAT_EQ(towardsMinusX->getScaleY(), 1.0f);
    EXPECT_EQ(towardsMinusX->getDir(), -1);
}

TEST_F(ButterflyTest, SlotNameIsTheLastPieceWithoutPng)
{
    // The slot is what follows the last underscore, with ".png" cut off. A name without an
    // underscore is taken whole, and an empty name stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"cloth002_head.png", "head"},
        {"cloth1_4_chibangy.png", "chibangy"},
        {"plain.png", "plain"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& [file, slot] : cases)
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(Butterfly::getSlotName(file), slot);
    }
}

TEST_F(ButterflyTest, PartPicturesGoOnlyIntoExistingSlotsAndTheBeatStartsWhereAsked)
{
    std::vector<P006Template> rows = {makeRow(1, 1.0f, 0.0f, 0.0f)};
    // Two files match slots of the skeleton and the third has none. No file is given for body01,
    // so that slot shows what an untouched one looks like.
    Butterfly* b = make(rows, 0, 0.3f, {"cloth002_head.png", "cloth1_2_chibangy.png", "cloth002_nothing.png"});
    ASSERT_NE(b, nullptr);
    VKSkeletonAnimation* skeleton = b->getSkeleton();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_NEAR(b->getCurrent(0), 0.3f, 1e-5f);
    for (const char* slotName : {"head", "chibangy", "body01"})
    {
        SCOPED_TRACE(slotName);
        engine::Slot* slot = skeleton->findSlot(slotName);
        ASSERT_NE(slot, nullptr);
        // A slot counts as replaced when it no longer holds the attachment the skeleton itself
        // keeps under its default name.
        const bool replaced = slot->getAttachment() != skeleton->getAttachment(slotName, slot->getData().attachmentName);
        EXPECT_EQ(replaced, std::string(slotName) != "body01");
    }
    // The file without a slot is passed over without a log line.
    EXPECT_EQ(m_engine.countLogLines("nothing"), 0);
}

TEST_F(ButterflyTest, HintCircleIsMadeOncePulsesAndStaysAfterStopping)
{
    std::vector<P006Template> rows = {makeRow(1, 100.0f, 0.0f, 0.0f)};
    Butterfly* b = make(rows);
    ASSERT_NE(b, nullptr);
    m_scene->addChild(b);
    EXPECT_FALSE(b->isHint());
    b->playHintAni();
    VKSprite* circle = b->getHintCircle();
    ASSERT_NE(circle, nullptr);
    // The second call must reuse the circle; counting the sprite children below catches an extra
    // one that getHintCircle() would not reveal.
    b->playHintAni();
    EXPECT_EQ(b->getHintCircle(), circle);
    int circles = 0;
    for (engine::Node* child : b->getChildren())
        circles += dynamic_cast<VKSprite*>(child) != nullptr;
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(circle->getLocalZOrder(), Butterfly::kHintCircleZOrder);

    m_engine.stepSeconds(0.15f);
    EXPECT_TRUE(circle->isVisible());
    EXPECT_EQ(circle->getOpacity(), 255);
    // The first pulse starts from the picture's own scale.
    m_engine.stepSeconds(0.6f);
    // Both start outside the pulse's range, so the first frame sampled replaces them. The 120
    // frames are 2 s, and the scale should swing between 0.4 and 0.5.
    float smallest = 10.0f;
    float largest = 0.0f;
    for (int frame = 0; frame < 120; ++frame)
    {
        m_engine.step();
        smallest = std::min(smallest, circle->getScale());
        largest = std::max(largest, circle->getScale());
    }
    EXPECT_NEAR(largest, 0.5f, 0.02f);
    EXPECT_NEAR(smallest, 0.4f, 0.02f);

    b->stopHintAni();
    m_engine.stepSeconds(1.0f);
    EXPECT_FALSE(circle->isVisible());
    // Stopping hides the circle but isHint() stays true: it tells that a hint was given, not that
    // one is showing.
    EXPECT_TRUE(b->isHint());
}

TEST_F(ButterflyTest, ErrorMarkIsRetainedAndFollowsTheButterfly)
{
    // 60 points per second is one point a frame, which is why the mark may trail by up to 1.01
    // points below.
    std::vector<P006Template> rows = {makeRow(1, 100.0f, 60.0f, 0.0f)};
    Butterfly* b = make(rows);
    ASSERT_NE(b, nullptr);
    m_scene->addChild(b);
    engine::Node* mark = engine::Node::create();
    m_scene->addChild(mark);
    b->setErrorNode(mark);
    EXPECT_TRUE(b->isPlayError());
    // The mark leaving its parent must not leave the butterfly with a dangling pointer.
    mark->removeFromParent();
    m_engine.stepSeconds(0.5f);
    // Placed before the frame's move: one frame behind.
    EXPECT_NEAR(mark->getPosition().x, b->getPosition().x, 1.01f);
    EXPECT_NEAR(mark->getPosition().y, b->getPosition().y, 1e-3f);
    // Null lets go of the mark, and isPlayError() is true just while one is set.
    b->setErrorNode(nullptr);
    EXPECT_FALSE(b->isPlayError());
}

} // namespace
