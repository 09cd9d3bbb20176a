/*
 * Looks up a fixed row of part positions by car number. The table is constant and holds one row
 * per id; forCar returns a reference into it, so callers share the row and have nothing to free.
 */
#include "game/mainmap/ZRCarLayout.h"

#include "platform/log/Log.h"

namespace
{

using engine::Vec2;

// The row index is the id minus 1. The values follow the field order of ZRCarLayout, so a new or
// moved field there has to be mirrored in each row.
const ZRCarLayout kLayouts[ZRCarLayout::kCarCount] = {
    {Vec2(-8, 109), Vec2(-0.4f, 0.4f), Vec2(-36, 230), Vec2(-14, 265), Vec2(1, -24), Vec2(123, 36), Vec2(-176, 36),
        Vec2(198.37f, 65.85f), Vec2(-140.94f, 57.08f), Vec2(1, 1.8389f)},
    {Vec2(19, 70), Vec2(-0.4f, 0.4f), Vec2(-60, 230), Vec2(23, 230), Vec2(1, -26), Vec2(203, 34), Vec2(-182, 34),
        Vec2(249.94f, 68.33f), Vec2(-136.06f, 68.33f), Vec2(1, 3.2981f)},
    {Vec2(-17, 74), Vec2(-0.4f, 0.4f), Vec2(-105, 288), Vec2(-23, 229), Vec2(0, -30), Vec2(190, 30), Vec2(-217, 30),
        Vec2(245.11f, 89.63f), Vec2(-161.89f, 89.63f), Vec2(1, 3.6098f)},
    {Vec2(76, 65), Vec2(-0.4f, 0.4f), Vec2(-55, 298), Vec2(79, 220), Vec2(0, -41), Vec2(187, 19), Vec2(-183, 19),
        Vec2(242.82f, 56.72f), Vec2(-127.18f, 58.72f), Vec2(1, 2.6777f)},
    {Vec2(154, 84), Vec2(-0.4f, 0.4f), Vec2(9, 278), Vec2(162, 252), Vec2(0, -23), Vec2(229, 37), Vec2(-222, 37),
        Vec2(275.91f, 69.04f), Vec2(-175.09f, 69.04f), Vec2(1.1572f, 2.5622f)},
};

} // namespace

const ZRCarLayout& ZRCarLayout::forCar(int carId)
{
    if (isCarId(carId))
        return kLayouts[carId - 1];
    engine::Log::print(engine::LogPriority::Debug, "ZRCarLayout", "%s: no car %d, car 1 used", __func__, carId);
    return kLayouts[0];
}
