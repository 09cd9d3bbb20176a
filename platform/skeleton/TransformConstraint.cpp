// The world variants work on the bone's world matrix, whose columns are its x and y axes in skeleton
// space: rotating turns both columns, scaling stretches a column, shearing turns only the y column. The
// absolute form moves each towards what the target's matrix has, the relative form adds the target's on
// top (a target axis of length 1 and no shear adds nothing). A target that mirrors (negative
// determinant) turns the offsets the other way, so an offset follows the target's own sense of rotation.
// The local variants do the same on the local poses and let the bone recompute its world transform.
#include "platform/skeleton/TransformConstraint.h"

#include "platform/skeleton/Bone.h"
#include "platform/skeleton/Degrees.h"
#include "platform/skeleton/SkeletonData.h"

#include <cmath>

namespace engine
{

namespace
{

constexpr float kPi = static_cast<float>(M_PI);
constexpr float kDegreesToRadians = kPi / 180.0f;

} // namespace

TransformConstraint::TransformConstraint(const TransformConstraintData& data) : m_data(&data)
{
    setToSetupPose();
}

void TransformConstraint::setMixes(float rotate, float translate, float scale, float shear)
{
    m_rotateMix = rotate;
    m_translateMix = translate;
    m_scaleMix = scale;
    m_shearMix = shear;
}

void TransformConstraint::setToSetupPose()
{
    setMixes(m_data->rotateMix, m_data->translateMix, m_data->scaleMix, m_data->shearMix);
}

bool TransformConstraint::hasEffect() const
{
    return m_rotateMix != 0.0f || m_translateMix != 0.0f || m_scaleMix != 0.0f || m_shearMix != 0.0f;
}

void TransformConstraint::apply(Bone& bone, const Bone& target, float skeletonX, float skeletonY) const
{
    if (m_data->isLocal)
        applyLocal(bone, target, skeletonX, skeletonY);
    else
        applyWorld(bone, target, skeletonX, skeletonY);
}

void TransformConstraint::applyWorld(Bone& bone, const Bone& target, float skeletonX, float skeletonY) const
{
    const TransformConstraintData& data = *m_data;
    const bool isRelative = data.isRelative;
    const float ta = target.getA(), tb = target.getB(), tc = target.getC(), td = target.getD();
    const float sense = ta * td - tb * tc > 0.0f ? 1.0f : -1.0f;
    const float offsetRotation = data.offsetRotation * kDegreesToRadians * sense;
    const float offsetShearY = data.offsetShearY * kDegreesToRadians * sense;
    float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    float x = bone.getWorldX(), y = bone.getWorldY();

    if (m_rotateMix != 0.0f)
    {
        float turn = std::atan2(tc, ta) + offsetRotation;
        if (!isRelative)
            turn -= std::atan2(c, a);
        turnAxes(wrapRadians(turn) * m_rotateMix, a, b, c, d);
    }
    if (m_translateMix != 0.0f)
    {
        const Vec2 point = target.localToWorld(Vec2(data.offsetX, data.offsetY));
        if (isRelative)
        {
            x += point.x * m_translateMix;
            y += point.y * m_translateMix;
        }
        else
        {
            x += (point.x - x) * m_translateMix;
            y += (point.y - y) * m_translateMix;
        }
    }
    if (m_scaleMix != 0.0f)
    {
        const float targetX = std::sqrt(ta * ta + tc * tc), targetY = std::sqrt(tb * tb + td * td);
        const float lengthX = std::sqrt(a * a + c * c), lengthY = std::sqrt(b * b + d * d);
        float factorX = 1.0f, factorY = 1.0f;
        if (isRelative)
        {
            factorX = (targetX - 1.0f + data.offsetScaleX) * m_scaleMix + 1.0f;
            factorY = (targetY - 1.0f + data.offsetScaleY) * m_scaleMix + 1.0f;
        }
        else
        {
            if (lengthX > 1e-5f)
                factorX = (lengthX + (targetX - lengthX + data.offsetScaleX) * m_scaleMix) / lengthX;
            if (lengthY > 1e-5f)
                factorY = (lengthY + (targetY - lengthY + data.offsetScaleY) * m_scaleMix) / lengthY;
        }
        a *= factorX;
        c *= factorX;
        b *= factorY;
        d *= factorY;
    }
    if (m_shearMix != 0.0f)
    {
        // The angle between the target's axes, less 90, is its shear; the bone's y axis turns towards
        // the same angle from its own x axis.
        const float targetShear = std::atan2(td, tb) - std::atan2(tc, ta) - kPi / 2.0f;
        const float yAxis = std::atan2(d, b);
        float change = targetShear + offsetShearY;
        if (!isRelative)
            change -= yAxis - std::atan2(c, a) - kPi / 2.0f;
        const float angle = yAxis + wrapRadians(change) * m_shearMix;
        const float length = std::sqrt(b * b + d * d);
        b = std::cos(angle) * length;
        d = std::sin(angle) * length;
    }
    bone.setWorldTransform(a, b, c, d, x, y, skeletonX, skeletonY);
}

void TransformConstraint::applyLocal(Bone& bone, const Bone& target, float skeletonX, float skeletonY) const
{
    const TransformConstraintData& data = *m_data;
    float rotation = bone.getAppliedRotation();
    float x = bone.getAppliedX(), y = bone.getAppliedY();
    float scaleX = bone.getAppliedScaleX(), scaleY = bone.getAppliedScaleY();
    float shearY = bone.getAppliedShearY();
    if (data.isRelative)
    {
        rotation += (target.getAppliedRotation() + data.offsetRotation) * m_rotateMix;
        x += (target.getAppliedX() + data.offsetX) * m_translateMix;
        y += (target.getAppliedY() + data.offsetY) * m_translateMix;
        scaleX *= (target.getAppliedScaleX() - 1.0f + data.offsetScaleX) * m_scaleMix + 1.0f;
        scaleY *= (target.getAppliedScaleY() - 1.0f + data.offsetScaleY) * m_scaleMix + 1.0f;
        shearY += (target.getAppliedShearY() + data.offsetShearY) * m_shearMix;
    }
    else
    {
        rotation += wrapDegrees(target.getAppliedRotation() + data.offsetRotation - rotation) * m_rotateMix;
        x += (target.getAppliedX() + data.offsetX - x) * m_translateMix;
        y += (target.getAppliedY() + data.offsetY - y) * m_translateMix;
        scaleX += (target.getAppliedScaleX() + data.offsetScaleX - scaleX) * m_scaleMix;
        scaleY += (target.getAppliedScaleY() + data.offsetScaleY - scaleY) * m_scaleMix;
        shearY += wrapDegrees(target.getAppliedShearY() + data.offsetShearY - shearY) * m_shearMix;
    }
    bone.updateWorldTransformWith(x, y, rotation, scaleX, scaleY, bone.getAppliedShearX(), shearY, skeletonX,
                                  skeletonY);
}

} // namespace engine
