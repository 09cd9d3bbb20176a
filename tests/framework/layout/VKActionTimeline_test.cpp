/*
 * Loads fixture 2.x layouts into a running scene, plays their timelines step by step and compares
 * node properties, keyframes, callbacks and running actions with expected values. A play call on
 * the layer makes a clone of the layout's own timeline and runs it as an action on the layer, or
 * on a target node when one is given. Tests reach that clone through the returned pointer, the
 * callback or a lookup by the shared action tag. Time moves only when the test engine is stepped,
 * so step counts stand for timeline frames.
 */
#include "framework/layout/VKActionTimeline.h"

#include "framework/layout/VKLayerJson2x.h"
#include "framework/nodes/VKSprite.h"
#include "platform/files/FileUtils.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"
#include "platform/timeline/EventFrame.h"
#include "platform/timeline/NodeTimeline.h"
#include "platform/timeline/PositionFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{

class VKActionTimelineTest : public ::testing::Test
{
protected:
    // The search paths are set before a test can load a layout, because the fixture names are
    // relative to the data folder. The scene is already running when layers are added, so their
    // actions advance with the engine's steps.
    VKActionTimelineTest()
    {
        FileUtils::getInstance().setSearchPaths({std::string(VELLI_TEST_DATA) + "/framework/data/", ""});
        m_scene = Scene::create();
        m_engine.runScene(m_scene);
    }
    // The texture cache is shared by the whole process, so it is emptied here to keep one test's
    // pictures out of the next. The body runs before the members are destroyed, so the engine
    // still exists at this point.
    ~VKActionTimelineTest() override { TextureCache::getInstance()->removeAllTextures(); }

    // Returns null if the layout could not be created, and adds nothing to the scene in that case.
    // Callers assert on the result before using it.
    VKLayerJson2x* load(const char* file)
    {
        VKLayerJson2x* layer = VKLayerJson2x::create(file);
        if (layer)
            m_scene->addChild(layer);
        return layer;
    }

    // Declared first so that it is built before the constructor body creates and runs the scene.
    TestEngine m_engine;
    Scene* m_scene = nullptr;
};

// Reduces a timeline to its frame numbers so that trimming can be compared as a plain list. The
// timeline must not be null.
std::vector<int> frameIndexes(const NodeTimeline* timeline)
{
    std::vector<int> result;
    for (const Keyframe* frame : timeline->getFrames())
        result.push_back(frame->getFrameIndex());
    return result;
}

// Returns the first timeline with the tag, or null if there is none, which the trimming tests read
// as "dropped from the clone". In trim2x.json tag 7 drives node X and tag 8 drives node Y.
const NodeTimeline* timelineWithTag(const VKActionTimeline* action, int tag)
{
    for (const NodeTimeline* timeline : action->getTimelines())
    {
        if (timeline->getActionTag() == tag)
            return timeline;
    }
    return nullptr;
}

} // namespace

TEST_F(VKActionTimelineTest, DurationsFollowRangeAndSpeed)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    struct Case
    {
        const char* label;
        const char* name;
        float speed;
        float expected;
    };
    // The whole timeline is 60 frames and lasts 1 s at speed 1, so "show" at 0.5 s is 30 frames.
    // Doubling the speed halves that to 0.25 s, and an unknown name gives 0 instead of falling
    // back to the whole timeline.
    const Case cases[] = {
        {"range at speed 1", "show", 1.0f, 0.5f},
        {"range at speed 2", "show", 2.0f, 0.25f},
        {"null name: whole timeline", nullptr, 1.0f, 1.0f},
        {"empty name: whole timeline", "", 1.0f, 1.0f},
        {"not a range", "nothing", 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The cases share one timeline, so each sets the speed again rather than inheriting the
        // previous one.
        layer->getActionTimeline()->setTimeSpeed(c.speed);
        EXPECT_FLOAT_EQ(layer->getAnimationDuration(c.name), c.expected);
    }
}

// The bad speed is replaced while the layout loads: nothing is played or stepped before the value
// and its single log line are checked.
TEST_F(VKActionTimelineTest, NonPositiveSpeedFallsBackToOneWithALogLine)
{
    VKLayerJson2x* layer = load("layout/kinds2x.json");
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->getActionTimeline()->getTimeSpeed(), 1.0f);
    EXPECT_EQ(m_engine.countLogLines("timeline speed not positive"), 1);
}

TEST_F(VKActionTimelineTest, PlayRunsATaggedCloneAndHandsItToTheCallback)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    VKActionTimeline* seen = nullptr;
    // The callback has already run when the call returns, so it can set up the clone before the
    // first frame is stepped.
    VKActionTimeline* clone = layer->playAnimation("", false, false, nullptr, [&](VKActionTimeline* t) { seen = t; });
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(seen, clone);
    // Playing works on a copy, which leaves the layout's own timeline unchanged for later plays.
    EXPECT_NE(clone, layer->getActionTimeline());
    EXPECT_EQ(clone->getTag(), VKActionTimeline::kActionTag);
    EXPECT_EQ(clone->getStartFrame(), 0);
    EXPECT_EQ(clone->getEndFrame(), 60);
    EXPECT_EQ(layer->getActionByTag(VKActionTimeline::kActionTag), clone);
}

TEST_F(VKActionTimelineTest, NonLoopingPlayCallsBackOnceAndLeaves)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    int calls = 0;
    // The last-frame function is set on the clone inside the callback, since every play makes a
    // new clone.
    layer->playAnimation("show", false, false, nullptr,
        [&](VKActionTimeline* t) { t->setLastFrameCallFunc([&] { ++calls; }); });
    // "show" is 30 frames long: after 29 steps the end has not been reached, and the 30th step
    // fires the call.
    m_engine.step(29);
    EXPECT_EQ(calls, 0);
    m_engine.step(1);
    EXPECT_EQ(calls, 1);
    // Further steps prove that the finished action has left the layer and can't call back again,
    // while X keeps its end position of 10.
    m_engine.step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(layer->getActionByTag(VKActionTimeline::kActionTag), nullptr);
    EXPECT_FLOAT_EQ(layer->getSubNode("X")->getPositionX(), 10.0f);
}

TEST_F(VKActionTimelineTest, LoopingPlayCallsBackEachPassAndStays)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    int calls = 0;
    layer->playAnimation("show", false, true, nullptr,
        [&](VKActionTimeline* t) { t->setLastFrameCallFunc([&] { ++calls; }); });
    // 95 steps are three full passes of 30 frames plus 5 frames of a fourth, hence three calls and
    // an action that is still running.
    m_engine.step(95);
    EXPECT_EQ(calls, 3);
    EXPECT_NE(layer->getActionByTag(VKActionTimeline::kActionTag), nullptr);
}

// Code waiting for the end of an animation still gets its call when the name is unknown. The loop
// flag is true here, yet the call comes once and the action goes away.
TEST_F(VKActionTimelineTest, MissingRangeLogsAndCallsBackOnTheNextStep)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    int calls = 0;
    layer->playAnimation("nothing", false, true, nullptr,
        [&](VKActionTimeline* t) { t->setLastFrameCallFunc([&] { ++calls; }); });
    EXPECT_TRUE(m_engine.hasLogLine("VKLayerJson2x::playAnimation: nothing"));
    m_engine.step(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(layer->getActionByTag(VKActionTimeline::kActionTag), nullptr);
}

TEST_F(VKActionTimelineTest, StopAllStopsEveryCloneOnTheLayerButNotOnATarget)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    Node* target = Node::create();
    m_scene->addChild(target);
    layer->playAnimation("show", false, true, nullptr, nullptr);
    layer->playAnimation("show", false, true, nullptr, nullptr);
    layer->playAnimation("show", false, true, target, nullptr);
    // Clones share one tag but don't replace each other, so two plays on the layer run side by
    // side. The third runs on the target and isn't counted here.
    EXPECT_EQ(layer->getNumberOfRunningActions(), 2);
    layer->stopAllAnimation();
    m_engine.step();
    EXPECT_EQ(layer->getActionByTag(VKActionTimeline::kActionTag), nullptr);
    EXPECT_NE(target->getActionByTag(VKActionTimeline::kActionTag), nullptr);
}

TEST_F(VKActionTimelineTest, TargetedPlayAnimatesTheTargetWhateverItsTag)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    Node* target = Node::create();
    m_scene->addChild(target);
    // The range starts at frame 20, so 20 steps reach frame 40. X's timeline has no part in this
    // range and is dropped, which leaves Y's timeline to move the target although the target is
    // neither X nor Y.
    layer->playAnimationOnly("a", false, false, target, nullptr);
    m_engine.step(20);
    EXPECT_FLOAT_EQ(target->getPositionX(), 25.0f) << "Y's keyframes 15..45 reach 25 at frame 40";
}

// A timeline can be kept although none of its keyframes lie inside the range. Y's keyframes at 15
// and 45 surround the range, so the timeline stays and is merely emptied when its frames are
// trimmed too.
TEST_F(VKActionTimelineTest, TrimmingKeepsTimelinesWithKeyframesInTheRange)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    struct Case
    {
        const char* label;
        bool trimFrames;
        bool expectX;
        std::vector<int> expectedY;
    };
    const Case cases[] = {
        {"only", false, false, {15, 45}},
        {"frames only", true, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKActionTimeline* clone = layer->playAnimationFramesOnly("a", false, false, nullptr, nullptr, c.trimFrames);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(timelineWithTag(clone, 7) != nullptr, c.expectX);
        const NodeTimeline* y = timelineWithTag(clone, 8);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(frameIndexes(y), c.expectedY);
    }
    EXPECT_EQ(layer->getActionTimeline()->getTimelines().size(), 2u) << "the layout's own timeline is untouched";
}

// Keyframe positions act as offsets from where the target stood: y stays at 50 and x grows from
// 100. Both timelines are still in the clone, so this way of playing does not trim.
TEST_F(VKActionTimelineTest, RelativePlayAddsTheTargetPosition)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    Node* target = Node::create();
    target->setPosition(Vec2(100.0f, 50.0f));
    m_scene->addChild(target);
    VKActionTimeline* clone = layer->playAnimationRelative(target, "show", true, false, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getTimelines().size(), 2u);
    m_engine.step(10);
    EXPECT_FLOAT_EQ(target->getPositionY(), 50.0f);
    EXPECT_GT(target->getPositionX(), 100.0f);
}

TEST_F(VKActionTimelineTest, RemovingAnAnimatedNodeMidPlayIsSafe)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    layer->playAnimation("", false, true, nullptr, nullptr);
    // 5 steps and then 60 more go past frame 60, so the loop also restarts once after Y has gone.
    m_engine.step(5);
    layer->removeSubNode("Y", true);
    m_engine.step(60);
    EXPECT_EQ(layer->getSubNode("Y"), nullptr);
    EXPECT_NE(layer->getActionByTag(VKActionTimeline::kActionTag), nullptr);
}

TEST_F(VKActionTimelineTest, StopOthersStopsTheAnimatedNodesActions)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    Node* x = layer->getSubNode("X");
    // With X as the target the clone runs on X itself, not on the layer, so stopping the others
    // has to reach the animated nodes as well. Only the last play is left afterwards.
    layer->playAnimation("show", false, true, x, nullptr);
    layer->playAnimation("show", false, true, nullptr, nullptr);
    layer->playAnimation("show", true, false, nullptr, nullptr);
    m_engine.step();
    EXPECT_EQ(x->getNumberOfRunningActions(), 0);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 1);
}

TEST_F(VKActionTimelineTest, DescendantWalkDoesNotEnterNestedLayouts)
{
    VKLayerJson2x* layer = load("layout/inner_outer2x.json");
    ASSERT_NE(layer, nullptr);
    std::vector<std::string> names;
    // The walk reports neither the starting layer nor anything below the nested layout, which
    // plays its own timeline.
    VKActionTimeline::foreachNodeDescendant(layer, [&](Node* node) { names.push_back(node->getName()); });
    EXPECT_EQ(names, std::vector<std::string>{"nested"});
}

TEST_F(VKActionTimelineTest, InnerActionPlaysTheNestedRangeCutToTheOuterEnd)
{
    VKLayerJson2x* layer = load("layout/inner_outer2x.json");
    ASSERT_NE(layer, nullptr);
    VKLayerJson* nested = layer->getSubLayerJson("nested");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getActionByTag(VKActionTimeline::kActionTag), nullptr) << "showing frame 0 starts nothing";
    // The second round shows that a replay starts the nested range again and leaves one action on
    // the nested layout instead of piling them up.
    for (int replay = 0; replay < 2; ++replay)
    {
        SCOPED_TRACE(replay);
        layer->playAnimation("", false, false, nullptr, nullptr);
        m_engine.step(50);
        auto* inner = dynamic_cast<VKActionTimeline*>(nested->getActionByTag(VKActionTimeline::kActionTag));
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getStartFrame(), 0);
        EXPECT_EQ(inner->getEndFrame(), 10);
        EXPECT_EQ(nested->getNumberOfRunningActions(), 1);
        // Steps on from frame 50 so that the next round replays after this one has moved further.
        m_engine.step(15);
    }
}

// Loading alone applies frame 0 of each keyframe kind: the values are checked before anything is
// played or stepped.
TEST_F(VKActionTimelineTest, KeyframeKindsShowAtFrameZero)
{
    VKLayerJson2x* layer = load("layout/kinds2x.json");
    ASSERT_NE(layer, nullptr);
    VKSprite* sprite = layer->getSubSprite("s");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(sprite->getRotationSkewX(), 15.0f);
    EXPECT_EQ(sprite->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(sprite->getOpacity(), 50);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(sprite->getLocalZOrder(), 42);
    // A second sprite made from the same picture gives the cached texture to compare with, which
    // shows that the texture itself was swapped.
    Sprite* selected = Sprite::create("framework/a_sel.png");
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(sprite->getTexture(), selected->getTexture());

    std::vector<std::string> events;
    layer->playAnimation("", false, false, nullptr, [&](VKActionTimeline* t) {
        t->setFrameEventCallFunc([&](EventFrame* frame) { events.push_back(frame->getEvent()); });
    });
    m_engine.step(5);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 0.0f) << "a keyframe without tween holds";
    // Five more steps reach frame 10, where the held position jumps from 0 to 20, the sprite is
    // hidden and the event fires.
    m_engine.step(5);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 20.0f);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(events, std::vector<std::string>{"boom"});
}

// The edits are applied to an unplayed clone and build on one another, so their order matters. The
// forms without a name change X's and Y's timelines alike.
TEST_F(VKActionTimelineTest, PositionKeyframeEdits)
{
    VKLayerJson2x* layer = load("layout/trim2x.json");
    ASSERT_NE(layer, nullptr);
    VKActionTimeline* clone = layer->getActionTimeline()->clone();
    auto firstPosition = [&](int tag, int index) {
        return static_cast<PositionFrame*>(timelineWithTag(clone, tag)->getFrames()[index])->getPosition();
    };
    // X's second keyframe goes from x 10 to 11.
    clone->setPositionFrameOffset(Vec2(1.0f, 1.0f));
    EXPECT_EQ(firstPosition(7, 1), Vec2(11.0f, 1.0f));
    clone->setLastKeyframePosition(Vec2(5.0f, 5.0f));
    EXPECT_EQ(firstPosition(8, 1), Vec2(5.0f, 5.0f));
    // Index 0 changes only the first keyframes; the second ones keep the (5, 5) set just before.
    clone->setKeyframePosition(0, Vec2(-1.0f, -2.0f));
    EXPECT_EQ(firstPosition(7, 0), Vec2(-1.0f, -2.0f));
    EXPECT_EQ(firstPosition(7, 1), Vec2(5.0f, 5.0f));
    clone->gotoFrame(layer, 99);
    // X is moved after gotoFrame, so (3, 4) is where it stands when its first keyframe is later
    // taken from the node.
    layer->getSubNode("X")->setPosition(Vec2(3.0f, 4.0f));
    // Naming X limits the offset to its timeline: x goes from -1 to 9, while Y's first keyframe
    // stays at -1.
    clone->setPositionFrameOffset("X", Vec2(10.0f, 0.0f));
    EXPECT_EQ(firstPosition(7, 0), Vec2(9.0f, -2.0f));
    EXPECT_EQ(firstPosition(8, 0).x, -1.0f);
    clone->setFirstKeyframePosition();
    EXPECT_EQ(firstPosition(7, 0), Vec2(3.0f, 4.0f));
}

// A timeline is kept if its first keyframe is not after the end and its last is not before the
// start. Touching an edge is enough, so a lone overlap at 40 or at 20 counts.
TEST_F(VKActionTimelineTest, TrimmingAtTheRangeEdges)
{
    VKLayerJson2x* layer = load("layout/trim_edges2x.json");
    ASSERT_NE(layer, nullptr);
    // The range "a" is 20 to 40, both ends inside.
    const struct
    {
        const char* label;
        int tag;
        bool isKept;
        std::vector<int> trimmed;
    } cases[] = {
        {"first keyframe at the end", 1, true, {40}},
        {"first keyframe past the end", 2, false, {}},
        {"last keyframe at the start", 3, true, {20}},
        {"last keyframe before the start", 4, false, {}},
        {"keyframes on both edges and just outside", 5, true, {20, 40}},
    };
    for (const bool trimFrames : {false, true})
    {
        VKActionTimeline* clone = layer->playAnimationFramesOnly("a", false, false, nullptr, nullptr, trimFrames);
        ASSERT_NE(clone, nullptr);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.label) + (trimFrames ? ", trimmed" : ""));
            const NodeTimeline* timeline = timelineWithTag(clone, c.tag);
            ASSERT_EQ(timeline != nullptr, c.isKept);
            if (timeline && trimFrames)
            {
                EXPECT_EQ(frameIndexes(timeline), c.trimmed);
            }
            // Without frame trimming a kept timeline holds every keyframe of the layout's own one,
            // including those outside the range.
            if (timeline && !trimFrames)
            {
                EXPECT_EQ(frameIndexes(timeline), frameIndexes(timelineWithTag(layer->getActionTimeline(), c.tag)));
            }
        }
    }
}
