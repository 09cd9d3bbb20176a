/*
 * Drives the scheduler by hand with fixed time steps and compares what ran, in which tick and with
 * which dt. Callbacks are registered under the address of a target plus a key, while per-frame
 * updates have one slot per target. One call to update runs the updates by priority, then the due
 * timers target by target, then work posted to the main thread queue. Many tests record
 * "name@tick" strings through the fixture, and the table tests use a new local scheduler for each
 * case so that no timer carries over.
 */
#include "platform/scheduler/Scheduler.h"

#include "platform/base/MainThreadQueue.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine
{
namespace
{

// Quarter seconds are exact in float, so these tests can compare times exactly.
constexpr float kQuarter = 0.25f;

// Supplies a scheduler, two targets and a trace. Google Test builds a new fixture for each test,
// so ticks count from 1 every time.
class SchedulerTest : public ::testing::Test
{
protected:
    void tick(int frames, float dt = kQuarter)
    {
        for (int i = 0; i < frames; ++i)
        {
            // Raised before the update, so callbacks running in the first update record tick 1.
            ++m_tick;
            m_scheduler.update(dt);
        }
    }

    // A callback that records "<name>@<tick>".
    Scheduler::Callback recorder(const std::string& name)
    {
        // The name is copied, but the tick is read when the callback runs, so the entry shows when
        // it fired and not when it was scheduled.
        return [this, name](float) { m_trace.push_back(name + "@" + std::to_string(m_tick)); };
    }

    Scheduler m_scheduler;
    int m_tick = 0;
    std::vector<std::string> m_trace;
    // Targets serve only as addresses. Their values are never used.
    int m_targetA = 0;
    int m_targetB = 0;
};

TEST_F(SchedulerTest, TimerTiming)
{
    struct Case
    {
        const char* label;
        float interval;
        // Counts the runs after the first one: 2 gives three runs, and 0 gives one.
        unsigned int repeat;
        float delay;
        std::vector<int> ticks;
        // Expected dt of each run. When there are more runs than entries, the last entry stands
        // for all the rest.
        std::vector<float> dts;
    };
    const unsigned int forever = Scheduler::kRepeatForever;
    // A timer with an interval receives the interval as dt, one with interval 0 the frame time,
    // and the first run after a delay receives the delay. In the last case a quarter tick holds
    // two intervals of 0.125, so the five runs fall on ticks 1, 1, 2, 2 and 3.
    const Case cases[] = {
        {"interval 0 runs every tick from the next", 0.0f, forever, 0.0f, {1, 2, 3, 4, 5, 6, 7, 8}, {kQuarter}},
        {"interval 0.5 runs every second tick", 0.5f, forever, 0.0f, {2, 4, 6, 8}, {0.5f}},
        {"repeat 2 means three runs", 0.5f, 2, 0.0f, {2, 4, 6}, {0.5f}},
        {"repeat 0 means one run", 0.25f, 0, 0.0f, {1}, {0.25f}},
        {"delay first, then the interval", 0.25f, 1, 0.5f, {2, 3}, {0.5f, 0.25f}},
        {"delay with interval 0 then every tick", 0.0f, 2, 0.5f, {2, 3, 4}, {0.5f, kQuarter}},
        {"overdue interval catches up within one tick", 0.125f, 4, 0.0f, {1, 1, 2, 2, 3}, {0.125f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Scheduler scheduler;
        int target = 0;
        std::vector<int> ticks;
        std::vector<float> dts;
        int now = 0;
        scheduler.schedule(
            [&](float dt) {
                ticks.push_back(now);
                dts.push_back(dt);
            },
            &target, c.interval, c.repeat, c.delay, false, "k");
        // The loop counts in the variable the callback captured, so each run notes the tick it
        // happened in.
        for (now = 1; now <= 8; ++now)
            scheduler.update(kQuarter);
        EXPECT_EQ(ticks, c.ticks);
        ASSERT_FALSE(dts.empty());
        for (size_t i = 0; i < dts.size(); ++i)
            EXPECT_EQ(dts[i], c.dts[std::min(i, c.dts.size() - 1)]) << "run " << i;
        // Eight ticks are enough for every finite case to use up its runs, after which the
        // scheduler has dropped the timer by itself.
        EXPECT_EQ(scheduler.isScheduled("k", &target), c.repeat == forever);
    }
}

TEST_F(SchedulerTest, ScheduleOnce)
{
    struct Case
    {
        const char* label;
        float delay;
        int tick;
        float dt;
    };
    // dt is the delay asked for, not the time that really passed: a delay of 0.3 fires on tick 2,
    // when 0.5 has gone by, and still reports 0.3.
    const Case cases[] = {
        {"delay 0 runs on the next tick with the frame dt", 0.0f, 1, kQuarter},
        {"delay 1 runs once a second of ticks has passed", 1.0f, 4, 1.0f},
        {"a delay between ticks runs at the first tick past it", 0.3f, 2, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Scheduler scheduler;
        int target = 0;
        std::vector<int> ticks;
        float seen = -1.0f;
        int now = 0;
        scheduler.scheduleOnce(
            [&](float dt) {
                ticks.push_back(now);
                seen = dt;
            },
            &target, c.delay, "once");
        for (now = 1; now <= 8; ++now)
            scheduler.update(kQuarter);
        // Comparing with a list of one entry also proves that the timer did not fire again in the
        // remaining ticks.
        EXPECT_EQ(ticks, std::vector<int>{c.tick});
        EXPECT_FLOAT_EQ(seen, c.dt);
        EXPECT_FALSE(scheduler.isScheduled("once", &target));
    }
}

// Sixtieths do not add up exactly: 180 frames may fall short of 3 s, so allow one frame of slack.
TEST_F(SchedulerTest, FrameSumsReachTheDelayWithinOneFrame)
{
    // Stays 0 if the timer never fires, which then fails the lower bound below.
    int firedAt = 0;
    int frame = 0;
    m_scheduler.scheduleOnce([&](float) { firedAt = frame; }, &m_targetA, 3.0f, "end");
    for (frame = 1; frame <= 200; ++frame)
        m_scheduler.update(1.0f / 60.0f);
    EXPECT_GE(firedAt, 180);
    EXPECT_LE(firedAt, 181);
}

TEST_F(SchedulerTest, SameKeyReplacesTheTimer)
{
    m_scheduler.schedule(recorder("first"), &m_targetA, 0.0f, false, "k");
    m_scheduler.schedule(recorder("second"), &m_targetA, 0.0f, false, "k");
    // Keys belong to a target, so the same key on another target is a separate timer and replaces
    // nothing.
    m_scheduler.schedule(recorder("other target"), &m_targetB, 0.0f, false, "k");
    tick(1);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"second@1", "other target@1"}));

    // Counting restarts: a timer of three runs that ran twice and is replaced runs three more times.
    m_trace.clear();
    // Removes the endless timer of the second target, which would otherwise add entries to the
    // size checked below.
    m_scheduler.unscheduleAllForTarget(&m_targetB);
    m_scheduler.schedule(recorder("count"), &m_targetA, 0.0f, 2, 0.0f, false, "k");
    tick(2);
    m_scheduler.schedule(recorder("count"), &m_targetA, 0.0f, 2, 0.0f, false, "k");
    // Two runs on ticks 2 and 3 and three more on 4, 5 and 6 make five entries. The two further
    // ticks show that the replacement stops there. Had the old count gone on, only three entries
    // would exist.
    tick(5);
    EXPECT_EQ(m_trace.size(), 5u);
    EXPECT_EQ(m_trace.back(), "count@6");
}

TEST_F(SchedulerTest, ReplacingInsideItsOwnCallbackTakesEffectNextTick)
{
    // The timer replaces itself while it is running. The new callback must not run in tick 1 as
    // well, and the old one must not come back in tick 2.
    m_scheduler.schedule(
        [this](float) {
            m_trace.push_back("old@" + std::to_string(m_tick));
            m_scheduler.schedule(recorder("new"), &m_targetA, 0.0f, false, "k");
        },
        &m_targetA, 0.0f, false, "k");
    tick(3);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"old@1", "new@2", "new@3"}));
}

TEST_F(SchedulerTest, TimersDueTogetherRunTargetsByFirstScheduleThenFifo)
{
    m_scheduler.scheduleOnce(recorder("_qjGetFreeStartedVKBase"), &m_targetA, 0.5f, "a1");
    m_scheduler.scheduleOnce(recorder("b1"), &m_targetB, 0.5f, "b1");
    // Scheduled after the first timer of the other target, yet it runs before it: timers are
    // grouped by target, targets stand in the order of their first schedule, and only within a
    // target does arrival decide.
    m_scheduler.scheduleOnce(recorder("qjInterstitialStartedNotif"), &m_targetA, 0.5f, "a2");
    m_scheduler.scheduleOnce(recorder("b2"), &m_targetB, 0.5f, "b2");
    tick(2);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"_qjGetFreeStartedVKBase@2", "qjInterstitialStartedNotif@2",
                                                 "b1@2", "b2@2"}));
}

TEST_F(SchedulerTest, WhatIsScheduledDuringATickWaitsForTheNext)
{
    // Adds to both kinds of list while the scheduler is going through its timers. Tick 1 must show
    // only the outer callback; in tick 2 the update leads, and the target that was known first
    // comes before the new one.
    m_scheduler.scheduleOnce(
        [this](float) {
            m_trace.push_back("outer@" + std::to_string(m_tick));
            m_scheduler.schedule(recorder("same target"), &m_targetA, 0.0f, false, "inner");
            m_scheduler.scheduleOnce(recorder("new target"), &m_targetB, 0.0f, "inner");
            m_scheduler.scheduleUpdate(recorder("update"), &m_targetB, 0, false);
        },
        &m_targetA, 0.0f, "outer");
    tick(2);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"outer@1", "update@2", "same target@2", "new target@2"}));
}

TEST_F(SchedulerTest, UnschedulingInsideCallbacks)
{
    struct Case
    {
        const char* label;
        // Run by the first timer ("a") on its first run.
        void (*act)(Scheduler&, void* a, void* b);
        // Expected entries over two ticks. Timers "a" and "b" belong to the first target and "c"
        // to the second, so acting on the whole first target must silence "b" already in tick 1
        // and leave "c" alone.
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"a timer unschedules itself", [](Scheduler& s, void* a, void*) { s.unschedule("a", a); },
         {"a@1", "b@1", "c@1", "b@2", "c@2"}},
        {"a later timer due in the same tick never fires", [](Scheduler& s, void* a, void*) { s.unschedule("b", a); },
         {"a@1", "c@1", "a@2", "c@2"}},
        {"another target's timer", [](Scheduler& s, void*, void* b) { s.unschedule("c", b); },
         {"a@1", "b@1", "a@2", "b@2"}},
        {"all of its own target", [](Scheduler& s, void* a, void*) { s.unscheduleAllForTarget(a); },
         {"a@1", "c@1", "c@2"}},
        {"pausing its own target", [](Scheduler& s, void* a, void*) { s.pauseTarget(a); },
         {"a@1", "c@1", "c@2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Scheduler scheduler;
        int a = 0;
        int b = 0;
        int now = 0;
        std::vector<std::string> trace;
        auto record = [&](const char* name) { trace.push_back(std::string(name) + "@" + std::to_string(now)); };
        scheduler.schedule(
            [&](float) {
                record("a");
                // Acts on the first tick only, so the second tick shows the lasting effect of that
                // one call.
                if (now == 1)
                    c.act(scheduler, &a, &b);
            },
            &a, 0.0f, false, "a");
        scheduler.schedule([&](float) { record("b"); }, &a, 0.0f, false, "b");
        scheduler.schedule([&](float) { record("c"); }, &b, 0.0f, false, "c");
        for (now = 1; now <= 2; ++now)
            scheduler.update(kQuarter);
        EXPECT_EQ(trace, c.trace);
    }
}

TEST_F(SchedulerTest, CatchingUpStopsWhenTheTimerUnschedulesItself)
{
    int runs = 0;
    // Four runs of 0.0625 are owed in a quarter-second tick. The first run removes the timer, so
    // the other three must be dropped.
    m_scheduler.schedule(
        [&](float) {
            ++runs;
            m_scheduler.unschedule("k", &m_targetA);
        },
        &m_targetA, 0.0625f, false, "k");
    tick(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, PausedTargetsKeepTheirTimeAndTheirNewTimers)
{
    m_scheduler.schedule(recorder("half"), &m_targetA, 0.5f, false, "half");
    // Gives the half-second timer the first quarter of its interval before the pause.
    tick(1);
    m_scheduler.pauseTarget(&m_targetA);
    EXPECT_TRUE(m_scheduler.isTargetPaused(&m_targetA));
    // Added to a paused target: starts paused even though asked to run.
    m_scheduler.schedule(recorder("late"), &m_targetA, 0.0f, false, "late");
    // The pause belongs to the target, so it holds back a new update as well as new timers,
    // although false is passed for paused.
    m_scheduler.scheduleUpdate(recorder("update"), &m_targetA, 0, false);
    // Ticks 2 to 5 add nothing to the paused timer. If they did, it would owe several runs on
    // resuming instead of the single one expected.
    tick(4);
    EXPECT_TRUE(m_trace.empty());
    m_scheduler.resumeTarget(&m_targetA);
    tick(1);
    // The half-second timer had a quarter before the pause: one more tick completes it.
    EXPECT_EQ(m_trace, (std::vector<std::string>{"update@6", "half@6", "late@6"}));
}

TEST_F(SchedulerTest, PausingATargetWithNothingScheduledLeavesLaterTimersRunning)
{
    m_scheduler.pauseTarget(&m_targetA);
    // A pause is kept only for targets that have something scheduled, so this one leaves no mark
    // for timers added later.
    EXPECT_FALSE(m_scheduler.isTargetPaused(&m_targetA));
    m_scheduler.schedule(recorder("runs"), &m_targetA, 0.0f, false, "k");
    m_scheduler.schedule(recorder("asked paused"), &m_targetB, 0.0f, true, "k");
    tick(1);
    EXPECT_EQ(m_trace, std::vector<std::string>{"runs@1"});
    // Asking for a paused timer on a target that had none pauses the target itself.
    EXPECT_TRUE(m_scheduler.isTargetPaused(&m_targetB));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenOrderBeforeTimers)
{
    int targets[4] = {};
    // Scheduled before any update, yet expected last, because updates of every priority run ahead
    // of timers.
    m_scheduler.schedule(recorder("timer"), &m_targetA, 0.0f, false, "k");
    m_scheduler.scheduleUpdate(recorder("p5"), &targets[0], 5, false);
    m_scheduler.scheduleUpdate(recorder("p-1"), &targets[1], -1, false);
    m_scheduler.scheduleUpdate(recorder("p0 first"), &targets[2], 0, false);
    m_scheduler.scheduleUpdate(recorder("p0 second"), &targets[3], 0, false);
    // A second scheduleUpdate changes nothing.
    m_scheduler.scheduleUpdate(recorder("again"), &targets[0], -9, false);
    // Lower priorities run first and equal ones in order of arrival. The repeated request is
    // ignored whole: neither its callback nor its priority of -9 replaces the first, unlike a
    // timer scheduled again under its key.
    tick(1);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"p-1@1", "p0 first@1", "p0 second@1", "p5@1", "timer@1"}));

    m_trace.clear();
    m_scheduler.unscheduleUpdate(&targets[2]);
    // Removes the target's update too, not just its timers, so "p5" is missing from the next tick.
    m_scheduler.unscheduleAllForTarget(&targets[0]);
    tick(1);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"p-1@2", "p0 second@2", "timer@2"}));
}

TEST_F(SchedulerTest, UpdateUnscheduledByAnEarlierOneDoesNotRun)
{
    // Priority 0 runs ahead of 1, so the second update is removed in the tick in which it was
    // about to run for the first time.
    m_scheduler.scheduleUpdate([this](float) { m_scheduler.unscheduleUpdate(&m_targetB); }, &m_targetA, 0, false);
    m_scheduler.scheduleUpdate(recorder("removed"), &m_targetB, 1, false);
    tick(2);
    EXPECT_TRUE(m_trace.empty());
}

TEST_F(SchedulerTest, PostedWorkRunsAfterTheTimers)
{
    m_scheduler.schedule(
        [this](float) {
            m_trace.push_back("timer");
            // Posted in the middle of a tick, this still runs in that same tick, because the queue
            // is worked off after the timers. It comes behind the work that was posted earlier.
            MainThreadQueue::getInstance().post([this] { m_trace.push_back("posted"); });
        },
        &m_targetA, 0.0f, 0, 0.0f, false, "k");
    MainThreadQueue::getInstance().post([this] { m_trace.push_back("posted before"); });
    tick(1);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"timer", "posted before", "posted"}));
}

TEST_F(SchedulerTest, BadRequestsAreRefusedWithALogLine)
{
    std::vector<std::string> lines;
    // The sink writes to a local list by reference, so it has to be taken out again before this
    // test returns.
    Log::setSink([&](LogPriority, const std::string&, const std::string& text) { lines.push_back(text); });
    m_scheduler.schedule(recorder("x"), nullptr, 0.0f, false, "k");
    m_scheduler.schedule(recorder("x"), &m_targetA, 0.0f, false, "");
    m_scheduler.schedule(Scheduler::Callback(), &m_targetA, 0.0f, false, "k");
    m_scheduler.scheduleUpdate(Scheduler::Callback(), &m_targetA, 0, false);
    // Removing a timer that does not exist is no error and logs nothing, which is why five calls
    // leave only four lines.
    m_scheduler.unschedule("missing", &m_targetB);
    Log::setSink(nullptr);
    tick(1);
    EXPECT_TRUE(m_trace.empty());
    EXPECT_EQ(lines.size(), 4u);
    // The request with this key had an empty callback, and a refused request leaves no entry
    // behind.
    EXPECT_FALSE(m_scheduler.isScheduled("k", &m_targetA));
}

// Many targets scheduled and unscheduled in a scattered pattern: each is still found by its address, and the
// ones left run in order of their first schedule.
TEST_F(SchedulerTest, ManyTargetsStayFoundByAddressAcrossRemovals)
{
    Scheduler scheduler;
    // Sized once and never grown, because the elements' addresses are the targets and moving them
    // would cut them off from their timers.
    std::vector<int> targets(3000);
    std::vector<int> ran;
    for (size_t i = 0; i < targets.size(); ++i)
        scheduler.schedule([&ran, i](float) { ran.push_back(static_cast<int>(i)); }, &targets[i], 0.0f, false, "k");
    // Leaves gaps of uneven length: 0, 3, 6, 7 and 9 stay, while 1, 2, 4, 5 and 8 go.
    auto isKept = [](size_t i) { return i % 3 == 0 || i % 7 == 0; };
    for (size_t i = 0; i < targets.size(); ++i)
    {
        if (!isKept(i))
            scheduler.unscheduleAllForTarget(&targets[i]);
    }
    std::vector<int> expected;
    for (size_t i = 0; i < targets.size(); ++i)
    {
        // Asks about every target, so both a kept one that got lost and a removed one that is
        // still found would show up.
        EXPECT_EQ(isKept(i), scheduler.isScheduled("k", &targets[i])) << i;
        if (isKept(i))
            expected.push_back(static_cast<int>(i));
    }
    scheduler.update(kQuarter);
    EXPECT_EQ(expected, ran);

    // Removed targets schedule again and come last.
    scheduler.schedule([&ran](float) { ran.push_back(-1); }, &targets[1], 0.0f, false, "k");
    ran.clear();
    scheduler.update(kQuarter);
    // Target 1 was removed above and lost its place near the front, so scheduling it again puts it
    // behind all the kept ones.
    expected.push_back(-1);
    EXPECT_EQ(expected, ran);
}

} // namespace
} // namespace engine
