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
    void setToSetupPose();

    // From the local pose and the parent's world transform (the parent must be up to date).
    // `skeletonX`/`skeletonY` offset a root bone.
    void updateWorldTransform(float skeletonX, float skeletonY);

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
    float m_a = 1.0f, m_b = 0.0f, m_c = 0.0f, m_d = 1.0f, m_worldX = 0.0f, m_worldY = 0.0f;
};

} // namespace engine
