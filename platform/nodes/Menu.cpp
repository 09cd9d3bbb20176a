#include "platform/nodes/Menu.h"

#include "platform/nodes/MenuItemLabel.h"

namespace engine
{

Menu* Menu::createWithItems(const std::vector<MenuItemLabel*>& items)
{
    auto* menu = new Menu();
    const bool isInitialised = menu->init();
    for (MenuItemLabel* item : items)
    {
        if (item)
            menu->addChild(item);
    }
    return autoreleaseIfInitialised(menu, isInitialised);
}

bool Menu::activateItemAt(const Vec2& worldPoint)
{
    if (!m_isEnabled)
        return false;
    for (const Node* node = this; node; node = node->getParent())
    {
        if (!node->isVisible())
            return false;
    }
    sortAllChildren();
    // Children are in drawing order: the last one drawn is on top.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
    {
        auto* item = dynamic_cast<MenuItemLabel*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        const Vec2 local = item->convertToNodeSpace(worldPoint);
        if (!Rect(Vec2::ZERO, item->getContentSize()).containsPoint(local))
            continue;
        RefGuard keepMenu(this);
        RefGuard keepItem(item);
        item->activate();
        return true;
    }
    return false;
}

} // namespace engine
