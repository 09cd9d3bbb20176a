#pragma once

#include "platform/timeline/Keyframe.h"

namespace engine
{

// Keyframe of a node's X and Y scale, tweened toward the next scale keyframe.
class ScaleFrame : public Keyframe
{
public:
    // Autoreleased; scale 1.
    static ScaleFrame* create();

    void setScaleX(float scaleX) { m_scaleX = scaleX; }
    void setScaleY(float scaleY) { m_scaleY = scaleY; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    void onEnter(Keyframe* nextFrame, int currentFrameIndex) override;
    ScaleFrame* clone() const override;

protected:
    ScaleFrame() = default;
    void onApply(float easedProgress) override;

private:
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    // To the next scale keyframe, taken on entering.
    float m_distanceX = 0.0f;
    float m_distanceY = 0.0f;
};

} // namespace engine
