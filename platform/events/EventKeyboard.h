#pragma once

namespace engine
{

// The keys the game listens for; the host maps its own codes here (escape and the back button to Back).
enum class KeyCode
{
    Unknown,
    Back,
    Menu,
};

// A key release handed to the keyboard listeners.
class EventKeyboard
{
public:
    explicit EventKeyboard(KeyCode key) : m_key(key) {}
    KeyCode getKeyCode() const { return m_key; }

private:
    KeyCode m_key;
};

} // namespace engine
