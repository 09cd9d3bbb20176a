#include "platform/skeleton/CheckedCast.h"

#include <climits>
#include <cmath>

namespace engine
{

namespace
{

// Exact doubles: everything strictly between them truncates into int's range.
constexpr double kBelowIntMin = -2147483649.0;
constexpr double kAboveIntMax = 2147483648.0;

} // namespace

bool toInt(double value, int& out)
{
    // Written so that NaN fails the test.
    if (!(value > kBelowIntMin && value < kAboveIntMax))
        return false;
    out = static_cast<int>(value);
    return true;
}

int clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= kAboveIntMax)
        return INT_MAX;
    if (value <= kBelowIntMin)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace engine
