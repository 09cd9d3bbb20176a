#pragma once

#include "platform/scene/Node.h"

#include <functional>
#include <string>

namespace engine
{

class Label;

// A menu entry showing a text label; calls its callback when its menu activates it. Its content size is
// the label's; the anchor is the middle. Main thread only.
class MenuItemLabel : public Node
{
public:
    // May remove the item or its menu from the tree.
    using Callback = std::function<void(MenuItemLabel* item)>;
    static constexpr float kDefaultFontSize = 32.0f;

    // Autoreleased. A system-font label of the text at the default size.
    static MenuItemLabel* create(const std::string& text, const Callback& callback);
    // Autoreleased; the label becomes the item's child. Null (and a log line) when label is null.
    static MenuItemLabel* create(Label* label, const Callback& callback);

    Label* getLabel() const { return m_label; }
    void setString(const std::string& text);
    void setEnabled(bool enabled) { m_isEnabled = enabled; }
    bool isEnabled() const { return m_isEnabled; }
    // Runs the callback (when enabled).
    void activate();

private:
    MenuItemLabel() = default;
    bool initWithLabel(Label* label, const Callback& callback);

    Label* m_label = nullptr;
    Callback m_callback;
    bool m_isEnabled = true;
};

} // namespace engine
