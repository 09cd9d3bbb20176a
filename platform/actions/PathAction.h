#pragma once

#include "platform/actions/ActionInterval.h"
#include "platform/base/Geometry.h"

namespace engine
{

// Base of the actions that move the target along a path of offsets from its start position (points, parent
// space). Moves compose: each step adds the change since this action's own previous step to the target's
// current position, so several moves on one node (a bob and a drive, a follow) or direct position changes
// during the move add up.
class PathAction : public ActionInterval
{
public:
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    explicit PathAction(float duration) : ActionInterval(duration) {}

    // Offset from the start position at the given progress; 0 at progress 0.
    virtual Vec2 offsetAt(float progress) const = 0;

private:
    Vec2 m_startPosition;
    Vec2 m_previousPosition;
};

} // namespace engine
