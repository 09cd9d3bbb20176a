#pragma once

namespace engine
{

class Bone;
struct IkConstraintData;

// An IK constraint of a skeleton instance: its data (borrowed) and the mix and bend direction that
// animations key. Applying it poses the constrained bones through Bone::updateWorldTransformWith, so their
// animated pose stays as it was.
class IkConstraint
{
public:
    explicit IkConstraint(const IkConstraintData& data);

    const IkConstraintData& getData() const { return *m_data; }
    // 0 leaves the bones as animated, 1 turns them fully to the target.
    float getMix() const { return m_mix; }
    void setMix(float mix) { m_mix = mix; }
    int getBendDirection() const { return m_bendDirection; }
    void setBendDirection(int bendDirection) { m_bendDirection = bendDirection; }
    void setToSetupPose();

    // Turns one bone to point at the target, or a parent and its child so the child's tip reaches it (or
    // reaches towards it as far as the two lengths allow). World transforms of the bones and the target
    // must be up to date; descendants of the bones are left for the caller to recompute. Rotations mix
    // the short way.
    static void apply(Bone& bone, const Bone& target, float mix, bool isCompressing, bool isStretching,
                      bool isUniform, float skeletonX, float skeletonY);
    static void apply(Bone& parent, Bone& child, const Bone& target, int bendDirection, bool isStretching,
                      float softness, float mix, float skeletonX, float skeletonY);

private:
    const IkConstraintData* m_data;
    float m_mix = 1.0f;
    int m_bendDirection = 1;
};

} // namespace engine
