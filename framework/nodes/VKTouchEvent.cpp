/*
 * Answers whether a touch was a click or a swipe in a given direction, from the offsets stored in
 * the record. The click flag is passed through to the owning node, so a change made in one
 * callback outlives this short-lived record. Each swipe test combines the present offset, the
 * largest sideways offset of the whole touch and the slope of the path.
 */
#include "framework/nodes/VKTouchEvent.h"

#include "framework/nodes/VKBase.h"

#include <cmath>
#include <limits>

namespace
{

// |along| / |across|, infinite when across is 0 (a straight swipe always passes the steepness test).
float steepness(float along, float across)
{
    const float absAcross = std::fabs(across);
    if (absAcross == 0.0f)
        return std::numeric_limits<float>::infinity();
    return std::fabs(along) / absAcross;
}

} // namespace

bool VKTouchEvent::isClick() const
{
    // A record without an owner is never a click, and setting its flag has no effect.
    return base && base->isClick();
}

void VKTouchEvent::setIsClick(bool isClick)
{
    if (base)
        base->setIsClick(isClick);
}

bool VKTouchEvent::isDragOutLeft(float ratioAlong, float maxAcross, float minDistance) const
{
    // With 30, 20 and 50 as arguments, an offset of (-60, 10) whose largest y offset is 12 passes:
    // 60 is over 50, 12 is under 20, and the slope 6 is over 30 / 20 = 1.5. The largest offset is
    // tested, so a finger that strayed and came back still fails. A maxAcross of 0 fails before
    // the division counts.
    return offsetWorldX < -minDistance && maxOffsetWorldY < maxAcross &&
           steepness(offsetWorldX, offsetWorldY) > ratioAlong / maxAcross;
}

bool VKTouchEvent::isDragOutRight(float ratioAlong, float maxAcross, float minDistance) const
{
    return offsetWorldX > minDistance && maxOffsetWorldY < maxAcross &&
           steepness(offsetWorldX, offsetWorldY) > ratioAlong / maxAcross;
}

bool VKTouchEvent::isDragOutLeftRight(float ratioAlong, float maxAcross, float minDistance) const
{
    return std::fabs(offsetWorldX) > minDistance && maxOffsetWorldY < maxAcross &&
           steepness(offsetWorldX, offsetWorldY) > ratioAlong / maxAcross;
}

bool VKTouchEvent::isDragOutUp(float ratioAlong, float maxAcross, float minDistance) const
{
    // World y grows upwards, so up is the positive direction here, and x takes the role of the
    // sideways axis.
    return offsetWorldY > minDistance && maxOffsetWorldX < maxAcross &&
           steepness(offsetWorldY, offsetWorldX) > ratioAlong / maxAcross;
}

bool VKTouchEvent::isDragOutDown(float ratioAlong, float maxAcross, float minDistance) const
{
    return offsetWorldY < -minDistance && maxOffsetWorldX < maxAcross &&
           steepness(offsetWorldY, offsetWorldX) > ratioAlong / maxAcross;
}

bool VKTouchEvent::isDragOutUpDown(float ratioAlong, float maxAcross, float minDistance) const
{
    return std::fabs(offsetWorldY) > minDistance && maxOffsetWorldX < maxAcross &&
           steepness(offsetWorldY, offsetWorldX) > ratioAlong / maxAcross;
}

bool VKTouchEvent::isDragOut(float ratioAlong, float maxAcross, float minDistance) const
{
    // The same limits serve both axes. When ratioAlong is below maxAcross, the required slope is
    // under 1 and a diagonal path can pass either test.
    return isDragOutLeftRight(ratioAlong, maxAcross, minDistance) ||
           isDragOutUpDown(ratioAlong, maxAcross, minDistance);
}
