/*
 * Runs two timers with different intervals next to each other and follows them through start,
 * delay and destruction. Each is registered with the scheduler under a key made from its number,
 * and the run counters show which callbacks fired as the engine is stepped.
 */
#include "game/minigames/bonfire/ZRTimer.h"

#include "platform/scene/Director.h"
#include "platform/scheduler/Scheduler.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace
{

TEST(ZRTimer, TwoTimersRunSideBySideUnderTheirOwnKeys)
{
    engine::TestEngine engine;
    ZRTimer* slow = ZRTimer::create(0, 0.5f);
    ZRTimer* fast = ZRTimer::create(1, 0.25f);
    // These references keep both timers alive across the stepped frames; the release() calls
    // further down give them up.
    slow->retain();
    fast->retain();
    EXPECT_EQ(slow->getKey(), "ZRTime0");
    EXPECT_EQ(fast->getKey(), "ZRTime1");
    int slowRuns = 0;
    int fastRuns = 0;
    slow->scheduleCallBack([&](float) { ++slowRuns; });
    fast->scheduleCallBack([&](float) { ++fastRuns; });
    slow->start();
    fast->start();
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    EXPECT_TRUE(scheduler->isScheduled("ZRTime0", slow));
    EXPECT_TRUE(scheduler->isScheduled("ZRTime1", fast));
    // The first run comes one interval after the start.
    engine.stepSeconds(0.45f);
    EXPECT_EQ(slowRuns, 0);
    EXPECT_EQ(fastRuns, 1);
    // At 0.55 s the slow timer has passed 0.5 s once and the fast one 0.25 s and 0.5 s.
    engine.stepSeconds(0.1f);
    EXPECT_EQ(slowRuns, 1);
    EXPECT_EQ(fastRuns, 2);
    // delay stops one and forgets its callback; a start without a new one schedules nothing.
    slow->delay();
    slow->start();
    EXPECT_FALSE(scheduler->isScheduled("ZRTime0", slow));
    EXPECT_TRUE(engine.countLogLines("no callback for ZRTime0") >= 1);
    // From 0.55 to 1.55 s the fast timer fires at 0.75, 1.0, 1.25 and 1.5 s, which takes it from 2
    // runs to 6.
    engine.stepSeconds(1.0f);
    EXPECT_EQ(slowRuns, 1);
    EXPECT_EQ(fastRuns, 6);
    // Destruction unschedules.
    fast->release();
    EXPECT_FALSE(scheduler->isScheduled("ZRTime1", fast));
    engine.stepSeconds(0.5f);
    EXPECT_EQ(fastRuns, 6);
    slow->release();
}

} // namespace
