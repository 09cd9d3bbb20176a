// For platform/actions only: the part lists of sequences and spawns.
#pragma once

#include <vector>

namespace engine
{

class FiniteTimeAction;

// The actions before the first null (the terminator of the variadic create forms).
std::vector<FiniteTimeAction*> upToFirstNull(const std::vector<FiniteTimeAction*>& actions);
// Autoreleased clones, in order.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions);
// Autoreleased reverses, in order; empty (with a log line naming the caller) when one has no reverse.
std::vector<FiniteTimeAction*> reverseAll(const std::vector<FiniteTimeAction*>& actions, const char* caller);

} // namespace engine
