/*
 * Records the target and changes the run id at start and stop; stop() leaves m_originalTarget, by
 * which ActionManager::removeAction finds the entry.
 */
#include "platform/actions/Action.h"

namespace engine
{

void Action::startWithTarget(Node* target)
{
    m_originalTarget = target;
    m_target = target;
    ++m_runId;
}

void Action::stop()
{
    m_target = nullptr;
    ++m_runId;
}

} // namespace engine
