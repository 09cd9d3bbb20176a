#pragma once

#include "platform/timeline/Keyframe.h"

namespace engine
{

// Keyframe of a node's position (points, parent space), tweened toward the next position keyframe.
class PositionFrame : public Keyframe
{
public:
    // Autoreleased; at (0, 0).
    static PositionFrame* create();

    // Read and written by callers that move a whole animation; takes effect the next time the keyframe is
    // entered.
    void setPosition(const Vec2& position) { m_position = position; }
    const Vec2& getPosition() const { return m_position; }

    void onEnter(Keyframe* nextFrame, int currentFrameIndex) override;
    PositionFrame* clone() const override;

protected:
    PositionFrame() = default;
    void onApply(float easedProgress) override;

private:
    Vec2 m_position;
    // To the next position keyframe, taken on entering; zero when there is none.
    Vec2 m_distance;
};

} // namespace engine
