#pragma once

#include "platform/timeline/Keyframe.h"

namespace engine
{

// Keyframe of a node's opacity (0 to 255), tweened toward the next opacity keyframe.
class AlphaFrame : public Keyframe
{
public:
    // Autoreleased; opaque.
    static AlphaFrame* create();

    void setAlpha(uint8_t alpha) { m_alpha = alpha; }
    uint8_t getAlpha() const { return m_alpha; }

    void onEnter(Keyframe* nextFrame, int currentFrameIndex) override;
    AlphaFrame* clone() const override;

protected:
    AlphaFrame() = default;
    void onApply(float easedProgress) override;

private:
    uint8_t m_alpha = 255;
    // The next opacity keyframe's opacity, taken on entering; this one's when there is none.
    uint8_t m_nextAlpha = 255;
};

} // namespace engine
