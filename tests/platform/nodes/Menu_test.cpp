/*
 * Sends taps to a Menu in two ways: directly through activateItemAt(), which takes a world point
 * and tells whether an item ran, and through simulated touches on a running scene. The direct
 * tests need no scene, just a parent node they retain themselves. The scene test adds a listener
 * behind the menu to see which touches get past it. In both cases the item's callback is the
 * evidence that it was activated.
 */
#include "platform/nodes/Menu.h"

#include "platform/nodes/Label.h"
#include "platform/nodes/MenuItemLabel.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerTouchOneByOne.h"
#include "platform/scene/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine
{
namespace
{

TEST(Menu, TapActivatesTheTopmostItemUnderThePoint)
{
    TestEngine engine;
    std::vector<std::string> taps;
    auto record = [&taps](MenuItemLabel* item) { taps.push_back(item->getLabel()->getString()); };
    MenuItemLabel* first = MenuItemLabel::create("First", record);
    MenuItemLabel* second = MenuItemLabel::create("Second", record);
    MenuItemLabel* off = MenuItemLabel::create("Off", record);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getContentSize(), first->getLabel()->getContentSize());
    EXPECT_GT(first->getContentSize().width, 0.0f);
    first->setPosition(200, 300);
    // Its left edge at the first one's centre: it overlaps the right half and, added later, is on top.
    second->setPosition(200 + second->getContentSize().width * 0.5f, 300);
    off->setPosition(600, 300);
    off->setEnabled(false);
    Node* parent = Node::create();
    // No scene owns this parent, so the test holds its own reference until the release() at the
    // end.
    parent->retain();
    Menu* menu = Menu::createWithItems({first, second, off});
    parent->addChild(menu);
    // Item positions are relative to the parent, so the first item's centre is at x 210 in the
    // world and the disabled one's at 610. The probes lie a quarter of the first item's width to
    // either side of 210: the left one is on the first item alone, the right one on both.
    parent->setPosition(10, 0);

    const float halfWidth = first->getContentSize().width * 0.5f;
    const struct
    {
        const char* label;
        Vec2 point;
        bool isActivated;
        const char* item;
    } cases[] = {
        {"centre of the first", Vec2(210 - halfWidth * 0.5f, 300), true, "First"},
        {"overlap goes to the top one", Vec2(210 + halfWidth * 0.5f, 300), true, "Second"},
        {"left of everything", Vec2(0, 300), false, ""},
        {"above", Vec2(210, 500), false, ""},
        {"disabled item", Vec2(610, 300), false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        taps.clear();
        EXPECT_EQ(menu->activateItemAt(c.point), c.isActivated);
        EXPECT_EQ(taps, c.isActivated ? std::vector<std::string>{c.item} : std::vector<std::string>{});
    }

    parent->setVisible(false);
    EXPECT_FALSE(menu->activateItemAt(Vec2(210 - halfWidth * 0.5f, 300)));
    // Shown again so that the next refusal can come just from the menu being disabled.
    parent->setVisible(true);
    menu->setEnabled(false);
    EXPECT_FALSE(menu->activateItemAt(Vec2(210 - halfWidth * 0.5f, 300)));
    parent->release();
}

TEST(Menu, TapOnStageActivatesAndIsSwallowed)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    int menuTaps = 0;
    MenuItemLabel* item = MenuItemLabel::create("Play", [&menuTaps](MenuItemLabel*) { ++menuTaps; });
    item->setPosition(300, 300);
    Menu* menu = Menu::createWithItems({item});
    scene->addChild(menu);
    // A listener behind the menu sees only the touches the menu does not claim.
    int behind = 0;
    Node* back = Node::create();
    // A z-order of -1 puts this node behind the menu, so its listener is asked after the menu.
    scene->addChild(back, -1);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&behind](Touch*, EventTouch*) {
        ++behind;
        // Returning false claims nothing, so the counter rises once per touch that arrives here.
        return false;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, back);

    engine.tap(Vec2(300, 300));
    EXPECT_EQ(menuTaps, 1);
    EXPECT_EQ(behind, 0);
    engine.tap(Vec2(10, 10));
    EXPECT_EQ(menuTaps, 1);
    EXPECT_EQ(behind, 1);
    // Down on the item, up elsewhere: nothing.
    engine.touchBegan(0, Vec2(300, 300));
    engine.touchEnded(0, Vec2(10, 10));
    EXPECT_EQ(menuTaps, 1);
}

TEST(Menu, CallbackMayRemoveTheMenu)
{
    TestEngine engine;
    Node* parent = Node::create();
    parent->retain();
    // The callback captures this variable by reference because the item has to exist before its
    // menu does. It must be assigned before the item is activated.
    Menu* menu = nullptr;
    int calls = 0;
    MenuItemLabel* back = MenuItemLabel::create("Back", [&](MenuItemLabel*) {
        ++calls;
        // Removal drops the parent's reference to the menu while activateItemAt() is still
        // running, so the menu and its item must survive until that call returns true.
        menu->removeFromParent();
    });
    back->setPosition(100, 100);
    menu = Menu::createWithItems({back});
    parent->addChild(menu);
    EXPECT_TRUE(menu->activateItemAt(Vec2(100, 100)));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    parent->release();
}

} // namespace
} // namespace engine
