/*
 * Builds fixture 1.x layouts and checks the nodes made from them, the animations read from them
 * and how those animations move the nodes. The fixture loads one panel layout into a running scene
 * for all tests, and some tests load a further layout of their own. Unlike a 2.x play, a 1.x play
 * hands back no timeline, so tests follow it by animation name and by node position while stepping
 * the engine. An animation step first starts and then moves, so positions lag the step count by
 * one frame.
 */
#include "framework/layout/VKLayerJson1x.h"

#include "framework/nodes/VKButton.h"
#include "framework/layout/VKJsonAnimation.h"
#include "framework/scroll/VKScrollLayer.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "framework/nodes/VKSprite.h"
#include "platform/files/FileUtils.h"
#include "platform/actions/ActionEase.h"
#include "platform/nodes/Label.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace engine;

namespace
{

class VKLayerJson1xTest : public ::testing::Test
{
protected:
    // A failed load leaves m_layer null instead of stopping here; tests that use it assert on it
    // first, because a constructor can't hold a fatal assertion.
    VKLayerJson1xTest()
    {
        FileUtils::getInstance().setSearchPaths({std::string(VELLI_TEST_DATA) + "/framework/data/", ""});
        m_scene = Scene::create();
        m_engine.runScene(m_scene);
        m_layer = VKLayerJson1x::create("layout/panel1x.json");
        if (m_layer)
            m_scene->addChild(m_layer);
    }
    // Skeleton data and textures sit in process-wide caches, so they are dropped here to keep
    // tests independent. The engine member is still alive while this body runs.
    ~VKLayerJson1xTest() override
    {
        VKSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
        TextureCache::getInstance()->removeAllTextures();
    }

    TestEngine m_engine;
    Scene* m_scene = nullptr;
    VKLayerJson1x* m_layer = nullptr;
};

} // namespace

TEST_F(VKLayerJson1xTest, ChildrenAreShiftedByTheParentAnchor)
{
    ASSERT_NE(m_layer, nullptr);
    struct Case
    {
        const char* name;
        Vec2 expected;
    };
    const Case cases[] = {{"child", Vec2(110.0f, 70.0f)}, {"child0", Vec2(10.0f, 20.0f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VKSprite* child = m_layer->getSubSprite(c.name);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->getPosition(), c.expected);
        // The saved position has to include the anchor shift as well, or returning a node to it
        // would move the node.
        EXPECT_EQ(child->getSavedPosition(), c.expected);
    }
}

TEST_F(VKLayerJson1xTest, WidgetsAndTheirOptions)
{
    ASSERT_NE(m_layer, nullptr);
    EXPECT_FALSE(m_layer->isUsingSpriteSheets()) << "3 sheets against 2 pictures load none";
    EXPECT_NE(m_layer->getSubSprite("child"), nullptr);
    // An unknown name gives null rather than an empty node, so callers can test for it.
    EXPECT_EQ(m_layer->getSubNode("unknown"), nullptr);

    VKButton* button = m_layer->getSubButton("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalFileName(), "framework/a.png");
    EXPECT_EQ(button->getLocalZOrder(), 5);
    EXPECT_EQ(button->getTag(), 12);

    // The item's classname made a button; the options' own classname is skipped.
    EXPECT_NE(m_layer->getSubButton("mixed"), nullptr);

    Label* label = m_layer->getSubLabel("label");
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 0.0f);
    EXPECT_NE(label->getContentSize().width, 100.0f) << "areaWidth without areaHeight keeps the automatic size";

    EXPECT_NE(m_layer->getSubSkeleton("spine"), nullptr);
    // A skeleton entry that can't be built is left out on its own; the rest of the layout still
    // loads.
    EXPECT_EQ(m_layer->getSubNode("noAtlas"), nullptr);
    EXPECT_EQ(m_layer->getSubNode("notJson"), nullptr);
    EXPECT_NE(m_layer->getSubLabel("bm"), nullptr);
    VKScrollLayer* scroll = m_layer->getSubScrollLayer("scroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getContentSize(), Size(100.0f, 100.0f));
}

TEST_F(VKLayerJson1xTest, AnimationsAreReadIntoTimedSteps)
{
    ASSERT_NE(m_layer, nullptr);
    struct Case
    {
        const char* name;
        float duration;
        bool loop;
        int nodes;
    };
    // "ghost" and "missing" both come out as no time, no loop and no nodes, so the getters don't
    // tell an animation without usable nodes from an unknown name.
    const Case cases[] = {
        {"move", 2.5f, false, 1},
        {"spin", 1.0f, true, 1},
        {"ghost", 0.0f, false, 0},
        {"backwards", 1.0f, false, 1},
        {"missing", 0.0f, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(m_layer->getAnimationDuration(c.name), c.duration);
        EXPECT_EQ(m_layer->isAnimationLoop(c.name), c.loop);
        const VKJsonAnimation* animation = m_layer->getJsonAnimation(c.name);
        // A null animation counts as 0 nodes, so a name without an animation can share the table.
        EXPECT_EQ(animation ? animation->getNodeCount() : 0, c.nodes);
    }
    EXPECT_FLOAT_EQ(m_layer->getAnimationDuration(nullptr), 0.0f);
    // The line is logged once in total, although "backwards" has been queried several times by
    // now: the frames are read when the layout loads, not on each query.
    EXPECT_EQ(m_engine.countLogLines("frame before the previous one"), 1);
}

TEST_F(VKLayerJson1xTest, PlayMovesThroughTheFramesAndEnds)
{
    ASSERT_NE(m_layer, nullptr);
    VKSprite* child = m_layer->getSubSprite("child");
    ASSERT_NE(child, nullptr);
    // The third argument is the opposite of the animation's own loop flag, here and for "spin"
    // below. The flag from the layout decides: "move" ends and "spin" repeats.
    EXPECT_EQ(m_layer->playAnimation("move", false, true, nullptr, nullptr), nullptr);
    EXPECT_TRUE(m_layer->isAnimationPlaying("move"));
    // tweenType 23 is back out: past the target half way; 28 is linear.
    m_engine.step(30);
    EXPECT_GT(child->getPositionX(), 110.0f);
    // 60 steps make 1 s, the end of the first move. The tolerance of 0.5 covers the one-frame lag.
    m_engine.step(30);
    EXPECT_NEAR(child->getPositionX(), 110.0f, 0.5f) << "frames are placed from the parent's anchor";
    // 105 steps are 1.75 s, half way through the linear move from 110 at 1 s to 120 at 2.5 s,
    // which gives 115.
    m_engine.step(45);
    EXPECT_NEAR(child->getPositionX(), 115.0f, 0.5f);
    // One more second passes the 2.5 s end, so the position is exact and the animation no longer
    // counts as playing.
    m_engine.stepSeconds(1.0f);
    EXPECT_NEAR(child->getPositionX(), 120.0f, 0.01f);
    EXPECT_FALSE(m_layer->isAnimationPlaying("move"));

    m_layer->playAnimation("spin", false, false, nullptr, nullptr);
    // Five seconds are several passes of this 1 s animation.
    m_engine.stepSeconds(5.0f);
    EXPECT_TRUE(m_layer->isAnimationPlaying("spin")) << "a looping animation repeats";
    m_layer->stopAllAnimation();
    m_engine.step();
    EXPECT_FALSE(m_layer->isAnimationPlaying("spin"));

    // Unknown names and replays at once are harmless.
    m_layer->playAnimation("missing", true, false, nullptr, nullptr);
    m_layer->playAnimation("move", false, false, nullptr, nullptr);
    // The second play comes before any step, so it meets an animation that was only just started.
    m_layer->playAnimation("move", false, false, nullptr, nullptr);
    m_engine.step(2);
    EXPECT_TRUE(m_layer->isAnimationPlaying("move"));
    m_layer->stopAnimation("move");
    m_engine.step();
    EXPECT_FALSE(m_layer->isAnimationPlaying("move"));
}

// When the sheets are used, a picture is looked up as a frame inside a sheet, and the sprite's
// file name is then the bare frame name such as "red.png".
TEST_F(VKLayerJson1xTest, MatchedSheetsMakePicturesSheetFrames)
{
    VKLayerJson1x* layer = VKLayerJson1x::create("layout/sheet1x.json");
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isUsingSpriteSheets());
    const char* names[] = {"red", "green"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        VKSprite* sprite = layer->getSubSprite(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->isFrameMode());
        EXPECT_EQ(sprite->getSpriteFileName(), std::string(name) + ".png");
    }
    // The fixture's destructor doesn't clear sprite frames, so the test that loads sheets removes
    // them itself.
    SpriteFrameCache::getInstance()->removeSpriteFrames();
}

TEST_F(VKLayerJson1xTest, EveryTweenTypeNumberGivesItsEasing)
{
    VKLayerJson1x* layer = VKLayerJson1x::create("layout/tween1x.json");
    ASSERT_NE(layer, nullptr);
    m_scene->addChild(layer);
    Node* img = layer->getSubNode("img");
    ASSERT_NE(img, nullptr);
    // Frame i carries tweenType i - 1 and moves x from 1000 i to 1000 (i + 1) in 0.2 s (12 frames).
    const TweenType expected[] = {
        TweenType::Linear, // -1
        TweenType::Linear, // 0
        TweenType::SineIn, TweenType::SineOut, TweenType::SineInOut, TweenType::QuadIn, TweenType::QuadOut,
        TweenType::QuadInOut, TweenType::CubicIn, TweenType::CubicOut, TweenType::CubicInOut, TweenType::QuartIn,
        TweenType::QuartOut, TweenType::QuartInOut, TweenType::QuintIn, TweenType::QuintOut, TweenType::QuintInOut,
        TweenType::ExpoIn, TweenType::ExpoOut, TweenType::ExpoInOut, TweenType::CircIn, TweenType::CircOut,
        TweenType::CircInOut, TweenType::ElasticIn, // 22
        TweenType::BackOut,                         // 23
        TweenType::BackInOut,                       // 24
        TweenType::BounceIn,                        // 25
        TweenType::BounceOut,                       // 26
        TweenType::BounceInOut,                     // 27
        TweenType::Linear,                          // 28
        TweenType::Linear,                          // 29
        TweenType::Linear,                          // 30
    };
    // One play runs through all the frames in order; each round of the loop below looks at a
    // single frame of it.
    layer->playAnimation("ease", true, false, nullptr, nullptr);
    int framesPlayed = 0;
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE("tweenType " + std::to_string(static_cast<int>(i) - 1));
        // A quarter into the frame's move (the first step of a run only starts it), where no two of these
        // curves meet.
        const int target = 12 * static_cast<int>(i) + 4;
        // Steps only the difference, since the animation is never restarted. For i = 0 that is 4
        // steps, one to start and 3 of 12 frames, or 0.25 of the move; each later round adds 12.
        m_engine.step(target - framesPlayed);
        framesPlayed = target;
        const float start = 1000.0f * static_cast<float>(i);
        // The tolerance of 1 on a move of 1000 is a thousandth of the curve, tight enough to tell
        // the easings apart. For i = 3 the move starts at x 3000 and follows SineOut.
        EXPECT_NEAR(img->getPositionX(), start + 1000.0f * tweenTo(expected[i], 0.25f), 1.0f);
    }
}

TEST_F(VKLayerJson1xTest, FrameIdsFarApartDoNotOverflow)
{
    // The panel loaded by the fixture has already logged one such line, so the log is cleared to
    // count only this layout's.
    m_engine.clearLog();
    VKLayerJson1x* layer = VKLayerJson1x::create("layout/layout1x_frameid_overflow.json");
    ASSERT_NE(layer, nullptr);
    m_scene->addChild(layer);
    // 2147483647 is the largest 32-bit int, so the distance between frame ids has to be worked out
    // without wrapping to a negative duration.
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("move"), 2147483647.0f * 0.1f);
    EXPECT_EQ(m_engine.countLogLines("VKLayerJson1x frame before the previous one"), 2);
    layer->playAnimation("move", true, false, nullptr, nullptr);
    // The first step starts the animation and the second moves it. With a duration this long it
    // must still be playing; a wrapped one could have ended at once.
    m_engine.step(2);
    EXPECT_TRUE(layer->isAnimationPlaying("move"));
}
