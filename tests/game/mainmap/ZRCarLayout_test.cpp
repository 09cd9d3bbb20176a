/*
 * Looks up ZRCarLayout::forCar for ids inside and outside 1 to 5 and compares sample fields,
 * expecting car 1's column and one log line for an id out of range.
 */
#include "game/mainmap/ZRCarLayout.h"

#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace
{

using engine::Vec2;

TEST(ZRCarLayout, ColumnPerCarAndCarOneOutsideTheRange)
{
    engine::TestEngine engine;
    struct Case
    {
        const char* label;
        int carId;
        Vec2 frontWheel;
        Vec2 shadowScale;
        int logLines;
    };
    const Case cases[] = {
        {"car 0", 0, Vec2(123, 36), Vec2(1, 1.8389f), 1},
        {"car 1", 1, Vec2(123, 36), Vec2(1, 1.8389f), 0},
        {"car 4", 4, Vec2(187, 19), Vec2(1, 2.6777f), 0},
        {"car 5", 5, Vec2(229, 37), Vec2(1.1572f, 2.5622f), 0},
        {"car 6", 6, Vec2(123, 36), Vec2(1, 1.8389f), 1},
        {"stored 9", 9, Vec2(123, 36), Vec2(1, 1.8389f), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Cleared for each case so that counts do not add up. The count is read after isCarId as
        // well, so car 6 may log once in total, from both calls together.
        engine.clearLog();
        const ZRCarLayout& layout = ZRCarLayout::forCar(c.carId);
        EXPECT_EQ(layout.frontWheel, c.frontWheel);
        EXPECT_EQ(layout.shadowScale, c.shadowScale);
        EXPECT_EQ(ZRCarLayout::isCarId(c.carId), c.logLines == 0);
        EXPECT_EQ(engine.countLogLines("car 1 used"), c.logLines);
    }
    EXPECT_EQ(ZRCarLayout::forCar(4).backBackWheel, Vec2(-127.18f, 58.72f));
    EXPECT_EQ(ZRCarLayout::forCar(2).seatScale, Vec2(-0.4f, 0.4f));
}

} // namespace
