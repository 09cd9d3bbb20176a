#pragma once

#include "platform/actions/PathAction.h"

namespace engine
{

// Moves the target by an offset (points, parent space) in a straight line; composes with other moves.
class MoveBy : public PathAction
{
public:
    // Autoreleased.
    static MoveBy* create(float duration, const Vec2& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    MoveBy(float duration, const Vec2& delta) : PathAction(duration), m_delta(delta) {}
    Vec2 offsetAt(float progress) const override { return m_delta * progress; }

    Vec2 m_delta;
};

// Moves the target to a position; the offset is taken from the position at start. Composes like MoveBy.
class MoveTo : public MoveBy
{
public:
    // Autoreleased.
    static MoveTo* create(float duration, const Vec2& position);

    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;
    // No reverse: null.
    MoveTo* reverse() const override { return nullptr; }

private:
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, Vec2()), m_endPosition(position) {}

    Vec2 m_endPosition;
};

} // namespace engine
