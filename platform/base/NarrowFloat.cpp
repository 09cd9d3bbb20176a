/*
 * Narrows a double after range checks; NaN fails both comparisons and so reaches the plain cast.
 */
#include "platform/base/NarrowFloat.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace engine
{

float narrowToFloat(double value)
{
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace engine
