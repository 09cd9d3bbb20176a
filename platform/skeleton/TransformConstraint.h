#pragma once

namespace engine
{

class Bone;
struct TransformConstraintData;

// A transform constraint of a skeleton instance: its data (borrowed) and the four mixes that animations key.
class TransformConstraint
{
public:
    explicit TransformConstraint(const TransformConstraintData& data);

    const TransformConstraintData& getData() const { return *m_data; }
    // Each in 0..1: 0 leaves that part of the bones as posed, 1 takes it fully from the target.
    float getRotateMix() const { return m_rotateMix; }
    float getTranslateMix() const { return m_translateMix; }
    float getScaleMix() const { return m_scaleMix; }
    float getShearMix() const { return m_shearMix; }
    void setMixes(float rotate, float translate, float scale, float shear);
    void setToSetupPose();
    bool hasEffect() const;

    // Poses one constrained bone from the target. World transforms of both must be up to date; the bone's
    // descendants are left for the caller to recompute. Rotations mix the short way.
    void apply(Bone& bone, const Bone& target, float skeletonX, float skeletonY) const;

private:
    void applyWorld(Bone& bone, const Bone& target, float skeletonX, float skeletonY) const;
    void applyLocal(Bone& bone, const Bone& target, float skeletonX, float skeletonY) const;

    const TransformConstraintData* m_data;
    float m_rotateMix = 1.0f;
    float m_translateMix = 1.0f;
    float m_scaleMix = 1.0f;
    float m_shearMix = 1.0f;
};

} // namespace engine
