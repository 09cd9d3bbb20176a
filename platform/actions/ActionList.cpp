/*
 * Builds the part lists that compound actions are made from. The lists hold plain pointers and
 * retain nothing, so a caller has to retain the parts it keeps before the autorelease pool drains.
 */
#include "platform/actions/ActionList.h"

#include "platform/actions/FiniteTimeAction.h"
#include "platform/log/Log.h"

namespace engine
{

std::vector<FiniteTimeAction*> upToFirstNull(const std::vector<FiniteTimeAction*>& actions)
{
    std::vector<FiniteTimeAction*> parts;
    for (FiniteTimeAction* action : actions)
    {
        // Whatever follows the null is ignored: {a, null, b} gives {a}.
        if (!action)
            break;
        parts.push_back(action);
    }
    return parts;
}

std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions)
{
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions.size());
    // Each part is dereferenced unchecked, so the list must hold no null, as upToFirstNull()
    // ensures.
    for (FiniteTimeAction* action : actions)
        copies.push_back(action->clone());
    return copies;
}

std::vector<FiniteTimeAction*> reverseAll(const std::vector<FiniteTimeAction*>& actions, const char* caller)
{
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(actions.size());
    for (FiniteTimeAction* action : actions)
    {
        FiniteTimeAction* part = action->reverse();
        if (!part)
        {
            ENGINE_LOG("%s: a part has no reverse", caller);
            // Reverses made so far are autoreleased, so dropping the list leaks nothing.
            return {};
        }
        reversed.push_back(part);
    }
    return reversed;
}

} // namespace engine
