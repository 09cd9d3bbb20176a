#pragma once
// Angle helpers; for this folder only.

namespace engine
{

// Into -180..180: the short way from one angle to another (degrees).
float wrapDegrees(float degrees);

} // namespace engine
