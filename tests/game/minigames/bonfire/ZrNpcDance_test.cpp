/*
 * Checks how the click count picks a mood row, and that the random choice of a dance stays within
 * its level's numbers without giving the same dance twice running. The first test reads a fixed
 * table; the second draws many times per level from seeded generators.
 */
#include "game/minigames/bonfire/ZrNpcDance.h"

#include "game/minigames/bonfire/ZRNpcAmnation.h"
#include "platform/clock/Random.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

TEST(ZrNpcDance, TheMoodTableOverClickCounts)
{
    // The rows sit on both ends of each range: 0 to 4, 5 to 11, 12 to 20, 21 to 31, and 32
    // upwards.
    const struct
    {
        int clicks;
        int mood;
        int fire;
        std::vector<int> points;
    } cases[] = {{0, 1, 1, {}},      {4, 1, 1, {}},      {5, 2, 1, {1, 2}},  {11, 2, 1, {1, 2}}, {12, 3, 2, {3, 4}},
                 {20, 3, 2, {3, 4}}, {21, 4, 2, {5, 6}}, {31, 4, 2, {5, 6}}, {32, 5, 3, {7}},    {40, 5, 3, {7}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clicks);
        const ZrNpcDance::MoodRow row = ZrNpcDance::moodFor(c.clicks);
        EXPECT_EQ(row.mood, c.mood);
        EXPECT_EQ(row.fire, c.fire);
        EXPECT_EQ(row.points, c.points);
    }
}

TEST(ZRNpcAmnation, DanceDrawsNeverRepeatTheLastDance)
{
    engine::TestEngine engine;
    // Fixed seeds make a failing draw come back on the next run.
    engine::Random::setDeviceSeed(5);
    engine::Random::seedEngine(5);
    for (int level = 1; level <= 5; ++level)
    {
        SCOPED_TRACE(level);
        const std::vector<int> numbers = ZRNpcAmnation::danceNumbers(level);
        // With 0 as the last dance, the first draw of a level is also checked not to be 0.
        int last = 0;
        for (int pass = 0; pass < 500; ++pass)
        {
            const int n = ZRNpcAmnation::drawDance(level, last);
            ASSERT_NE(n, last);
            ASSERT_NE(std::find(numbers.begin(), numbers.end(), n), numbers.end());
            last = n;
        }
    }
}

} // namespace
