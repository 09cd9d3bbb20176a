/*
 * Checks the random delay action: the bounds it draws from, when it draws, the grid its draws fall
 * on and what its clone is. Two tests run the action on a scene and advance the engine by hand.
 * The others read the duration straight after create, which has already drawn a time. Two tests
 * seed the shared generator so that their draws can be repeated.
 */
#include "framework/nodes/VKActionDelayTimeRandom.h"

#include "platform/actions/ActionInstant.h"
#include "platform/actions/Repeat.h"
#include "platform/actions/Sequence.h"
#include "platform/clock/Random.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{

TEST(VKActionDelayTimeRandom, EqualBoundsWaitExactlyTheMinimum)
{
    engine::TestEngine engine;
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    VKActionDelayTimeRandom* delay = VKActionDelayTimeRandom::create(1.0f, 1.0f);
    EXPECT_EQ(delay->getDuration(), 1.0f);
    bool hasFired = false;
    scene->runAction(engine::Sequence::create(delay, engine::CallFunc::create([&hasFired] { hasFired = true; })));
    // Read again because a started action draws afresh; equal bounds must give the same 1 s each
    // time.
    EXPECT_EQ(delay->getDuration(), 1.0f);
    engine.stepSeconds(0.95f);
    EXPECT_FALSE(hasFired);
    // Brings the total to 1.05 s, just past the delay.
    engine.stepSeconds(0.1f);
    EXPECT_TRUE(hasFired);
}

TEST(VKActionDelayTimeRandom, EachRepetitionDrawsANewTimeWithinTheBounds)
{
    engine::TestEngine engine;
    engine::Random::seed48(20260101);
    engine::Scene* scene = engine::Scene::create();
    engine.runScene(scene);
    VKActionDelayTimeRandom* delay = VKActionDelayTimeRandom::create(0.5f, 1.5f);
    std::vector<float> durations;
    // The callback runs after the delay and before the next repetition draws, so each entry is the
    // time just waited.
    scene->runAction(engine::Repeat::create(
        engine::Sequence::create(delay, engine::CallFunc::create([&] { durations.push_back(delay->getDuration()); })),
        6));
    // Six waits below 1.5 s take less than 9 s, so 12 s cover them all.
    engine.stepSeconds(12.0f);

    ASSERT_EQ(durations.size(), 6u);
    std::set<float> distinct(durations.begin(), durations.end());
    EXPECT_GT(distinct.size(), 1u);
    for (float duration : durations)
    {
        EXPECT_GE(duration, 0.5f);
        EXPECT_LT(duration, 1.5f);
        // Whole steps of 0.0001 s above the minimum.
        const float steps = (duration - 0.5f) * 10000.0f;
        EXPECT_NEAR(steps, std::round(steps), 0.05f);
    }
}

TEST(VKActionDelayTimeRandom, DrawsWholeStepsOfATenThousandthOfASecond)
{
    struct Case
    {
        const char* label;
        float max;
        std::set<long> expectedSteps; // above the minimum of 1 s
    };
    // A range of n ten-thousandths draws each of the steps 0 to n - 1, never n.
    const Case cases[] = {
        {"one step wide", 1.0001f, {0}},
        {"two steps wide", 1.0002f, {0, 1}},
        {"three steps wide", 1.0003f, {0, 1, 2}},
    };
    engine::TestEngine engine;
    engine::Random::seed48(7);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::set<long> steps;
        // With at most three possible steps, 200 draws leave practically no chance of missing one.
        for (int draw = 0; draw < 200; ++draw)
        {
            // A draw of 1.0001 s gives about 1 here, which lround stores as step 1.
            const float steps10k = (VKActionDelayTimeRandom::create(1.0f, c.max)->getDuration() - 1.0f) * 10000.0f;
            EXPECT_NEAR(steps10k, std::round(steps10k), 0.05f);
            steps.insert(std::lround(steps10k));
        }
        EXPECT_EQ(steps, c.expectedSteps);
    }
}

TEST(VKActionDelayTimeRandom, CloneIsAPlainDelayOfTheLastDraw)
{
    engine::TestEngine engine;
    VKActionDelayTimeRandom* delay = VKActionDelayTimeRandom::create(0.5f, 1.5f);
    engine::DelayTime* copy = delay->clone();
    // Being a plain delay, the copy keeps its time instead of drawing again.
    EXPECT_EQ(dynamic_cast<VKActionDelayTimeRandom*>(copy), nullptr);
    EXPECT_EQ(copy->getDuration(), delay->getDuration());
}

} // namespace
