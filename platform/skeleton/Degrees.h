#pragma once
// Angle helpers; for this folder only.

namespace engine
{

// Into -180..180: the short way from one angle to another (degrees).
float wrapDegrees(float degrees);
// Into -pi..pi.
float wrapRadians(float radians);
// Turns both columns of a 2 x 2 matrix (a c: the x axis, b d: the y axis) counter-clockwise.
void turnAxes(float radians, float& a, float& b, float& c, float& d);

} // namespace engine
