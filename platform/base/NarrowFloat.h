#pragma once

namespace engine
{

// A double as a float, where values beyond the float range become an infinity of their sign (a plain
// conversion of such a value is undefined). NaN stays NaN.
float narrowToFloat(double value);

} // namespace engine
