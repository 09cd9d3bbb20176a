#include "platform/skeleton/PointAttachment.h"

#include "platform/skeleton/Bone.h"

#include <cmath>

namespace engine
{

namespace
{

constexpr float kDegreesToRadians = static_cast<float>(M_PI) / 180.0f;

} // namespace

PointAttachment::PointAttachment(const std::string& name) : Attachment(name, AttachmentType::Point)
{
}

void PointAttachment::setPlacement(float x, float y, float rotation)
{
    m_x = x;
    m_y = y;
    m_rotation = rotation;
}

Vec2 PointAttachment::computeWorldPosition(const Bone& bone) const
{
    return bone.localToWorld(Vec2(m_x, m_y));
}

float PointAttachment::computeWorldRotation(const Bone& bone) const
{
    // The direction carried through the bone's matrix, so a scaled or sheared bone bends it as it bends
    // the bone's own axes.
    const float radians = m_rotation * kDegreesToRadians;
    const float x = std::cos(radians), y = std::sin(radians);
    return std::atan2(bone.getC() * x + bone.getD() * y, bone.getA() * x + bone.getB() * y) / kDegreesToRadians;
}

} // namespace engine
