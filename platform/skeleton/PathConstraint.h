#pragma once

#include <vector>

namespace engine
{

class Skeleton;
struct PathConstraintData;

// A path constraint of a skeleton instance: its data (borrowed) and the position, spacing and mixes that
// animations key.
class PathConstraint
{
public:
    explicit PathConstraint(const PathConstraintData& data);

    const PathConstraintData& getData() const { return *m_data; }
    float getPosition() const { return m_position; }
    void setPosition(float position) { m_position = position; }
    float getSpacing() const { return m_spacing; }
    void setSpacing(float spacing) { m_spacing = spacing; }
    float getRotateMix() const { return m_rotateMix; }
    float getTranslateMix() const { return m_translateMix; }
    void setMixes(float rotate, float translate);
    void setToSetupPose();

    // Lays the constrained bones along the path attachment the target slot shows; nothing when it shows
    // another attachment or a path without curves. World transforms of the bones and of the path's bones
    // must be up to date; the constrained bones' descendants are left for the caller to recompute.
    void apply(Skeleton& skeleton);

private:
    // Skeleton-space point and tangent (radians) at `distance` along the curves measured last.
    struct Sample
    {
        float x = 0.0f;
        float y = 0.0f;
        float angle = 0.0f;
    };
    Sample sampleAt(float distance, bool isClosed) const;

    const PathConstraintData* m_data;
    float m_position = 0.0f;
    float m_spacing = 0.0f;
    float m_rotateMix = 1.0f;
    float m_translateMix = 1.0f;
    // Scratch, kept between frames: the path's world vertices, its curves' control points (8 floats
    // each), their cumulative lengths, and per curve the cumulative lengths of its sampled segments.
    std::vector<float> m_world;
    std::vector<float> m_curves;
    std::vector<float> m_lengths;
    std::vector<float> m_segments;
    std::vector<float> m_distances;
    std::vector<float> m_boneLengths;
    std::vector<Sample> m_samples;
};

} // namespace engine
