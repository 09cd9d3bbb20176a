#pragma once

#include "platform/base/Geometry.h"

namespace engine
{

struct BoneData;

// A bone of a skeleton instance: its local pose (degrees counter-clockwise, skeleton units) and the world
// transform computed from it. "World" is the skeleton's own space, before any node transform.
class Bone
{
public:
    Bone(const BoneData& data, Bone* parent);

    const BoneData& getData() const { return *m_data; }
    Bone* getParent() const { return m_parent; }

    float getX() const { return m_x; }
    float getY() const { return m_y; }
    float getRotation() const { return m_rotation; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void setPosition(float x, float y);
    void setRotation(float degrees) { m_rotation = degrees; }
    void setScale(float scaleX, float scaleY);
    float getShearX() const { return m_shearX; }
    float getShearY() const { return m_shearY; }
    void setShear(float shearX, float shearY);
    void setToSetupPose();

    // From the local pose and the parent's world transform (the parent must be up to date), taking from
    // the parent what the bone's transform mode lets through. `skeletonX`/`skeletonY` offset a root bone.
    void updateWorldTransform(float skeletonX, float skeletonY);
    // The same from a pose given here instead of the bone's own (constraints pose bones this way, so the
    // animated pose stays as it was for the next frame). The pose given is kept as the applied pose.
    void updateWorldTransformWith(float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                                  float shearY, float skeletonX, float skeletonY);
    // Recomputes the world transform from the pose it was last computed from (after a constraint moved
    // an ancestor).
    void updateAppliedWorldTransform(float skeletonX, float skeletonY);
    // Sets the world transform directly (constraints that work in world space), then derives the applied
    // pose from it, so descendants and later constraints start from the moved bone. The derived pose is
    // exact for bones of the normal transform mode; for the others it reads the parent's full transform.
    void setWorldTransform(float a, float b, float c, float d, float worldX, float worldY, float skeletonX,
                           float skeletonY);
    // The pose the world transform was last computed from.
    float getAppliedX() const { return m_appliedX; }
    float getAppliedY() const { return m_appliedY; }
    float getAppliedShearX() const { return m_appliedShearX; }
    float getAppliedRotation() const { return m_appliedRotation; }
    float getAppliedScaleX() const { return m_appliedScaleX; }
    float getAppliedScaleY() const { return m_appliedScaleY; }
    float getAppliedShearY() const { return m_appliedShearY; }

    float getWorldX() const { return m_worldX; }
    float getWorldY() const { return m_worldY; }
    // Degrees counter-clockwise of the bone's local x axis in the world.
    float getWorldRotationX() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    // A point in the bone's space to the skeleton's space, with the last computed world transform.
    Vec2 localToWorld(const Vec2& local) const;
    // World matrix: x' = a x + b y + worldX, y' = c x + d y + worldY.
    float getA() const { return m_a; }
    float getB() const { return m_b; }
    float getC() const { return m_c; }
    float getD() const { return m_d; }

private:
    const BoneData* m_data;
    Bone* m_parent;
    float m_x = 0.0f, m_y = 0.0f, m_rotation = 0.0f, m_scaleX = 1.0f, m_scaleY = 1.0f;
    float m_shearX = 0.0f, m_shearY = 0.0f;
    float m_appliedX = 0.0f, m_appliedY = 0.0f, m_appliedShearX = 0.0f;
    float m_appliedRotation = 0.0f, m_appliedScaleX = 1.0f, m_appliedScaleY = 1.0f, m_appliedShearY = 0.0f;
    float m_a = 1.0f, m_b = 0.0f, m_c = 0.0f, m_d = 1.0f, m_worldX = 0.0f, m_worldY = 0.0f;
};

} // namespace engine
