/*
 * Wraps angles into -180 to 180 degrees and rotates 2x2 matrices in place.
 */
#include "platform/skeleton/Degrees.h"

#include <cmath>

namespace engine
{

float wrapDegrees(float degrees)
{
    // The remainder keeps its sign and stays within one turn, so one correction suffices: 550
    // becomes 190, then -170.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f)
        degrees -= 360.0f;
    else if (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

float wrapRadians(float radians)
{
    constexpr float kDegreesPerRadian = 180.0f / static_cast<float>(M_PI);
    return wrapDegrees(radians * kDegreesPerRadian) / kDegreesPerRadian;
}

void turnAxes(float radians, float& a, float& b, float& c, float& d)
{
    const float cosine = std::cos(radians), sine = std::sin(radians);
    // Held in temporaries because c and d still need the old a and b.
    const float na = cosine * a - sine * c, nb = cosine * b - sine * d;
    c = sine * a + cosine * c;
    d = sine * b + cosine * d;
    a = na;
    b = nb;
}

} // namespace engine
