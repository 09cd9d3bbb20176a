#pragma once

#include "platform/base/Geometry.h"

namespace engine
{

// One finger on the view: its id and where it is, was and started. A plain value, copied freely; the input
// view keeps the live ones, and listeners get them borrowed for one callback.
class Touch
{
public:
    Touch() = default;
    // Starts a touch: previous and start locations equal the given ones.
    Touch(int id, const Vec2& locationInView, const Vec2& location);

    // The previous location becomes the current one.
    void moveTo(const Vec2& locationInView, const Vec2& location);

    // Smallest free id from 0 while down, reused after the touch ends; -1 for a default-made touch.
    int getId() const { return m_id; }
    // World points, y up.
    const Vec2& getLocation() const { return m_location; }
    const Vec2& getPreviousLocation() const { return m_previousLocation; }
    const Vec2& getStartLocation() const { return m_startLocation; }
    // View pixels, origin top left, y down.
    const Vec2& getLocationInView() const { return m_locationInView; }

private:
    int m_id = -1;
    Vec2 m_location;
    Vec2 m_previousLocation;
    Vec2 m_startLocation;
    Vec2 m_locationInView;
};

} // namespace engine
