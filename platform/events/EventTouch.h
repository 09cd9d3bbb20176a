#pragma once

#include <vector>

namespace engine
{

class Touch;

// One touch phase for one or more fingers, built by the input view and handed to the dispatcher.
// The touches are borrowed: valid for the length of the dispatch.
class EventTouch
{
public:
    enum class EventCode
    {
        Began,
        Moved,
        Ended,
        Cancelled,
    };

    EventTouch(EventCode code, const std::vector<Touch*>& touches) : m_code(code), m_touches(touches) {}

    EventCode getEventCode() const { return m_code; }
    const std::vector<Touch*>& getTouches() const { return m_touches; }

private:
    EventCode m_code;
    std::vector<Touch*> m_touches;
};

} // namespace engine
