#include "platform/skeleton/Bone.h"

#include "platform/skeleton/Degrees.h"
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

void Bone::setShear(float shearX, float shearY)
{
    m_shearX = shearX;
    m_shearY = shearY;
}

void Bone::updateWorldTransform(float skeletonX, float skeletonY)
{
    updateWorldTransformWith(m_x, m_y, m_rotation, m_scaleX, m_scaleY, m_shearX, m_shearY, skeletonX, skeletonY);
}

void Bone::updateAppliedWorldTransform(float skeletonX, float skeletonY)
{
    updateWorldTransformWith(m_appliedX, m_appliedY, m_appliedRotation, m_appliedScaleX, m_appliedScaleY,
                             m_appliedShearX, m_appliedShearY, skeletonX, skeletonY);
}

void Bone::updateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                                    float shearY, float skeletonX, float skeletonY)
{
    m_appliedX = x;
    m_appliedY = y;
    m_appliedShearX = shearX;
    m_appliedRotation = rotation;
    m_appliedScaleX = scaleX;
    m_appliedScaleY = scaleY;
    m_appliedShearY = shearY;
    // The local matrix: x axis turned by rotation + shearX, y axis by rotation + 90 + shearY, then scaled.
    const float rotationX = (rotation + shearX) * kDegreesToRadians;
    const float rotationY = (rotation + 90.0f + shearY) * kDegreesToRadians;
    const float la = std::cos(rotationX) * scaleX;
    const float lb = std::cos(rotationY) * scaleY;
    const float lc = std::sin(rotationX) * scaleX;
    const float ld = std::sin(rotationY) * scaleY;
    if (!m_parent)
    {
        m_a = la;
        m_b = lb;
        m_c = lc;
        m_d = ld;
        m_worldX = x + skeletonX;
        m_worldY = y + skeletonY;
        return;
    }
    const Bone& p = *m_parent;
    // The position always follows the whole parent transform; the mode only limits the axes.
    m_worldX = p.m_a * x + p.m_b * y + p.m_worldX;
    m_worldY = p.m_c * x + p.m_d * y + p.m_worldY;
    float pa = p.m_a, pb = p.m_b, pc = p.m_c, pd = p.m_d;
    switch (m_data->transformMode)
    {
    case TransformMode::Normal: break;
    case TransformMode::OnlyTranslation:
        pa = 1.0f;
        pb = 0.0f;
        pc = 0.0f;
        pd = 1.0f;
        break;
    case TransformMode::NoRotationOrReflection:
    {
        // Keep the parent's scale along its own axes but not its turn: R(t) diag(sx, sy) R(-t), where t is
        // the parent's x-axis angle, sx its x-axis length and sy = |det| / sx (no reflection).
        const float lengthSquared = pa * pa + pc * pc;
        const float det = std::fabs(pa * pd - pb * pc);
        float angle = 0.0f, sx = 0.0f, sy = 0.0f;
        if (lengthSquared > 1e-8f)
        {
            sx = std::sqrt(lengthSquared);
            sy = det / sx;
            angle = std::atan2(pc, pa);
        }
        else
        {
            // The x axis collapsed: only the y axis carries scale; its angle is t + 90.
            sy = std::sqrt(pb * pb + pd * pd);
            angle = std::atan2(pd, pb) - static_cast<float>(M_PI) / 2.0f;
        }
        const float cosine = std::cos(angle), sine = std::sin(angle);
        pa = cosine * cosine * sx + sine * sine * sy;
        pb = cosine * sine * (sx - sy);
        pc = pb;
        pd = sine * sine * sx + cosine * cosine * sy;
        break;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection:
    {
        // The bone's own x direction carried through the parent, made unit length; y at right angles,
        // mirrored when the parent reflects and the mode lets reflection through. Then the local scale
        // and shear on top.
        const float radians = rotation * kDegreesToRadians;
        const float cosine = std::cos(radians), sine = std::sin(radians);
        float za = pa * cosine + pb * sine;
        float zc = pc * cosine + pd * sine;
        float length = std::sqrt(za * za + zc * zc);
        if (length > 1e-5f)
        {
            za /= length;
            zc /= length;
        }
        else
        {
            za = 1.0f;
            zc = 0.0f;
        }
        float side = 1.0f;
        if (m_data->transformMode == TransformMode::NoScale && pa * pd - pb * pc < 0.0f)
            side = -1.0f;
        const float zb = -zc * side, zd = za * side;
        const float sa = std::cos(shearX * kDegreesToRadians) * scaleX;
        const float sc = std::sin(shearX * kDegreesToRadians) * scaleX;
        const float sb = std::cos((90.0f + shearY) * kDegreesToRadians) * scaleY;
        const float sd = std::sin((90.0f + shearY) * kDegreesToRadians) * scaleY;
        m_a = za * sa + zb * sc;
        m_b = za * sb + zb * sd;
        m_c = zc * sa + zd * sc;
        m_d = zc * sb + zd * sd;
        return;
    }
    }
    m_a = pa * la + pb * lc;
    m_b = pa * lb + pb * ld;
    m_c = pc * la + pd * lc;
    m_d = pc * lb + pd * ld;
}

void Bone::setWorldTransform(float a, float b, float c, float d, float worldX, float worldY, float skeletonX,
                             float skeletonY)
{
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_worldX = worldX;
    m_worldY = worldY;
    // The local matrix is the parent's inverse times the world one; a root's parent is the identity.
    float la = a, lb = b, lc = c, ld = d;
    if (!m_parent)
    {
        m_appliedX = worldX - skeletonX;
        m_appliedY = worldY - skeletonY;
    }
    else
    {
        const Bone& p = *m_parent;
        const float det = p.m_a * p.m_d - p.m_b * p.m_c;
        const float inverse = std::fabs(det) > 1e-8f ? 1.0f / det : 0.0f;
        const float dx = worldX - p.m_worldX, dy = worldY - p.m_worldY;
        m_appliedX = (dx * p.m_d - dy * p.m_b) * inverse;
        m_appliedY = (dy * p.m_a - dx * p.m_c) * inverse;
        const float ia = p.m_d * inverse, ib = -p.m_b * inverse, ic = -p.m_c * inverse, id = p.m_a * inverse;
        la = ia * a + ib * c;
        lb = ia * b + ib * d;
        lc = ic * a + id * c;
        ld = ic * b + id * d;
    }
    // The local matrix as rotation, scales and the y axis's shear (shear x folded into the rotation). A
    // reflection (negative determinant) goes into the y scale, so the y axis is read turned by 180.
    m_appliedShearX = 0.0f;
    const float side = la * ld - lb * lc < 0.0f ? -1.0f : 1.0f;
    m_appliedScaleX = std::sqrt(la * la + lc * lc);
    m_appliedScaleY = std::sqrt(lb * lb + ld * ld) * side;
    const float yAxis = std::atan2(ld * side, lb * side) / kDegreesToRadians;
    m_appliedRotation = m_appliedScaleX > 1e-4f ? std::atan2(lc, la) / kDegreesToRadians : yAxis - 90.0f;
    m_appliedShearY = wrapDegrees(yAxis - m_appliedRotation - 90.0f);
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
