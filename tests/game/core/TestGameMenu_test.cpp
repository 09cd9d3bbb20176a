/*
 * Opens the test menu over an empty scene, taps its entries and checks what follows: a scene
 * switch, no effect, closing, or more hearts. showMenu has to run before item and tapItem, because
 * both search the dialog that it stores in m_dialog. Entries are found by their text and tapped at
 * their world position, so a test goes through the engine's touch handling and does not call the
 * menu's handlers itself.
 */
#include "game/core/TestGameMenu.h"

#include "SceneSwitchTestSupport.h"
#include "framework/dialog/QJModalDialog.h"
#include "framework/nodes/VKBase.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/PLoader.h"
#include "platform/base/Ref.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Menu.h"
#include "platform/nodes/MenuItemLabel.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>

using engine::Vec2;
using scene_switch_probe::runningSwitch;

namespace
{

// A plain running scene; the menu is shown over it and tapped once its show animation has ended. Game 5 has
// a stand-in scene, game 12 none.
class TestGameMenuTest : public SceneSwitchTest
{
protected:
    void SetUp() override
    {
        SceneSwitchTest::SetUp();
        // The manager is a process-wide singleton, so one left by an earlier test is dropped
        // before this test asks for its own.
        GameManager::destroy();
        scene_switch_probe::ensureRegistered<GameNumberTent>();
        // The list is shared by all tests in the process. Clearing it lets a test compare the
        // whole list with just the scenes it opened itself.
        scene_switch_probe::createdStandIns().clear();
        m_scene = engine::Scene::create();
        m_engine.runScene(m_scene);
    }

    void TearDown() override
    {
        SceneSwitchTest::TearDown();
        GameManager::destroy();
    }

    QJModalDialog* showMenu()
    {
        QJModalDialog* dialog = TestGameMenu::show();
        // Held weakly, so the pointer turns null when the menu is removed, and item then finds
        // nothing instead of reading a dead dialog.
        m_dialog = dialog;
        m_engine.stepSeconds(0.6f);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one. A null dialog is reported here and still handed to the
        // caller.
        EXPECT_TRUE(dialog && dialog->isShown());
        return dialog;
    }

    // The item showing text, or null.
    engine::MenuItemLabel* item(const std::string& text) const
    {
        engine::Node* content = m_dialog.get() ? m_dialog.get()->getContentNode() : nullptr;
        // Searches two levels, the menus in the content and then the labels in each menu. A
        // missing dialog, content or menu gives an empty list, so the search ends in null. The
        // conditional yields a vector of its own, which the loop keeps alive while it runs.
        for (engine::Node* child : content ? content->getChildren() : std::vector<engine::Node*>())
        {
            auto* menu = dynamic_cast<engine::Menu*>(child);
            for (engine::Node* node : menu ? menu->getChildren() : std::vector<engine::Node*>())
            {
                auto* entry = dynamic_cast<engine::MenuItemLabel*>(node);
                if (entry && entry->getLabel() && entry->getLabel()->getString() == text)
                    return entry;
            }
        }
        return nullptr;
    }

    void tapItem(const std::string& text)
    {
        engine::MenuItemLabel* entry = item(text);
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_NE(entry, nullptr) << text;
        // The entry's position is relative to its menu, so the parent does the conversion to world
        // space.
        m_engine.tap(entry->getParent()->convertToWorldSpace(entry->getPosition()));
    }

    engine::Scene* m_scene = nullptr;
    engine::WeakPtr<QJModalDialog> m_dialog;
};

std::string gameName(int number)
{
    return Common::getGameName(static_cast<GameNumber>(number));
}

} // namespace

TEST_F(TestGameMenuTest, ListsScenesOneToFifteenInFourColumns)
{
    showMenu();
    ASSERT_NE(m_dialog.get(), nullptr);
    EXPECT_EQ(m_dialog.get()->getParent(), m_scene);
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // Four columns of 250 make a block 1000 wide, centred in the window, and 125 is half a column.
    // In a window 1200 wide, left is 125 + 100 = 225 and the columns stand at 225, 475, 725 and
    // 975.
    const float left = 125.0f + (window.width - 1000.0f) * 0.5f;
    const float y0 = window.height * 0.5f + 120.0f;
    // Scene n stands in column (n - 1) % 4 and row (n - 1) / 4, with rows 60 apart going down. For
    // 15 that is column 2 and row 3, hence left + 500 and y0 - 180.
    const struct
    {
        const char* label;
        std::string text;
        Vec2 position;
    } cases[] = {
        {"first", gameName(1), Vec2(left, y0)},
        {"end of the first row", gameName(4), Vec2(left + 750.0f, y0)},
        {"start of the second row", gameName(5), Vec2(left, y0 - 60.0f)},
        {"the finish popup's number", gameName(12), Vec2(left + 750.0f, y0 - 120.0f)},
        {"last", gameName(15), Vec2(left + 500.0f, y0 - 180.0f)},
        {"back", "Back", Vec2(window.width * 0.5f, y0 - 280.0f)},
        {"hearts", "AddHeart10", Vec2(left + 250.0f, y0 - 280.0f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::MenuItemLabel* entry = item(c.text);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getPosition(), c.position);
    }
    // With the menu at the origin, the entry positions checked above are also positions in the
    // dialog's content. The 17 children are the 15 scenes plus Back and AddHeart10.
    const engine::Node* menu = item("Back")->getParent();
    EXPECT_EQ(menu->getPosition(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(menu->getChildrenCount(), 17u);

    const engine::Label* title = nullptr;
    // Keeps the first label found directly in the content; once title is set, later children no
    // longer change it.
    for (engine::Node* child : m_dialog.get()->getContentNode()->getChildren())
        title = title ? title : dynamic_cast<engine::Label*>(child);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Test Menu");
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 28.0f);
    EXPECT_EQ(title->getPosition(), Vec2(window.width * 0.5f, y0 + 100.0f));
}

TEST_F(TestGameMenuTest, ARegisteredSceneOpensWithoutData)
{
    showMenu();
    tapItem(gameName(GameNumberTent));
    // The switch is already running after the tap and knows its target. The scene counts as
    // created only after finishSwitch has played the switch to its end.
    Loading* curtain = runningSwitch();
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->getNextGameNumber(), GameNumberTent);
    finishSwitch();
    // Exactly one scene was created, and the 0 beside its number is the data it was given.
    EXPECT_EQ(scene_switch_probe::createdStandIns(), (std::vector<std::pair<int, intptr_t>>{{GameNumberTent, 0}}));
}

TEST_F(TestGameMenuTest, TheFinishPopupsNumberOpensNothing)
{
    // The test has a meaning only while this number has no loader, so that is checked before the
    // menu opens.
    ASSERT_EQ(PLoader::getLoader(GameNumberFinishPopup), nullptr);
    QJModalDialog* dialog = showMenu();
    tapItem(gameName(GameNumberFinishPopup));
    // A few frames give a switch that starts late the chance to show up before its absence is
    // checked.
    m_engine.step(3);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_EQ(runningSwitch(), nullptr);
    EXPECT_EQ(m_engine.countLogLines("no registered scene"), 0) << "the switch is not even asked";
    EXPECT_TRUE(dialog->isShown());
}

TEST_F(TestGameMenuTest, BackClosesAndRemovesTheMenu)
{
    QJModalDialog* dialog = showMenu();
    tapItem("Back");
    // Closing takes time: right after the tap the dialog still exists, but its content no longer
    // accepts input. The extra 0.1 s below carries the clock past the moment of removal.
    EXPECT_FALSE(VKBase::convertToVKBase(dialog->getContentNode())->isEnabled()) << "closing";
    m_engine.stepSeconds(QJModalDialog::kCloseRemoveSeconds + 0.1f);
    EXPECT_EQ(m_dialog.get(), nullptr);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
}

TEST_F(TestGameMenuTest, AddHeart10AddsTenHearts)
{
    // At the top level the hearts are kept, so the sum shows.
    engine::KeyValueStore::getInstance().setIntegerForKey("gameLevel", GameManager::kMaxGameLevel);
    GameManager::getInstance()->setHeartNum(3);
    QJModalDialog* dialog = showMenu();
    tapItem("AddHeart10");
    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 13);
    // The second tap goes from 13 to 23, so the entry adds to the current number and the menu
    // stays usable after a tap.
    tapItem("AddHeart10");
    EXPECT_EQ(GameManager::getInstance()->getHeartNum(), 23);
    EXPECT_TRUE(dialog->isShown());
}
