#pragma once

#include "platform/timeline/Keyframe.h"

namespace engine
{

// Keyframe that sets a node's anchor point (normalised) on entering; never tweened.
class AnchorPointFrame : public Keyframe
{
public:
    // Autoreleased; anchor (0, 0).
    static AnchorPointFrame* create();

    void setAnchorPoint(const Vec2& anchor) { m_anchorPoint = anchor; }
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }

    void onEnter(Keyframe* nextFrame, int currentFrameIndex) override;
    AnchorPointFrame* clone() const override;

protected:
    AnchorPointFrame() = default;

private:
    Vec2 m_anchorPoint;
};

} // namespace engine
