/*
 * Draws the numbers 1 to n in random order without repeats, minus excluded ones, and answers 0
 * once none are left.
 */
#include "game/core/ZRFilter.h"

#include "platform/clock/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

TEST(ZRFilter, DrawsEachValueOnceThenZero)
{
    engine::Random::setDeviceSeed(5);
    ZRFilter filter;
    filter.addData(3);
    std::vector<int> drawn;
    for (int i = 0; i < 3; ++i)
        drawn.push_back(filter.getFilerRandomData());
    // The draw order depends on the seed, so only the set of values is compared.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(filter.getFilerRandomData(), 0);
    engine::Random::useRealDevice();
}

TEST(ZRFilter, ExcludedValuesAreNeverDrawn)
{
    engine::Random::setDeviceSeed(9);
    ZRFilter filter;
    filter.addData(5);
    filter.setFildData(2);
    // 9 lies outside 1 to 5 and must cost no draw: four values remain after excluding 2.
    filter.setFildData(9);
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i)
        drawn.push_back(filter.getFilerRandomData());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(filter.getFilerRandomData(), 0);

    filter.addData(0);
    EXPECT_EQ(filter.getFilerRandomData(), 0);
    engine::Random::useRealDevice();
}

} // namespace
