/*
 * Runs hand-built touch events through the seven drag questions and compares each answer with a
 * table. Each row gives a final offset and the largest offset reached per axis, so a touch that
 * strayed and came back differs from a straight one. Positive y is up.
 */
#include "framework/nodes/VKTouchEvent.h"

#include <gtest/gtest.h>

namespace
{

// The maxima are sizes without a sign: the leftward row passes -40 with a maximum of 40.
VKTouchEvent swipe(float dx, float dy, float maxX, float maxY)
{
    VKTouchEvent event;
    event.offsetWorldX = dx;
    event.offsetWorldY = dy;
    event.maxOffsetWorldX = maxX;
    event.maxOffsetWorldY = maxY;
    return event;
}

TEST(VKTouchEvent, SwipeTests)
{
    // The game's common arguments: steeper than 30 : 50, never 50 across, further than 10.
    struct Case
    {
        const char* label;
        VKTouchEvent event;
        bool left, right, leftRight, up, down, upDown, any;
    };
    // The two slope rows keep maxY at 49, although dy is 60 and 70, so the limit of 50 cannot
    // reject them and the ratio alone decides left or right. Their maxX of 50 rules out up and
    // down.
    const Case cases[] = {
        {"straight left", swipe(-40, 0, 40, 0), true, false, true, false, false, false, true},
        {"straight right", swipe(40, 0, 40, 0), false, true, true, false, false, false, true},
        {"straight up", swipe(0, 40, 0, 40), false, false, false, true, false, true, true},
        {"straight down", swipe(0, -40, 0, 40), false, false, false, false, true, true, true},
        {"exactly the distance is not enough", swipe(-10, 0, 10, 0), false, false, false, false, false, false, false},
        {"strayed 50 across once", swipe(40, 1, 40, 50), false, false, false, false, false, false, false},
        // The path must be steeper than 30 : 50 = 0.6: 40 / 60 is, 40 / 70 is not.
        {"steep enough", swipe(40, 60, 50, 49), false, true, true, false, false, false, true},
        {"too shallow", swipe(40, 70, 50, 49), false, false, false, false, false, false, false},
        {"no move at all", swipe(0, 0, 0, 0), false, false, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.event.isDragOutLeft(30, 50, 10), c.left);
        EXPECT_EQ(c.event.isDragOutRight(30, 50, 10), c.right);
        EXPECT_EQ(c.event.isDragOutLeftRight(30, 50, 10), c.leftRight);
        EXPECT_EQ(c.event.isDragOutUp(30, 50, 10), c.up);
        EXPECT_EQ(c.event.isDragOutDown(30, 50, 10), c.down);
        EXPECT_EQ(c.event.isDragOutUpDown(30, 50, 10), c.upDown);
        EXPECT_EQ(c.event.isDragOut(30, 50, 10), c.any);
    }
}

} // namespace
