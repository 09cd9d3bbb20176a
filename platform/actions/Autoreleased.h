// For platform/actions only: the last step of every create().
#pragma once

namespace engine
{

template <class T>
T* autoreleased(T* action)
{
    action->autorelease();
    return action;
}

} // namespace engine
