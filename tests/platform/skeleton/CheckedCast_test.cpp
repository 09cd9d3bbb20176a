/*
 * Checks the two ways of turning a double into an int at the edges of the int range: toInt reports
 * whether the value fits, clampToInt gives the nearest end instead. Both cut the fraction off
 * toward zero.
 */
#include "platform/skeleton/CheckedCast.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

TEST(CheckedCast, ToIntRefusesWhatIntCannotHold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* label;
        double value;
        bool isGood;
        int expected;
    };
    // Truncation widens the accepted range by almost one at each end: 2147483647.99 still becomes
    // INT_MAX, while 2147483648.0 is refused. A double holds these fractions exactly enough to
    // tell them apart.
    const Case cases[] = {
        {"zero", 0.0, true, 0},
        {"truncated toward zero", -2.9, true, -2},
        {"INT_MAX", 2147483647.0, true, INT_MAX},
        {"just under INT_MAX + 1", 2147483647.99, true, INT_MAX},
        {"INT_MAX + 1", 2147483648.0, false, 0},
        {"INT_MIN", -2147483648.0, true, INT_MIN},
        {"just above INT_MIN - 1", -2147483648.99, true, INT_MIN},
        {"INT_MIN - 1", -2147483649.0, false, 0},
        {"1e31", 1e31, false, 0},
        {"NaN", nan, false, 0},
        {"inf", inf, false, 0},
        {"-inf", -inf, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The 7 is a marker that no case expects as a result: a refused value must leave the
        // output untouched.
        int out = 7;
        EXPECT_EQ(engine::toInt(c.value, out), c.isGood);
        EXPECT_EQ(out, c.isGood ? c.expected : 7);
    }
}

TEST(CheckedCast, ClampToIntHoldsAtTheEnds)
{
    struct Case
    {
        const char* label;
        double value;
        int expected;
    };
    // With no way to report failure, NaN has to become something: it gives 0, not one of the ends.
    const Case cases[] = {
        {"inside", -12.7, -12},
        {"INT_MAX", 2147483647.0, INT_MAX},
        {"INT_MAX + 1", 2147483648.0, INT_MAX},
        {"INT_MIN", -2147483648.0, INT_MIN},
        {"INT_MIN - 1", -2147483649.0, INT_MIN},
        {"inf", std::numeric_limits<double>::infinity(), INT_MAX},
        {"-inf", -std::numeric_limits<double>::infinity(), INT_MIN},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(engine::clampToInt(c.value), c.expected);
    }
}
