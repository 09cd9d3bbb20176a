/*
 * Checks that narrowing a double to a float keeps values within the float range and turns larger
 * ones into an infinity of the same sign.
 */
#include "platform/base/NarrowFloat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

TEST(NarrowFloat, ValuesBeyondTheFloatRangeBecomeInfinities)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* label;
        double value;
        float expected;
    };
    // FLT_MAX is about 3.4e38, so 1e39 fits a double but not a float.
    const Case cases[] = {
        {"ordinary", 1.5, 1.5f},
        {"largest float", static_cast<double>(FLT_MAX), FLT_MAX},
        {"lowest float", -static_cast<double>(FLT_MAX), -FLT_MAX},
        {"past the largest", 1e39, inf},
        {"past the lowest", -1e39, -inf},
        {"largest double", DBL_MAX, inf},
        {"infinity", std::numeric_limits<double>::infinity(), inf},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(engine::narrowToFloat(c.value), c.expected);
    }
    // NaN compares unequal even to itself, so it cannot be a row in the table above.
    EXPECT_TRUE(std::isnan(engine::narrowToFloat(std::numeric_limits<double>::quiet_NaN())));
}
