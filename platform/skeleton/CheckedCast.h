#pragma once
// Conversions of numbers read from files to integers; for this folder only.

namespace engine
{

// The value truncated toward zero, as static_cast would; false, `out` untouched, for NaN, infinities and
// values outside int's range (where static_cast is undefined).
[[nodiscard]] bool toInt(double value, int& out);
// The value truncated toward zero and held inside int's range; 0 for NaN.
int clampToInt(double value);

} // namespace engine
