/*
 * Wraps a label as a child node and keeps a callback that activate runs with the item as argument.
 */
#include "platform/nodes/MenuItemLabel.h"

#include "platform/log/Log.h"
#include "platform/nodes/Label.h"

namespace engine
{

MenuItemLabel* MenuItemLabel::create(const std::string& text, const Callback& callback)
{
    return create(Label::createWithSystemFont(text, "", kDefaultFontSize), callback);
}

MenuItemLabel* MenuItemLabel::create(Label* label, const Callback& callback)
{
    if (!label)
    {
        ENGINE_LOG("MenuItemLabel::create: no label");
        return nullptr;
    }
    auto* item = new MenuItemLabel();
    return autoreleaseIfInitialised(item, item->initWithLabel(label, callback));
}

bool MenuItemLabel::initWithLabel(Label* label, const Callback& callback)
{
    if (!Node::init())
        return false;
    m_label = label;
    m_callback = callback;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // With anchor and position at zero the label exactly covers the item's content rectangle,
    // which is the area Menu tests for touches.
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2::ZERO);
    addChild(label);
    setContentSize(label->getContentSize());
    return true;
}

void MenuItemLabel::setString(const std::string& text)
{
    m_label->setString(text);
    // The size is a copy taken here, so the text has to change through this method for the touch
    // area to follow.
    setContentSize(m_label->getContentSize());
}

void MenuItemLabel::activate()
{
    // Calling an empty std::function is an error, so an item without a callback does nothing.
    if (m_isEnabled && m_callback)
        m_callback(this);
}

} // namespace engine
