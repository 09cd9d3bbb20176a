#pragma once

#include <string>

namespace engine
{

// A named event with an opaque payload: a pointer, null, or a small integer carried in the pointer.
// The payload is borrowed for the dispatch; the sender owns it.
class EventCustom
{
public:
    EventCustom(const std::string& name, void* userData) : m_name(name), m_userData(userData) {}

    const std::string& getEventName() const { return m_name; }
    void* getUserData() const { return m_userData; }

private:
    std::string m_name;
    void* m_userData;
};

} // namespace engine
