#include "platform/skeleton/Bone.h"

#include "platform/skeleton/SkeletonData.h"

#include <cmath>

namespace engine
{

namespace
{

constexpr float kDegreesToRadians = static_cast<float>(M_PI) / 180.0f;

} // namespace

Bone::Bone(const BoneData& data, Bone* parent) : m_data(&data), m_parent(parent)
{
    setToSetupPose();
}

void Bone::setPosition(float x, float y)
{
    m_x = x;
    m_y = y;
}

void Bone::setScale(float scaleX, float scaleY)
{
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}

void Bone::setToSetupPose()
{
    m_x = m_data->x;
    m_y = m_data->y;
    m_rotation = m_data->rotation;
    m_scaleX = m_data->scaleX;
    m_scaleY = m_data->scaleY;
    m_shearX = m_data->shearX;
    m_shearY = m_data->shearY;
}

void Bone::updateWorldTransform(float skeletonX, float skeletonY)
{
    const float rotationX = (m_rotation + m_shearX) * kDegreesToRadians;
    const float rotationY = (m_rotation + 90.0f + m_shearY) * kDegreesToRadians;
    const float la = std::cos(rotationX) * m_scaleX;
    const float lb = std::cos(rotationY) * m_scaleY;
    const float lc = std::sin(rotationX) * m_scaleX;
    const float ld = std::sin(rotationY) * m_scaleY;
    if (!m_parent)
    {
        m_a = la;
        m_b = lb;
        m_c = lc;
        m_d = ld;
        m_worldX = m_x + skeletonX;
        m_worldY = m_y + skeletonY;
        return;
    }
    const Bone& p = *m_parent;
    m_worldX = p.m_a * m_x + p.m_b * m_y + p.m_worldX;
    m_worldY = p.m_c * m_x + p.m_d * m_y + p.m_worldY;
    m_a = p.m_a * la + p.m_b * lc;
    m_b = p.m_a * lb + p.m_b * ld;
    m_c = p.m_c * la + p.m_d * lc;
    m_d = p.m_c * lb + p.m_d * ld;
}

float Bone::getWorldRotationX() const
{
    return std::atan2(m_c, m_a) / kDegreesToRadians;
}

float Bone::getWorldScaleX() const
{
    return std::sqrt(m_a * m_a + m_c * m_c);
}

float Bone::getWorldScaleY() const
{
    return std::sqrt(m_b * m_b + m_d * m_d);
}

Vec2 Bone::localToWorld(const Vec2& local) const
{
    return {m_a * local.x + m_b * local.y + m_worldX, m_c * local.x + m_d * local.y + m_worldY};
}

} // namespace engine
