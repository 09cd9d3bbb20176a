/*
 * Steps the splash scene on a virtual clock and checks when it gives way to the home layer. The
 * home entry registered here leaves its traces in g_home, a build count and a weak pointer to the
 * layer, while the platform side records the action codes sent to it. The fixture renews both
 * before a test runs, and the tests compare the running scene and the recorded codes with them
 * frame by frame.
 */
#include "game/core/Splash.h"

#include "framework/services/VKUtils.h"
#include "game/core/PLoader.h"
#include "platform/base/Ref.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Clock.h"
#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace
{

// The home scene's stand-in under its game number. A build can be made to take time on the virtual clock.
struct StandInHome
{
    int builds = 0;
    double buildSeconds = 0.0;
    // Weak, so the test does not keep the layer alive: it reads null once the last owner has let
    // go.
    engine::WeakPtr<engine::Node> lastLayer;
};

StandInHome g_home;

engine::Node* createStandInHome(void*)
{
    ++g_home.builds;
    // Moving the clock inside the build makes the build itself seem slow. With 4.0 the splash's
    // three seconds are already over when this function returns.
    engine::Clock::advanceVirtual(g_home.buildSeconds);
    engine::Layer* layer = engine::Layer::create();
    g_home.lastLayer = layer;
    return layer;
}

const PLoader g_homeLoader(GameNumberHome, createStandInHome, nullptr);

int countActions(const engine::DesktopPlatformSide& side, int code)
{
    int count = 0;
    for (const auto& action : side.actions())
        count += action.code == code ? 1 : 0;
    return count;
}

} // namespace

class SplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // g_home outlives a single test, so the count and a build time set by an earlier test must
        // be wiped.
        g_home = StandInHome();
        VKUtils::resetForTests();
        engine::PlatformSide::setCurrent(&m_side);
    }

    void TearDown() override
    {
        // m_side dies with the fixture, so the global pointer to it has to go first.
        engine::PlatformSide::setCurrent(nullptr);
        VKUtils::resetForTests();
    }

    static bool isHomeShown()
    {
        const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        // The layer is compared by address, so another scene with one child does not pass for the
        // home scene.
        return scene && scene->getChildrenCount() == 1 && scene->getChildren()[0] == g_home.lastLayer.get();
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
};

TEST_F(SplashTest, HoldsThreeSecondsThenShowsTheHomeEntryAndTellsThePlatform)
{
    const int64_t startMs = VKUtils::millisecond();
    m_engine.runScene(Splash::createScene());
    m_engine.step();
    EXPECT_EQ(g_home.builds, 1) << "the home scene is built while the splash shows";
    EXPECT_FALSE(isHomeShown());

    // -1 means not shown yet and keeps the loop going. The limit of 300 frames ends the loop even
    // if the home scene never appears.
    int64_t shownMs = -1;
    for (int frame = 0; frame < 300 && shownMs < 0; ++frame)
    {
        m_engine.step();
        // Action 14 goes out in the frame of the replacement, never before it.
        EXPECT_EQ(countActions(m_side, 14), isHomeShown() ? 1 : 0);
        if (isHomeShown())
            shownMs = VKUtils::millisecond();
    }
    EXPECT_GE(shownMs, startMs + Splash::kMinimumShowMs);
    EXPECT_LT(shownMs, startMs + Splash::kMinimumShowMs + 34) << "within two frames of 3 s";

    // One more second shows that the replacement and the action happen once and are not repeated
    // by later frames.
    m_engine.stepSeconds(1.0f);
    EXPECT_TRUE(isHomeShown());
    EXPECT_EQ(g_home.builds, 1);
    EXPECT_EQ(countActions(m_side, 14), 1);
    EXPECT_EQ(m_side.actionTexts().back(), "14:");
}

TEST_F(SplashTest, BuildsTheHomeSceneInTheFrameAfterItsFirstNotInIt)
{
    engine::Scene* splashScene = Splash::createScene();
    // Started through the director, so the splash's first frame can be seen by itself. After
    // runScene, as used in the other tests, a single step is enough to reach the build.
    engine::Director::getInstance()->runWithScene(splashScene);
    m_engine.step();
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), splashScene);
    EXPECT_EQ(g_home.builds, 0) << "the splash's first frame only shows it";
    m_engine.step();
    EXPECT_EQ(g_home.builds, 1);
}

TEST_F(SplashTest, AHomeSceneSlowerThanThreeSecondsIsShownAsSoonAsItIsBuilt)
{
    g_home.buildSeconds = 4.0;
    m_engine.runScene(Splash::createScene());
    m_engine.step();
    ASSERT_EQ(g_home.builds, 1);
    EXPECT_TRUE(isHomeShown()) << "shown in the frame that built it";
    EXPECT_EQ(countActions(m_side, 14), 1);
}

TEST_F(SplashTest, AHomeSceneNeverShownGoesWithTheSplash)
{
    m_engine.runScene(Splash::createScene());
    m_engine.step();
    ASSERT_EQ(g_home.builds, 1);
    ASSERT_NE(g_home.lastLayer.get(), nullptr);

    // The splash is replaced after the build but before its three seconds are up. The built layer
    // must then be released, and the 4 seconds that follow must not bring a late action 14.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    m_engine.step();
    EXPECT_EQ(g_home.lastLayer.get(), nullptr);
    m_engine.stepSeconds(4.0f);
    EXPECT_EQ(countActions(m_side, 14), 0);
}
