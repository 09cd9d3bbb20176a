#pragma once

#include "platform/actions/PathAction.h"

namespace engine
{

// Moves the target by an offset in a number of parabolic jumps of the given height (points; negative jumps
// downwards). Composes with other moves.
class JumpBy : public PathAction
{
public:
    // Autoreleased.
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);

    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    JumpBy(float duration, const Vec2& delta, float height, int jumps)
        : PathAction(duration), m_delta(delta), m_height(height), m_jumps(jumps)
    {
    }
    Vec2 offsetAt(float progress) const override;

    Vec2 m_delta;
    float m_height;
    int m_jumps;
};

// Jumps to a position; the offset is taken from the position at start.
class JumpTo : public JumpBy
{
public:
    // Autoreleased.
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);

    void startWithTarget(Node* target) override;
    JumpTo* clone() const override;
    // No reverse: null.
    JumpTo* reverse() const override { return nullptr; }

private:
    JumpTo(float duration, const Vec2& position, float height, int jumps)
        : JumpBy(duration, Vec2(), height, jumps), m_endPosition(position)
    {
    }

    Vec2 m_endPosition;
};

} // namespace engine
