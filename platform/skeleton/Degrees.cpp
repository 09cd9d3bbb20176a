#include "platform/skeleton/Degrees.h"

#include <cmath>

namespace engine
{

float wrapDegrees(float degrees)
{
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f)
        degrees -= 360.0f;
    else if (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

} // namespace engine
