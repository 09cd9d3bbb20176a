#pragma once

#include "framework/dialog/QJToolbar.h"

#include <vector>

// A toolbar with one main button whose horizontal and vertical buttons fly out from it towards the middle of
// the screen and back. Fixed buttons stay shown, in their own places, while the menu is closed. The back key
// may click a hidden button (the home button of a closed menu). Made by create(), kept by its parent. Main
// thread only.
//
// Reports: a main-button click reaches the click callback (with a null event) through the toolbar's own
// onMenuButtonClick, so it never toggles the menu again.
class QJPopupMenu : public QJToolbar
{
public:
    // Action tag of the fly-out moves.
    static constexpr int kFlyActionTag = 9681;
    // Seconds of a fly-out or fly-back move.
    static constexpr float kFlySeconds = 0.2f;
    // Seconds removeItem waits on an open menu, so the button first flies back.
    static constexpr float kRemoveDelaySeconds = 0.5f;

    // Autoreleased; null when the layer cannot be initialised.
    static QJPopupMenu* create(const ClickCallback& callback);

    // Makes tag the main button tag and adds the button (see addButton); the main button size is its content
    // size times its scale. Null when the picture cannot be loaded.
    VKButton* setMainButton(const char* file, float x, float y, int tag, float scale, const char* selectedSuffix1,
        const char* selectedSuffix2, int z, int touchPriority);
    // Both lists are put in their closed places at once.
    void setMainButtonTag(int tag);
    int getMainButtonTag() const { return m_mainButtonTag; }

    // Append the tag to the list of that direction (and to its fixed list), then addButton at (0, 0), z 0.
    VKButton* addHorizontalButton(const char* file, int tag, float scale, const char* selectedSuffix1,
        const char* selectedSuffix2, int touchPriority);
    VKButton* addVerticalButton(const char* file, int tag, float scale, const char* selectedSuffix1,
        const char* selectedSuffix2, int touchPriority);
    VKButton* addFixedHorizontalButton(const char* file, int tag, float scale, const char* selectedSuffix1,
        const char* selectedSuffix2, int touchPriority);
    VKButton* addFixedVerticalButton(const char* file, int tag, float scale, const char* selectedSuffix1,
        const char* selectedSuffix2, int touchPriority);
    // addFixedVerticalButton; the sixth argument is not used.
    VKButton* setVerticalMoreGameButton(const char* file, int tag, float scale, const char* selectedSuffix1,
        const char* selectedSuffix2, int ignored, int touchPriority);
    // Replace the list with a copy and put its buttons in their closed places at once.
    void setHorizontalButtonTags(const std::vector<int>& tags);
    void setVerticalButtonTags(const std::vector<int>& tags);
    int getHorizontalButtonCount() const { return static_cast<int>(m_horizontalTags.size()); }
    int getVerticalButtonCount() const { return static_cast<int>(m_verticalTags.size()); }
    // Index of the first equal tag; -1 when absent.
    static int getTagIndex(const std::vector<int>& list, int tag);

    bool isOpened() const { return m_opened; }
    int getButtonSpace() const { return m_buttonSpace; }
    void setButtonSpace(int space) { m_buttonSpace = space; }
    // On: a touch that no node in front of the menu takes closes an open menu (animated, reported); the
    // touch goes on to what lies beneath.
    bool isAutoCloseMenu() const { return m_autoCloseMenu; }
    void setAutoCloseMenu(bool autoClose) { m_autoCloseMenu = autoClose; }

    // Each reports a main-button click (with report) only when it changed the menu's state; toggleMenu
    // always changes it. Nothing happens without a main button.
    // Opens (animated) a closed menu.
    void openMenu(bool report);
    // Closes an open menu, animated; force closes at once, also a closed menu (putting every button in its
    // closed place).
    void closeMenu(bool report, bool force);
    void toggleMenu(bool report);
    // Removes the button of that tag from the menu and from every list (first occurrence each). On an open
    // menu the menu first closes (reported) and the button goes kRemoveDelaySeconds later; on a closed one at
    // once. Nothing for an unknown tag.
    void removeItem(int tag);
    // The main button shows its picture with "_opened" before the extension while open, without it while
    // closed (framework sprites only).
    void refreshMainItem();

    // A main-button click toggles the menu first.
    void onMenuButtonClick(engine::Node* node, VKTouchEvent* event) override;
    // Then puts both lists in their closed places at once.
    void onEnter() override;

protected:
    QJPopupMenu();
    bool init(const ClickCallback& callback) override;

private:
    struct Steps
    {
        float dx;
        float dy;
    };

    VKButton* addListButton(std::vector<int>& list, std::vector<int>* fixedList, const char* file, int tag,
        float scale, const char* selectedSuffix1, const char* selectedSuffix2, int touchPriority);
    // Horizontal and vertical steps from the main button, each pointing towards the middle of the window.
    Steps flySteps(engine::Node* mainButton) const;
    // Answer whether the state changed.
    bool doOpenMenu();
    bool doCloseMenu(bool animated);
    void closeList(const std::vector<int>& list, const std::vector<int>& fixedList, bool horizontal,
        bool animated);
    void closeListsAtOnce();
    void reportMainButton();

    int m_mainButtonTag = kMainButtonTag;
    float m_mainButtonWidth = 0.0f;
    float m_mainButtonHeight = 0.0f;
    std::vector<int> m_horizontalTags;
    std::vector<int> m_verticalTags;
    std::vector<int> m_fixedHorizontalTags;
    std::vector<int> m_fixedVerticalTags;
    bool m_opened = false;
    int m_buttonSpace = 10;
    bool m_autoCloseMenu = false;
};
