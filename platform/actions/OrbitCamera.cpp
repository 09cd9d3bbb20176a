/*
 * Fakes a turn in depth with a flat affine transform. Each update rebuilds the whole matrix from
 * the start angles and progress, so no error builds up between steps. The radius values are only
 * stored and handed on to clones.
 */
#include "platform/actions/OrbitCamera.h"

#include "platform/actions/Autoreleased.h"
#include "platform/scene/Node.h"

#include <cmath>

namespace engine
{

namespace
{

constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

} // namespace

OrbitCamera::OrbitCamera(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                         float angleX, float deltaAngleX)
    : ActionInterval(duration), m_radius(radius), m_deltaRadius(deltaRadius), m_angleZ(angleZ),
      m_deltaAngleZ(deltaAngleZ), m_angleX(angleX), m_deltaAngleX(deltaAngleX)
{
}

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX)
{
    return autoreleased(new OrbitCamera(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX));
}

void OrbitCamera::update(float progress)
{
    const float z = (m_angleZ + m_deltaAngleZ * progress) * kRadiansPerDegree;
    const float x = (m_angleX + m_deltaAngleX * progress) * kRadiansPerDegree;
    // The cosine turns negative past 90 degrees, which produces the mirrored back.
    const float squash = std::cos(z);
    const float c = std::cos(x);
    const float s = std::sin(x);

    // R(x) * diag(squash, 1) * R(-x), about the centre of the content.
    AffineTransform turn;
    // With x at 0 this is the squash alone and d is 1, so z at 60 degrees halves the width; with x
    // at 90 the height shrinks instead.
    turn.a = c * c * squash + s * s;
    turn.b = c * s * squash - c * s;
    turn.c = turn.b;
    turn.d = s * s * squash + c * c;
    const Size& size = m_target->getContentSize();
    const Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    // Chosen so that the centre maps onto itself; without it the squash would pull the node
    // towards its content origin.
    turn.tx = centre.x - (turn.a * centre.x + turn.c * centre.y);
    turn.ty = centre.y - (turn.b * centre.x + turn.d * centre.y);
    m_target->setAdditionalTransform(&turn);
}

OrbitCamera* OrbitCamera::clone() const
{
    return create(m_duration, m_radius, m_deltaRadius, m_angleZ, m_deltaAngleZ, m_angleX, m_deltaAngleX);
}

} // namespace engine
