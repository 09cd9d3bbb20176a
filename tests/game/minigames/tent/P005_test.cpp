#include "game/minigames/tent/P005.h"

#include "framework/skeleton/VKSkeletonAnimation.h"
#include "game/core/GameManager.h"
#include "game/minigames/tent/P005RopeElementMg.h"
#include "tests/game/minigames/tent/TentTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using tenttest::TentSceneTest;

struct PlayCase
{
    const char* label;
    float frameWidth;
    int tent;
    // Seconds after the intro at which next is tapped; 0 taps at once.
    float nextAt;
    int hearts;
};

class P005PlayTest : public TentSceneTest, public ::testing::WithParamInterface<PlayCase>
{
protected:
    P005PlayTest() : TentSceneTest(engine::Size(GetParam().frameWidth, 768.0f)) {}
};

TEST_P(P005PlayTest, PlaysByTouchToTheFinish)
{
    const PlayCase& c = GetParam();
    P005* scene = show();
    ASSERT_NE(scene, nullptr);
    m_engine.stepSeconds(1.1f);
    EXPECT_EQ(scene->getGameData().getGameStep(), 1);
    const long long introMs = scene->getStartTime();

    playToFlags(c.tent);
    EXPECT_EQ(scene->getGameData().getSelectNailNum(), 4);
    ASSERT_NE(scene->getHose(), nullptr);
    EXPECT_EQ(scene->getHose()->getState(), P005RopeElementMg::StateFixed);
    ASSERT_TRUE(tapFlag(2));
    ASSERT_TRUE(waitForNextButton());
    if (c.nextAt > 0.0f)
    {
        ASSERT_TRUE(waitUntil([&] { return VKUtils::millisecond() - introMs >= c.nextAt * 1000.0f; }, 200.0f));
    }
    tapNext();
    m_engine.step();
    EXPECT_EQ(scene->getGameData().getGameStep(), 7);
    EXPECT_EQ(scene->getGameWillOverCount(), 1);
    // Velli arrives, the tent and flag are stored, and the finish follows 2 s later.
    ASSERT_TRUE(waitUntil([&] { return GameManager::getInstance()->getTentType() == c.tent
                                    && GameManager::getInstance()->getTentFlagType() == 2; }, 4.0f));
    EXPECT_FALSE(scene->hasFinishedGame());
    ASSERT_TRUE(waitUntil([&] { return scene->hasFinishedGame(); }, 3.0f));
    P021* popup = tenttest::findPopup(scene);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getStars(), c.hearts);
    ASSERT_NE(scene->getBackButton(), nullptr);
    EXPECT_FALSE(scene->getBackButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Frames, P005PlayTest, ::testing::Values(
    PlayCase{"design_3hearts", 1363.0f, 1, 0.0f, 3},
    PlayCase{"wide_3hearts", 1536.0f, 1, 0.0f, 3},
    PlayCase{"design_tent3_2hearts", 1363.0f, 3, 96.0f, 2},
    PlayCase{"wide_1heart", 1536.0f, 1, 126.0f, 1}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.label); });

} // namespace
