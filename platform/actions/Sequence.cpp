/*
 * Holds the list of parts that ActionSerial plays in order, and adds up their durations for it.
 */
#include "platform/actions/Sequence.h"

#include "platform/actions/ActionList.h"
#include "platform/actions/Autoreleased.h"

namespace engine
{

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions)
{
    return autoreleased(new Sequence(upToFirstNull(actions)));
}

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions) : ActionSerial(0.0f), m_actions(actions)
{
    // A part listed twice is retained twice, matching the destructor's one release per entry.
    for (FiniteTimeAction* action : m_actions)
        action->retain();
    m_duration = getDurationFrom(0);
}

Sequence::~Sequence()
{
    for (FiniteTimeAction* action : m_actions)
        action->release();
}

float Sequence::getDurationFrom(size_t index) const
{
    // Added up afresh on each call, so a part whose duration has changed counts with its present
    // one; an index past the end gives 0.
    float total = 0.0f;
    for (size_t i = index; i < m_actions.size(); ++i)
        total += m_actions[i]->getDuration();
    return total;
}

Sequence* Sequence::clone() const
{
    return create(cloneAll(m_actions));
}

Sequence* Sequence::reverse() const
{
    // An empty result from reverseAll is taken as failure below, so an empty sequence has to be
    // handled first.
    if (m_actions.empty())
        return create(m_actions);
    std::vector<FiniteTimeAction*> reversed = reverseAll(m_actions, "Sequence::reverse");
    if (reversed.empty())
        return nullptr;
    return create(std::vector<FiniteTimeAction*>(reversed.rbegin(), reversed.rend()));
}

} // namespace engine
