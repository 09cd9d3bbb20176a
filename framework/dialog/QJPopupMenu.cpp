/*
 * Keeps a toolbar's buttons as lists of tags and works out their places from the main button each
 * time they move. Opening sends the horizontal list out along x and the vertical list along y, one
 * step per button found. Closing brings each back to the main button and hides it, or puts it in
 * its fixed place. The public calls and main-button clicks go through doOpenMenu or doCloseMenu,
 * which set m_opened before moving anything, and reporting comes after the change. Buttons are
 * looked up by tag at every use, so a tag without a child is skipped.
 */
#include "framework/dialog/QJPopupMenu.h"

#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "framework/services/VKUtils.h"
#include "platform/actions/ActionEase.h"
#include "platform/actions/ActionInstant.h"
#include "platform/actions/DelayTime.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/Sequence.h"
#include "platform/base/Ref.h"
#include "platform/scene/Director.h"

#include <algorithm>

namespace
{

constexpr const char* kOpenedSuffix = "opened";
constexpr const char* kSuffixSeparator = "_";

void eraseFirst(std::vector<int>& list, int tag)
{
    // Erasing the end iterator is undefined, so an absent tag must be caught first; removeItem
    // relies on this, as a tag is rarely in all four lists.
    const auto found = std::find(list.begin(), list.end(), tag);
    if (found != list.end())
        list.erase(found);
}

} // namespace

QJPopupMenu::QJPopupMenu()
{
    setInvisibleBackKey(true);
}

QJPopupMenu* QJPopupMenu::create(const ClickCallback& callback)
{
    auto* menu = new QJPopupMenu();
    return engine::autoreleaseIfInitialised(menu, menu->init(callback));
}

bool QJPopupMenu::init(const ClickCallback& callback)
{
    if (!QJToolbar::init(callback))
        return false;
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(false);
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // The touch area is the whole window as measured here, so a tap far from the buttons still
    // reaches the callback below.
    setCustomizeTouchRect(engine::Rect(0.0f, 0.0f, window.width, window.height), false);
    engine::WeakPtr<QJPopupMenu> self(this);
    // Never takes the touch: it only watches for taps that no button in front of it took.
    setOnTouchAble([self](engine::Node*, VKTouchEvent*) {
        // The weak pointer is tested because the menu may be gone when the callback runs. No test
        // of isOpened is needed: closeMenu without force returns at once on a closed menu.
        QJPopupMenu* menu = self.get();
        if (menu && menu->isAutoCloseMenu())
            menu->closeMenu(true, false);
        return false;
    });
    return true;
}

VKButton* QJPopupMenu::setMainButton(const char* file, float x, float y, int tag, float scale,
    const char* selectedSuffix1, const char* selectedSuffix2, int z, int touchPriority)
{
    // The tag is stored even when the picture then fails to load. In that case the tag may match
    // no child, and opening or closing moves nothing; the recorded size stays as it was.
    m_mainButtonTag = tag;
    VKButton* button = addButton(file, x, y, tag, scale, selectedSuffix1, selectedSuffix2, z, touchPriority);
    if (button)
    {
        // The size as drawn sets the step between buttons: a picture 100 wide at scale 0.8 records
        // 80, and with the default space of 10 the horizontal step is 90.
        m_mainButtonWidth = button->getContentSize().width * button->getScaleX();
        m_mainButtonHeight = button->getContentSize().height * button->getScaleY();
    }
    return button;
}

void QJPopupMenu::setMainButtonTag(int tag)
{
    m_mainButtonTag = tag;
    closeListsAtOnce();
}

VKButton* QJPopupMenu::addListButton(std::vector<int>& list, std::vector<int>* fixedList, const char* file, int tag,
    float scale, const char* selectedSuffix1, const char* selectedSuffix2, int touchPriority)
{
    // A fixed tag goes into both lists: the full list decides its place when open, the fixed list
    // its place when closed. The tags are recorded even if addButton then returns null.
    if (fixedList)
        fixedList->push_back(tag);
    list.push_back(tag);
    return addButton(file, 0.0f, 0.0f, tag, scale, selectedSuffix1, selectedSuffix2, 0, touchPriority);
}

VKButton* QJPopupMenu::addHorizontalButton(const char* file, int tag, float scale, const char* selectedSuffix1,
    const char* selectedSuffix2, int touchPriority)
{
    return addListButton(m_horizontalTags, nullptr, file, tag, scale, selectedSuffix1, selectedSuffix2,
        touchPriority);
}

VKButton* QJPopupMenu::addVerticalButton(const char* file, int tag, float scale, const char* selectedSuffix1,
    const char* selectedSuffix2, int touchPriority)
{
    return addListButton(m_verticalTags, nullptr, file, tag, scale, selectedSuffix1, selectedSuffix2,
        touchPriority);
}

VKButton* QJPopupMenu::addFixedHorizontalButton(const char* file, int tag, float scale, const char* selectedSuffix1,
    const char* selectedSuffix2, int touchPriority)
{
    return addListButton(m_horizontalTags, &m_fixedHorizontalTags, file, tag, scale, selectedSuffix1,
        selectedSuffix2, touchPriority);
}

VKButton* QJPopupMenu::addFixedVerticalButton(const char* file, int tag, float scale, const char* selectedSuffix1,
    const char* selectedSuffix2, int touchPriority)
{
    return addListButton(m_verticalTags, &m_fixedVerticalTags, file, tag, scale, selectedSuffix1, selectedSuffix2,
        touchPriority);
}

VKButton* QJPopupMenu::setVerticalMoreGameButton(const char* file, int tag, float scale,
    const char* selectedSuffix1, const char* selectedSuffix2, int ignored, int touchPriority)
{
    return addFixedVerticalButton(file, tag, scale, selectedSuffix1, selectedSuffix2, touchPriority);
}

void QJPopupMenu::setHorizontalButtonTags(const std::vector<int>& tags)
{
    // Only the full list is replaced. The fixed list stays, so a new tag is treated as fixed only
    // if it was added as fixed earlier. Buttons whose tags drop out of the list are not moved.
    m_horizontalTags = tags;
    closeList(m_horizontalTags, m_fixedHorizontalTags, true, false);
}

void QJPopupMenu::setVerticalButtonTags(const std::vector<int>& tags)
{
    m_verticalTags = tags;
    closeList(m_verticalTags, m_fixedVerticalTags, false, false);
}

int QJPopupMenu::getTagIndex(const std::vector<int>& list, int tag)
{
    const auto found = std::find(list.begin(), list.end(), tag);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// The side of the window is judged in world coordinates, but the steps are used in the menu's own.
// With a step of 90, a 960-wide window and the main button at world x 900, 900 > 480 turns dx into
// -90, so buttons fly left. Exactly at the middle the step stays positive.
QJPopupMenu::Steps QJPopupMenu::flySteps(engine::Node* mainButton) const
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 world = convertToWorldSpace(mainButton->getPosition());
    Steps steps{static_cast<float>(m_buttonSpace) + m_mainButtonWidth,
        static_cast<float>(m_buttonSpace) + m_mainButtonHeight};
    if (world.x > window.width * 0.5f)
        steps.dx = -steps.dx;
    if (world.y > window.height * 0.5f)
        steps.dy = -steps.dy;
    return steps;
}

bool QJPopupMenu::doOpenMenu()
{
    engine::Node* mainButton = getChildByTag(m_mainButtonTag);
    if (m_opened || !mainButton)
        return false;
    m_opened = true;
    const Steps steps = flySteps(mainButton);
    const engine::Vec2 origin = mainButton->getPosition();
    // Place counts only buttons that exist, so a missing one leaves no gap. From x 900 with a step
    // of -90 the first two go to 810 and 720. A tag listed twice uses up two places and its button
    // ends in the later one.
    const auto flyOut = [this, &origin](const std::vector<int>& list, const engine::Vec2& step) {
        int place = 0;
        for (int tag : list)
        {
            engine::Node* button = getChildByTag(tag);
            if (!button)
                continue;
            ++place;
            // A fly-back still under way must be stopped, or it would go on pulling the button
            // home and then hide it.
            button->stopActionByTag(kFlyActionTag);
            engine::Action* fly = engine::Sequence::create(engine::Show::create(),
                engine::EaseBackOut::create(engine::MoveTo::create(kFlySeconds, origin + step * place)));
            fly->setTag(kFlyActionTag);
            button->runAction(fly);
        }
    };
    flyOut(m_horizontalTags, engine::Vec2(steps.dx, 0.0f));
    flyOut(m_verticalTags, engine::Vec2(0.0f, steps.dy));
    // Must follow the change of m_opened, which decides the picture.
    refreshMainItem();
    return true;
}

// Moves one list to its closed places without touching m_opened, so it also serves to lay out
// buttons after a list or tag change. Does nothing without a main button.
void QJPopupMenu::closeList(const std::vector<int>& list, const std::vector<int>& fixedList, bool horizontal,
    bool animated)
{
    engine::Node* mainButton = getChildByTag(m_mainButtonTag);
    if (!mainButton)
        return;
    const Steps steps = flySteps(mainButton);
    const engine::Vec2 step = horizontal ? engine::Vec2(steps.dx, 0.0f) : engine::Vec2(0.0f, steps.dy);
    const engine::Vec2 origin = mainButton->getPosition();
    const int mainZ = mainButton->getLocalZOrder();
    for (size_t i = 0; i < list.size(); ++i)
    {
        engine::Node* button = getChildByTag(list[i]);
        if (!button)
            continue;
        // Closed places count along the fixed list, not the full one. With tags 5, 6, 7 and only 7
        // fixed, 7 flies to place 3 when open and rests at place 1 when closed. Index -1 marks a
        // button that hides behind the main one.
        const int fixedIndex = getTagIndex(fixedList, list[i]);
        const engine::Vec2 fixedPlace = origin + step * static_cast<float>(fixedIndex + 1);
        if (animated)
        {
            button->stopActionByTag(kFlyActionTag);
            // The cast gives both branches one pointer type. Hide comes last in the sequence so
            // that the button stays visible while it flies back.
            engine::Action* fly = fixedIndex < 0
                ? static_cast<engine::Action*>(engine::Sequence::create(
                      engine::MoveTo::create(kFlySeconds, origin), engine::Hide::create()))
                : engine::MoveTo::create(kFlySeconds, fixedPlace);
            fly->setTag(kFlyActionTag);
            button->runAction(fly);
        }
        else if (fixedIndex < 0)
        {
            button->setVisible(false);
            button->setPosition(origin);
        }
        else
        {
            button->setPosition(fixedPlace);
        }
        // Puts the buttons behind the main one, earlier ones in front of later ones: with the main
        // button at z 5 they get 4, 3, 2. An animated close leaves the z order as it is.
        if (!animated)
            button->setLocalZOrder(mainZ - 1 - static_cast<int>(i));
    }
}

void QJPopupMenu::closeListsAtOnce()
{
    closeList(m_horizontalTags, m_fixedHorizontalTags, true, false);
    closeList(m_verticalTags, m_fixedVerticalTags, false, false);
}

// The lists are laid out even when the menu was already closed, which is what a forced close
// needs; the answer then is false, so closeMenu does not report.
bool QJPopupMenu::doCloseMenu(bool animated)
{
    const bool wasOpened = m_opened;
    m_opened = false;
    closeList(m_horizontalTags, m_fixedHorizontalTags, true, animated);
    closeList(m_verticalTags, m_fixedVerticalTags, false, animated);
    refreshMainItem();
    return wasOpened;
}

void QJPopupMenu::reportMainButton()
{
    if (engine::Node* mainButton = getChildByTag(m_mainButtonTag))
        QJToolbar::onMenuButtonClick(mainButton, nullptr);
}

void QJPopupMenu::openMenu(bool report)
{
    // The report runs the click callback, which may drop the last other reference to the menu; the
    // guard holds it until the method ends.
    engine::RefGuard keep(this);
    if (doOpenMenu() && report)
        reportMainButton();
}

void QJPopupMenu::closeMenu(bool report, bool force)
{
    if (!m_opened && !force)
        return;
    engine::RefGuard keep(this);
    if (doCloseMenu(!force) && report)
        reportMainButton();
}

void QJPopupMenu::toggleMenu(bool report)
{
    // With a main button present, either branch below is certain to change the state, so the
    // report needs no further test.
    if (!getChildByTag(m_mainButtonTag))
        return;
    engine::RefGuard keep(this);
    if (m_opened)
        doCloseMenu(true);
    else
        doOpenMenu();
    if (report)
        reportMainButton();
}

void QJPopupMenu::removeItem(int tag)
{
    engine::Node* button = getChildByTag(tag);
    if (!button)
        return;
    // Needed beyond the guard inside closeMenu, because the lists are still used here after its
    // report has run.
    engine::RefGuard keep(this);
    if (m_opened)
    {
        // The close must come before the tags are erased, since closeList finds the button through
        // them to fly it back. The 0.5 s wait outlasts the 0.2 s flight, and a menu reopened
        // meanwhile leaves the button alone because its tag is already gone.
        closeMenu(true, false);
        button->runAction(engine::Sequence::create(engine::DelayTime::create(kRemoveDelaySeconds),
            engine::RemoveSelf::create(true)));
    }
    else
    {
        button->removeFromParentAndCleanup(true);
    }
    eraseFirst(m_horizontalTags, tag);
    eraseFirst(m_verticalTags, tag);
    eraseFirst(m_fixedHorizontalTags, tag);
    eraseFirst(m_fixedVerticalTags, tag);
}

void QJPopupMenu::refreshMainItem()
{
    // The cast gives null both for a missing main button and for one that is not a VKSprite, so
    // either is left as it is.
    auto* sprite = dynamic_cast<VKSprite*>(getChildByTag(m_mainButtonTag));
    if (!sprite)
        return;
    if (m_opened)
        sprite->loadSpriteTextureAddSuffix(kSuffixSeparator, kOpenedSuffix, false);
    else
        sprite->loadSpriteTextureRemoveSuffix(kSuffixSeparator, false);
}

void QJPopupMenu::onMenuButtonClick(engine::Node* node, VKTouchEvent* event)
{
    engine::RefGuard keep(this);
    // Toggles without a report because the base call below delivers this click with its real
    // event. Doing it first lets the callback see the new state in isOpened.
    if (node && node->getTag() == m_mainButtonTag)
        toggleMenu(false);
    QJToolbar::onMenuButtonClick(node, event);
}

void QJPopupMenu::onEnter()
{
    QJToolbar::onEnter();
    // World positions depend on the ancestors, so the fly direction is worked out again once the
    // menu has entered. This also places buttons that were added at (0, 0).
    closeListsAtOnce();
}
