#pragma once

#include "platform/base/Geometry.h"

// The fixed places of a car's parts, one column per car id 1 to 5, in the car body layer's space (which is
// also its parent's: the layer stands at (0, 0), the body's centre at (0, half the body height)).
struct ZRCarLayout
{
    engine::Vec2 seat;
    // Horizontal and vertical scale of the seated title character.
    engine::Vec2 seatScale;
    engine::Vec2 window;
    engine::Vec2 grass;
    engine::Vec2 shadow;
    engine::Vec2 frontWheel;
    engine::Vec2 backWheel;
    engine::Vec2 frontBackWheel;
    engine::Vec2 backBackWheel;
    engine::Vec2 shadowScale;

    static constexpr int kCarCount = 5;

    static bool isCarId(int carId) { return carId >= 1 && carId <= kCarCount; }
    // The column of the car; car 1's, with a log line, for an id outside 1 to 5 (a stored id may be anything).
    static const ZRCarLayout& forCar(int carId);
};
