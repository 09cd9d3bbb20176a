#pragma once

#include "platform/scene/Node.h"

#include <vector>

namespace engine
{

class MenuItemLabel;

// A node holding menu items. Touch input reaches it through activateItemAt, which the touch hookup calls
// with the world point of a tap. Main thread only.
class Menu : public Node
{
public:
    // Autoreleased; the items become children in order.
    static Menu* createWithItems(const std::vector<MenuItemLabel*>& items);

    void setEnabled(bool enabled) { m_isEnabled = enabled; }
    bool isEnabled() const { return m_isEnabled; }
    // Activates the topmost visible, enabled item whose content rectangle holds the point (world space)
    // while the menu and its ancestors are visible. True when an item was activated. The callback may remove
    // the menu: the menu is kept alive until the call returns.
    bool activateItemAt(const Vec2& worldPoint);

private:
    Menu() = default;

    bool m_isEnabled = true;
};

} // namespace engine
