/*
 * Records a touch's position history; moves leave the start point alone.
 */
#include "platform/events/Touch.h"

namespace engine
{

Touch::Touch(int id, const Vec2& locationInView, const Vec2& location)
    : m_id(id), m_location(location), m_previousLocation(location), m_startLocation(location),
      m_locationInView(locationInView)
{
}

void Touch::moveTo(const Vec2& locationInView, const Vec2& location)
{
    // Saved first, because the next line overwrites the old location.
    m_previousLocation = m_location;
    m_location = location;
    m_locationInView = locationInView;
}

} // namespace engine
