/*
 * Builds a grid of text items in a single menu and wraps the layer in a modal dialog on the
 * running scene. Each grid item captures its scene number and passes it to onMenuItemClick, which
 * asks the registry before handing over to the scene switch. The Back item finds its dialog as the
 * layer's parent, so it depends on the layer being a direct child of that dialog.
 */
#include "game/core/TestGameMenu.h"

#include "framework/dialog/QJModalDialog.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/GameNumber.h"
#include "game/core/Loading.h"
#include "game/core/PLoader.h"
#include "platform/base/Ref.h"
#include "platform/log/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Menu.h"
#include "platform/nodes/MenuItemLabel.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

#include <vector>

namespace
{

constexpr const char* kLogTag = "VKUtils";
constexpr float kTitleFontSize = 28.0f;
// Four columns 250 apart, rows 60 apart, centred on a 1000-wide block.
constexpr int kColumns = 4;
constexpr float kColumnWidth = 250.0f;
constexpr float kRowHeight = 60.0f;

// An item whose label could not be made is left out (the item logged it).
void addItem(std::vector<engine::MenuItemLabel*>& items, engine::MenuItemLabel* item, const engine::Vec2& position)
{
    if (!item)
        return;
    item->setPosition(position);
    items.push_back(item);
}

} // namespace

QJModalDialog* TestGameMenu::show()
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // Each step runs only if the one before gave an object, so the single test of dialog below
    // covers every failure. A menu left without a dialog is autoreleased.
    TestGameMenu* menu = scene ? create() : nullptr;
    QJModalDialog* dialog = menu ? QJModalDialog::create(menu, true) : nullptr;
    if (!dialog)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s", "TestGameMenu::show",
            scene ? "the menu cannot be made" : "no running scene");
        return nullptr;
    }
    scene->addChild(dialog);
    dialog->show(kQJModalDialogAnimationBackEasedPop);
    return dialog;
}

TestGameMenu* TestGameMenu::create()
{
    auto* menu = new TestGameMenu();
    return engine::autoreleaseIfInitialised(menu, menu->init());
}

bool TestGameMenu::init()
{
    if (!VKLayer::init())
        return false;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float y0 = window.height * 0.5f + 120.0f;
    // 125 is half a column. A 1000-wide window puts the first column at 125; one 1363 wide shifts
    // the block by 181.5, to 306.5.
    const float left = 125.0f + (window.width - 1000.0f) * 0.5f;

    engine::Label* title = engine::Label::createWithSystemFont("Test Menu", "", kTitleFontSize);
    // A missing title is tolerated: the items below do not depend on it.
    if (title)
    {
        title->setPosition(window.width * 0.5f, y0 + 100.0f);
        addChild(title);
    }

    // The items live in this layer's menu, so they never outlive it; still they hold it weakly.
    engine::WeakPtr<TestGameMenu> self(this);
    std::vector<engine::MenuItemLabel*> items;
    float lastY = y0;
    for (int number = kFirstGameNumber; number <= kLastGameNumber; ++number)
    {
        engine::MenuItemLabel* item = engine::MenuItemLabel::create(
            Common::getGameName(static_cast<GameNumber>(number)), [self, number](engine::MenuItemLabel*) {
                if (TestGameMenu* menu = self.get())
                    menu->onMenuItemClick(number);
            });
        // Number 7 has index 6, so it goes to row 1, column 2: x is left + 500 and y is y0 - 60.
        // The cell comes from the number, not from the list's size, so an item that could not be
        // made leaves a gap instead of moving the later ones.
        const int index = number - kFirstGameNumber;
        lastY = y0 - static_cast<float>(index / kColumns) * kRowHeight;
        addItem(items, item, engine::Vec2(left + static_cast<float>(index % kColumns) * kColumnWidth, lastY));
    }

    engine::MenuItemLabel* back = engine::MenuItemLabel::create("Back", [self](engine::MenuItemLabel*) {
        TestGameMenu* menu = self.get();
        if (auto* dialog = menu ? dynamic_cast<QJModalDialog*>(menu->getParent()) : nullptr)
            dialog->close(-1);
    });
    // lastY still holds the height of the last grid row. Fifteen numbers fill four rows, so that
    // is y0 - 180 and this row lies at y0 - 280.
    const float backY = lastY - 100.0f;
    addItem(items, back, engine::Vec2(window.width * 0.5f, backY));

    engine::MenuItemLabel* hearts = engine::MenuItemLabel::create("AddHeart10", [](engine::MenuItemLabel*) {
        GameManager::getInstance()->addHeartNum(kHeartsAdded);
    });
    addItem(items, hearts, engine::Vec2(left + kColumnWidth, backY));

    engine::Menu* menu = engine::Menu::createWithItems(items);
    if (menu)
    {
        // With the menu at the layer's origin, the item positions worked out above count directly
        // as layer coordinates.
        menu->setPosition(0.0f, 0.0f);
        addChild(menu);
    }
    return true;
}

void TestGameMenu::onMenuItemClick(int gameNumber)
{
    // The grid lists numbers without asking the registry, so one that has no loader is ignored
    // here, at the click.
    if (PLoader::getLoader(static_cast<GameNumber>(gameNumber)))
        Loading::gotoScene(gameNumber, nullptr);
}
