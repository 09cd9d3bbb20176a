/*
 * Keeps nodes and their actions in two lists matched by index, and starts, stops and queries each
 * action through its tag on the node.
 */
#include "framework/layout/VKJsonAnimation.h"

#include "platform/actions/Action.h"
#include "platform/scene/Node.h"

#include <algorithm>

VKJsonAnimation::VKJsonAnimation(const std::string& name, bool loop) : m_name(name), m_isLoop(loop)
{
}

VKJsonAnimation::~VKJsonAnimation()
{
    for (engine::Action* action : m_actions)
        action->release();
}

void VKJsonAnimation::addNodeAction(engine::Node* node, engine::Action* action, float endSeconds)
{
    // Rejecting the pair as a whole keeps the lists equally long.
    if (!node || !action)
        return;
    action->retain();
    m_nodes.emplace_back(node);
    m_actions.push_back(action);
    // The longest action sets the duration: ends of 0.5, 1.2 and 0.8 give 1.2.
    m_duration = std::max(m_duration, endSeconds);
}

void VKJsonAnimation::play(bool stopOthers)
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
    {
        engine::Node* node = m_nodes[i].get();
        if (!node)
            continue;
        // The same action object runs again on every play, so its previous run has to be stopped
        // before runAction.
        if (stopOthers)
            node->stopAllActions();
        else
            node->stopActionByTag(m_actions[i]->getTag());
        node->runAction(m_actions[i]);
    }
}

void VKJsonAnimation::stop()
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
    {
        if (engine::Node* node = m_nodes[i].get())
            node->stopActionByTag(m_actions[i]->getTag());
    }
}

// True as soon as one living node still runs an action with the matching tag.
bool VKJsonAnimation::isPlaying() const
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
    {
        engine::Node* node = m_nodes[i].get();
        if (node && node->getActionByTag(m_actions[i]->getTag()))
            return true;
    }
    return false;
}
