/*
 * Runs GameAppTimer on stepped engine time and reads the actions that reach the desktop platform
 * side. A session start or resume asks for two jobs, which appear about two seconds later as
 * actions 21 and 22. The platform side's answer to question 78 names the store and decides whether
 * they run at all, so it is set before the timer is asked.
 */
#include "game/core/GameAppTimer.h"

#include "framework/services/VKUtils.h"
#include "game/core/CommonTemplate.h"
#include "game/core/ConfigLanguageSetting.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The start-up jobs' actions (more-games data, rating check) as "code:text".
std::vector<std::string> jobActions(const engine::DesktopPlatformSide& side)
{
    std::vector<std::string> jobs;
    for (const auto& action : side.actions())
    {
        // The platform side records other actions as well; dropping them keeps the comparison to
        // the two jobs.
        if (action.code == 21 || action.code == 22)
            jobs.push_back(std::to_string(action.code) + ":" + action.text);
    }
    return jobs;
}

} // namespace

class GameAppTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VKUtils::resetForTests();
        CommonTemplate::reset();
        ConfigLanguageSetting::release();
        engine::PlatformSide::setCurrent(&m_side);
    }

    void TearDown() override
    {
        // The platform side was registered by address, so it is taken out before the member it
        // points to is destroyed.
        engine::PlatformSide::setCurrent(nullptr);
        VKUtils::resetForTests();
        CommonTemplate::reset();
        ConfigLanguageSetting::release();
    }

    engine::TestEngine m_engine;
    engine::DesktopPlatformSide m_side;
};

TEST_F(GameAppTimerTest, JobsRunOnceTwoSecondsLaterExceptOnTheExcludedStore)
{
    const std::string appId = CommonTemplate::Tem("Google:THIS_APP_ID")->Value;
    const std::string storeUrl = CommonTemplate::Tem("Google:THIS_APP_STORE_URL")->Value;
    // The expected texts are built from the settings table, so a changed app id or store link
    // needs no change here. For an app id X the first entry reads "21:,1,X".
    const std::vector<std::string> sent = {"21:,1," + appId, "22:,," + storeUrl + ",0"};
    const struct
    {
        const char* store;
        bool isResume;
        std::vector<std::string> jobs;
    } cases[] = {
        {"GOOGLE_PLAY", false, sent},
        {"GOOGLE_PLAY", true, sent},
        {"", false, sent},
        {"Huawei_InTouch", false, {}},
        {"Huawei_InTouch", true, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.store) + (c.isResume ? " resume" : " start"));
        // The cases share one fixture, so the bridge and the recorded actions are cleared before
        // each of them. Otherwise the jobs of one case would count in the next.
        VKUtils::resetForTests();
        m_side.clearActions();
        m_side.setAnswer(78, c.store);
        GameAppTimer timer;
        if (c.isResume)
            timer.sessionResume();
        else
            timer.sessionStart();
        m_engine.step();
        // The two steps lie on either side of the delay: nothing may have run after 1.95 s, and
        // both jobs must have run after another 0.1 s.
        m_engine.stepSeconds(1.95f);
        EXPECT_TRUE(jobActions(m_side).empty()) << "not before 2 s";
        m_engine.stepSeconds(0.1f);
        EXPECT_EQ(jobActions(m_side), c.jobs);
        m_engine.stepSeconds(5.0f);
        EXPECT_EQ(jobActions(m_side), c.jobs) << "once";
    }
}

TEST_F(GameAppTimerTest, AskingAgainBeforeTheJobsRanStillRunsThemOnce)
{
    GameAppTimer timer;
    timer.sessionStart();
    m_engine.stepSeconds(1.0f);
    timer.sessionStart();
    // This is 2.5 s after the first call but only 1.5 s after the second, so a delay that had not
    // been restarted would show jobs here.
    m_engine.stepSeconds(1.5f);
    EXPECT_TRUE(jobActions(m_side).empty()) << "the second call restarted the delay";
    m_engine.stepSeconds(1.0f);
    // Two actions are one run of each job; if both calls had kept their own delay, there would be
    // four.
    EXPECT_EQ(jobActions(m_side).size(), 2u);
}

TEST_F(GameAppTimerTest, ATimerDestroyedBeforeItsJobsRanNeverRunsThem)
{
    {
        // The inner block destroys the timer after 1 s, with its jobs still waiting. The 3 s
        // stepped afterwards go past the delay, so a callback left behind would show up as an
        // action.
        GameAppTimer timer;
        timer.sessionStart();
        timer.sessionResume();
        m_engine.stepSeconds(1.0f);
    }
    m_engine.stepSeconds(3.0f);
    EXPECT_TRUE(jobActions(m_side).empty());
}
