#include "platform/actions/PathAction.h"

#include "platform/scene/Node.h"

namespace engine
{

void PathAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    m_startPosition = target->getPosition();
    m_previousPosition = m_startPosition;
}

void PathAction::update(float progress)
{
    if (!m_target)
        return;
    // Whatever else moved the target since the previous step carries this action's path along with it.
    m_startPosition += m_target->getPosition() - m_previousPosition;
    const Vec2 position = m_startPosition + offsetAt(progress);
    m_target->setPosition(position);
    m_previousPosition = position;
}

} // namespace engine
