#pragma once

#include "platform/scene/Node.h"

#include <vector>

namespace engine
{

class MenuItemLabel;

// A node holding menu items. A touch that begins on an item is claimed (and swallowed); when it ends on an
// item, that item is activated. Main thread only.
class Menu : public Node
{
public:
    // Autoreleased; the items become children in order.
    static Menu* createWithItems(const std::vector<MenuItemLabel*>& items);
    // Registers the menu's touch listener (scene-graph order; paused while the menu is off stage).
    bool init() override;

    void setEnabled(bool enabled) { m_isEnabled = enabled; }
    bool isEnabled() const { return m_isEnabled; }
    // Activates the topmost visible, enabled item whose content rectangle holds the point (world space)
    // while the menu and its ancestors are visible. True when an item was activated. The callback may remove
    // the menu: the menu is kept alive until the call returns.
    bool activateItemAt(const Vec2& worldPoint);

private:
    // The item activateItemAt would pick, or null.
    MenuItemLabel* itemAt(const Vec2& worldPoint);

    Menu() = default;

    bool m_isEnabled = true;
};

} // namespace engine
