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
    EXPECT_EQ(delay->getDuration(), 1.0f);
    engine.stepSeconds(0.95f);
    EXPECT_FALSE(hasFired);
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
    scene->runAction(engine::Repeat::create(
        engine::Sequence::create(delay, engine::CallFunc::create([&] { durations.push_back(delay->getDuration()); })),
        6));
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

TEST(VKActionDelayTimeRandom, CloneIsAPlainDelayOfTheLastDraw)
{
    engine::TestEngine engine;
    VKActionDelayTimeRandom* delay = VKActionDelayTimeRandom::create(0.5f, 1.5f);
    engine::DelayTime* copy = delay->clone();
    EXPECT_EQ(dynamic_cast<VKActionDelayTimeRandom*>(copy), nullptr);
    EXPECT_EQ(copy->getDuration(), delay->getDuration());
}

} // namespace
