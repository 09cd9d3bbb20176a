#pragma once

#include "platform/timeline/Keyframe.h"

namespace engine
{

// Keyframe of a node's two rotation skews (degrees, positive clockwise), tweened toward the next one.
class RotationSkewFrame : public Keyframe
{
public:
    // Autoreleased; no rotation.
    static RotationSkewFrame* create();

    void setSkewX(float degrees) { m_skewX = degrees; }
    void setSkewY(float degrees) { m_skewY = degrees; }
    float getSkewX() const { return m_skewX; }
    float getSkewY() const { return m_skewY; }

    void onEnter(Keyframe* nextFrame, int currentFrameIndex) override;
    RotationSkewFrame* clone() const override;

protected:
    RotationSkewFrame() = default;
    void onApply(float easedProgress) override;

private:
    float m_skewX = 0.0f;
    float m_skewY = 0.0f;
    // To the next rotation skew keyframe, taken on entering.
    float m_distanceX = 0.0f;
    float m_distanceY = 0.0f;
};

} // namespace engine
