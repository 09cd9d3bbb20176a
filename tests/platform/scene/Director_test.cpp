/*
 * Checks how the director maps a frame in pixels onto a design resolution, how view pixels turn
 * into world points, and what stopping the animation does to frame time. Every test builds a
 * TestEngine and then reaches the director through its singleton, so the engine has to exist
 * before the director is used. The first test is a table of frames and policies, and the others
 * drive one engine directly.
 */
#include "platform/scene/Director.h"

#include "platform/scheduler/Scheduler.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Director, DesignResolutionForCommonFrames)
{
    struct Case
    {
        const char* label;
        Size frame;
        ResolutionPolicy policy;
        Size win;
        Size visible;
        Vec2 origin;
        Rect viewport;
    };
    const Size design(Director::kDesignWidth, Director::kDesignHeight);
    // NoBorder takes the larger of the two frame to design ratios, so one axis overflows the
    // frame. For 1920x1080, 1920/1363 = 1.4087 beats 1080/768 = 1.4063: the viewport is 1081.849
    // high, 1.849 too much, and half of that lies below zero. FixedHeight keeps 768 and derives
    // the width instead, 3072 / (1536/768) = 1536.
    const Case cases[] = {
        {"16:9 no border", Size(1920, 1080), ResolutionPolicy::NoBorder, design,
         Size(1363.0f, 766.6875f), Vec2(0.0f, 0.6563f), Rect(0.0f, -0.9244f, 1920.0f, 1081.849f)},
        {"4:3 no border", Size(1024, 768), ResolutionPolicy::NoBorder, design, Size(1024.0f, 768.0f),
         Vec2(169.5f, 0.0f), Rect(-169.5f, 0.0f, 1363.0f, 768.0f)},
        {"2:1 fixed height", Size(1536, 768), ResolutionPolicy::FixedHeight, Size(1536.0f, 768.0f),
         Size(1536.0f, 768.0f), Vec2(0.0f, 0.0f), Rect(0.0f, 0.0f, 1536.0f, 768.0f)},
        {"2:1 fixed height, twice the pixels", Size(3072, 1536), ResolutionPolicy::FixedHeight,
         Size(1536.0f, 768.0f), Size(1536.0f, 768.0f), Vec2(0.0f, 0.0f), Rect(0.0f, 0.0f, 3072.0f, 1536.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestEngine engine(c.frame);
        Director* director = Director::getInstance();
        EXPECT_EQ(director->getWinSize(), c.frame) << "before a design resolution the window is the frame";
        director->setDesignResolutionSize(design, c.policy);
        EXPECT_NEAR(director->getWinSize().width, c.win.width, 1e-2f);
        EXPECT_NEAR(director->getWinSize().height, c.win.height, 1e-2f);
        EXPECT_NEAR(director->getVisibleSize().width, c.visible.width, 1e-2f);
        EXPECT_NEAR(director->getVisibleSize().height, c.visible.height, 1e-2f);
        EXPECT_NEAR(director->getVisibleOrigin().x, c.origin.x, 1e-2f);
        EXPECT_NEAR(director->getVisibleOrigin().y, c.origin.y, 1e-2f);
        const Rect vp = director->getViewportRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 1e-1f);
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-1f);
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, 1e-1f);
    }
}

TEST(Director, ViewPixelsMapToWorldWithYUp)
{
    // The frame is exactly twice the design size, so NoBorder cuts nothing off and the corners of
    // the view meet the corners of the world.
    TestEngine engine(Size(2726, 1536));
    Director::getInstance()->setDesignResolutionSize(Size(Director::kDesignWidth, Director::kDesignHeight),
                                                     ResolutionPolicy::NoBorder);
    const Vec2 topLeft = Director::getInstance()->convertViewToWorld(Vec2(0, 0));
    const Vec2 bottomRight = Director::getInstance()->convertViewToWorld(Vec2(2726, 1536));
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, Director::kDesignHeight, 1e-3f);
    EXPECT_NEAR(bottomRight.x, Director::kDesignWidth, 1e-3f);
    EXPECT_NEAR(bottomRight.y, 0.0f, 1e-3f);
}

TEST(Director, StoppedAnimationNeitherTicksNorDrawsAndRestartsWithZeroDelta)
{
    TestEngine engine;
    Director* director = Director::getInstance();
    // Starts at a value no frame can deliver, so a first dt of 0 is told apart from a callback
    // that never ran.
    float lastDt = -1.0f;
    int ticks = 0;
    int target = 0;
    director->getScheduler()->scheduleUpdate(
        [&](float dt) {
            lastDt = dt;
            ++ticks;
        },
        &target, 0, false);
    engine.step();
    EXPECT_EQ(lastDt, 0.0f) << "the first frame has dt 0";
    engine.step();
    EXPECT_FLOAT_EQ(lastDt, TestEngine::kFrameDt);
    director->stopAnimation();
    engine.step(3);
    EXPECT_EQ(ticks, 2);
    // The three stopped frames must not be made up for: the next tick gets 0, not the time that
    // passed meanwhile.
    director->startAnimation();
    engine.step();
    EXPECT_EQ(lastDt, 0.0f);
}
