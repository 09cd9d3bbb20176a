#include "platform/actions/ActionManager.h"

// Placeholder until the action runner lands: actions are never started.
namespace engine
{

struct ActionManager::Impl
{
};

ActionManager::ActionManager() : m_impl(new Impl()) {}
ActionManager::~ActionManager() { delete m_impl; }
void ActionManager::addAction(Action*, Node*, bool) {}
void ActionManager::removeAllActionsFromTarget(Node*) {}
void ActionManager::removeAction(Action*) {}
void ActionManager::removeActionByTag(int, Node*) {}
void ActionManager::removeAllActionsByTag(int, Node*) {}
Action* ActionManager::getActionByTag(int, const Node*) const { return nullptr; }
int ActionManager::getNumberOfRunningActionsInTarget(const Node*) const { return 0; }
void ActionManager::pauseTarget(Node*) {}
void ActionManager::resumeTarget(Node*) {}
void ActionManager::update(float) {}

} // namespace engine
