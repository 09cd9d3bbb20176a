// IK by geometry rather than iteration. One bone: the angle from the bone to the target, measured in the
// parent's space, becomes the bone's rotation. Two bones: the parent, the child and the target form a
// triangle whose sides are the parent's length (from its origin to the child's), the child's length and
// the distance to the target; the law of cosines gives both angles, and the bend direction picks which
// of the two mirror solutions is used. Past full reach the chain lies straight towards the target.
// Softness eases the reach in over the last stretch: from (reach - softness) the distance used grows
// quadratically and meets the full reach when the target is 2 x softness past that point, so a target
// pulled slowly away no longer snaps the chain straight.
#include "platform/skeleton/IkConstraint.h"

#include "platform/skeleton/Degrees.h"
#include "platform/skeleton/Bone.h"
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr float kRadiansToDegrees = 180.0f / static_cast<float>(M_PI);

// A skeleton-space point in the bone's parent space (the skeleton's, less its offset, for a root).
void toParentSpace(const Bone& bone, float worldX, float worldY, float skeletonX, float skeletonY, float& x,
                   float& y)
{
    const Bone* parent = bone.getParent();
    if (!parent)
    {
        x = worldX - skeletonX;
        y = worldY - skeletonY;
        return;
    }
    const float a = parent->getA(), b = parent->getB(), c = parent->getC(), d = parent->getD();
    const float det = a * d - b * c;
    const float inverse = std::fabs(det) > 1e-8f ? 1.0f / det : 0.0f;
    const float dx = worldX - parent->getWorldX(), dy = worldY - parent->getWorldY();
    x = (dx * d - dy * b) * inverse;
    y = (dy * a - dx * c) * inverse;
}

// The rotation that turns the bone's x axis (past its shear) towards a direction given in its parent space.
float rotationToward(const Bone& bone, float dx, float dy)
{
    return std::atan2(dy, dx) * kRadiansToDegrees - bone.getAppliedShearX();
}

} // namespace

IkConstraint::IkConstraint(const IkConstraintData& data) : m_data(&data)
{
    setToSetupPose();
}

void IkConstraint::setToSetupPose()
{
    m_mix = m_data->mix;
    m_bendDirection = m_data->bendDirection;
}

void IkConstraint::apply(Bone& bone, const Bone& target, float mix, bool isCompressing, bool isStretching,
                         bool isUniform, float skeletonX, float skeletonY)
{
    float tx = 0.0f, ty = 0.0f;
    toParentSpace(bone, target.getWorldX(), target.getWorldY(), skeletonX, skeletonY, tx, ty);
    const float dx = tx - bone.getAppliedX(), dy = ty - bone.getAppliedY();
    const float current = bone.getAppliedRotation();
    const float rotation = current + wrapDegrees(rotationToward(bone, dx, dy) - current) * mix;
    float scaleX = bone.getAppliedScaleX(), scaleY = bone.getAppliedScaleY();
    const float length = bone.getData().length * scaleX;
    if ((isCompressing || isStretching) && std::fabs(length) > 1e-4f)
    {
        const float distance = std::sqrt(dx * dx + dy * dy);
        if ((isCompressing && distance < std::fabs(length)) || (isStretching && distance > std::fabs(length)))
        {
            const float factor = (distance / std::fabs(length) - 1.0f) * mix + 1.0f;
            scaleX *= factor;
            if (isUniform)
                scaleY *= factor;
        }
    }
    bone.updateWorldTransformWith(bone.getAppliedX(), bone.getAppliedY(), rotation, scaleX, scaleY,
                                  bone.getAppliedShearX(), bone.getAppliedShearY(), skeletonX, skeletonY);
}

void IkConstraint::apply(Bone& parent, Bone& child, const Bone& target, int bendDirection, bool isStretching,
                         float softness, float mix, float skeletonX, float skeletonY)
{
    // Lengths and angles in skeleton space.
    const float px = parent.getWorldX(), py = parent.getWorldY();
    const float cx = child.getWorldX() - px, cy = child.getWorldY() - py;
    const float upper = std::sqrt(cx * cx + cy * cy);
    const float lower = child.getData().length * std::sqrt(child.getA() * child.getA() + child.getC() * child.getC());
    float tx = target.getWorldX() - px, ty = target.getWorldY() - py;
    float distance = std::sqrt(tx * tx + ty * ty);
    if (upper < 1e-4f || distance < 1e-4f)
        return;
    const float reach = upper + lower;
    if (softness > 0.0f && distance > reach - softness)
    {
        const float past = std::min(1.0f, (distance - (reach - softness)) / (softness * 2.0f)) - 1.0f;
        distance = reach - softness + softness * (1.0f - past * past);
    }
    float scaleX = parent.getAppliedScaleX();
    float stretch = 1.0f;
    if (isStretching && distance > reach && reach > 1e-4f)
    {
        stretch = (distance / reach - 1.0f) * mix + 1.0f;
        scaleX *= stretch;
    }
    const float clampedDistance = std::min(distance, reach * stretch);
    // Interior angle at the parent between the target line and the parent-to-child line, and the bend
    // at the child between the two bones.
    const float stretchedUpper = upper * stretch, stretchedLower = lower * stretch;
    float cosParent = (clampedDistance * clampedDistance + stretchedUpper * stretchedUpper -
                       stretchedLower * stretchedLower) / (2.0f * clampedDistance * stretchedUpper);
    cosParent = std::min(1.0f, std::max(-1.0f, cosParent));
    float cosChild = (stretchedUpper * stretchedUpper + stretchedLower * stretchedLower -
                      clampedDistance * clampedDistance) / (2.0f * stretchedUpper * std::max(stretchedLower, 1e-4f));
    cosChild = std::min(1.0f, std::max(-1.0f, cosChild));
    const float bend = static_cast<float>(bendDirection >= 0 ? 1 : -1);
    const float targetAngle = std::atan2(ty, tx) * kRadiansToDegrees;
    const float upperAngle = targetAngle - bend * std::acos(cosParent) * kRadiansToDegrees;
    const float lowerAngle = upperAngle + bend * (180.0f - std::acos(cosChild) * kRadiansToDegrees);

    // The child's origin may sit off the parent's x axis: turn the parent so the line to the child lies
    // along upperAngle.
    const float parentAxis = parent.getWorldRotationX();
    const float childOffset = std::atan2(cy, cx) * kRadiansToDegrees - parentAxis;
    const float parentTurn = wrapDegrees(upperAngle - childOffset - parentAxis) * mix;
    parent.updateWorldTransformWith(parent.getAppliedX(), parent.getAppliedY(),
                                    parent.getAppliedRotation() + parentTurn, scaleX, parent.getAppliedScaleY(), parent.getAppliedShearX(),
                                    parent.getAppliedShearY(), skeletonX, skeletonY);
    child.updateAppliedWorldTransform(skeletonX, skeletonY);
    const float childTurn = wrapDegrees(lowerAngle - child.getWorldRotationX()) * mix;
    child.updateWorldTransformWith(child.getAppliedX(), child.getAppliedY(), child.getAppliedRotation() + childTurn,
                                   child.getAppliedScaleX(), child.getAppliedScaleY(), child.getAppliedShearX(),
                                   child.getAppliedShearY(), skeletonX, skeletonY);
}

} // namespace engine
