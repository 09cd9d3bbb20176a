#pragma once

#include "platform/actions/ActionInterval.h"

namespace engine
{

// Turns the target in depth as seen by a camera orbiting its centre: the polar angle z is the tilt away from
// facing the viewer, the azimuth x the direction of that tilt in the node's plane (0 = about the vertical
// axis). Under the 2D orthographic projection the turn shows as a squash by cos(z) along that direction,
// through the node's centre, so 90 degrees is edge-on and 180 shows the back (mirrored). The radius changes
// nothing under that projection. Applied as the node's additional transform.
class OrbitCamera : public ActionInterval
{
public:
    // Angles in degrees. Autoreleased.
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);

    void update(float progress) override;
    OrbitCamera* clone() const override;

private:
    OrbitCamera(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                float deltaAngleX);

    float m_radius;
    float m_deltaRadius;
    float m_angleZ;
    float m_deltaAngleZ;
    float m_angleX;
    float m_deltaAngleX;
};

} // namespace engine
