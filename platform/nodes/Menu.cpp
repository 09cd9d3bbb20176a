/*
 * Finds which menu item lies under a touch and activates it when the touch ends. init registers
 * the touch listener; its two callbacks and activateItemAt share itemAt as the one hit test, so
 * claiming and activating follow the same rules.
 */
#include "platform/nodes/Menu.h"

#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerTouchOneByOne.h"
#include "platform/events/Touch.h"
#include "platform/nodes/MenuItemLabel.h"
#include "platform/scene/Director.h"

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

bool Menu::init()
{
    if (!Node::init())
        return false;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The listener goes with the node, so the callbacks never outlive the menu.
    listener->onTouchBegan = [this](Touch* touch, EventTouch*) { return itemAt(touch->getLocation()) != nullptr; };
    // The item is looked up afresh at the point of release: sliding from one item to another
    // activates the second, and releasing beside the items activates none.
    listener->onTouchEnded = [this](Touch* touch, EventTouch*) { activateItemAt(touch->getLocation()); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

MenuItemLabel* Menu::itemAt(const Vec2& worldPoint)
{
    if (!m_isEnabled)
        return nullptr;
    for (const Node* node = this; node; node = node->getParent())
    {
        if (!node->isVisible())
            return nullptr;
    }
    // The reverse walk below relies on the children being in drawing order, so the sort has to
    // come first.
    sortAllChildren();
    // Children are in drawing order: the last one drawn is on top.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
    {
        auto* item = dynamic_cast<MenuItemLabel*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        // The point is taken into the item's own space, so the test follows the item's position,
        // scale and rotation.
        if (Rect(Vec2::ZERO, item->getContentSize()).containsPoint(item->convertToNodeSpace(worldPoint)))
            return item;
    }
    return nullptr;
}

bool Menu::activateItemAt(const Vec2& worldPoint)
{
    MenuItemLabel* item = itemAt(worldPoint);
    if (!item)
        return false;
    RefGuard keepMenu(this);
    RefGuard keepItem(item);
    item->activate();
    return true;
}

} // namespace engine
