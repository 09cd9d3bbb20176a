/*
 * Presses keys and taps buttons on toolbars and popup menus in a running scene, then checks which
 * callbacks run and which platform actions are recorded. Time moves only when a test steps the
 * engine, at 60 frames a second, so the 800 ms key interval is measured in frames. The accepted
 * key times and the back key switch are statics shared by all toolbars, which is why the fixture
 * resets them. The popup menu tests build on the same fixture and tell a menu's own report from a
 * tap by its null event.
 */
#include "framework/dialog/QJToolbar.h"

#include "framework/dialog/QJPopupMenu.h"
#include "framework/nodes/VKButton.h"
#include "platform/scene/Scene.h"
#include "tests/framework/VKTestNode.h"
#include "tests/framework/services/VKUtilsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Vec2;

namespace
{

// A running scene with the desktop platform side recording the actions sent.
class QJToolbarTest : public VKUtilsFixture
{
protected:
    QJToolbarTest()
    {
        // Key times from an earlier test could otherwise block the first press of this one.
        QJToolbar::s_backKeyEnabled = true;
        QJToolbar::s_keyBackClickedTime = 0;
        QJToolbar::s_keyMenuClickedTime = 0;
        scene = engine::Scene::create();
        m_engine.runScene(scene);
    }
    // The switch is static, so a test that turns it off must not pass that on to tests outside
    // this fixture.
    ~QJToolbarTest() override { QJToolbar::s_backKeyEnabled = true; }

    // A toolbar in the scene with a back button (3103) whose clicks are counted in clicks.
    QJToolbar* backButtonToolbar(int& clicks)
    {
        // The counter is captured by reference and must live as long as the toolbar can still be
        // clicked.
        QJToolbar* toolbar = QJToolbar::create([&clicks](engine::Node* node, VKTouchEvent*) {
            clicks += node->getTag() == QJToolbar::kBackButtonTag;
        });
        toolbar->addButton("button/menu.png", 100, 100, QJToolbar::kBackButtonTag, 1.0f, nullptr, nullptr, 0, 0);
        scene->addChild(toolbar);
        return toolbar;
    }

    int menuActions() const
    {
        // Counts over everything recorded since the test began, so expected values are running
        // totals, not the actions of the last press.
        int count = 0;
        for (const engine::DesktopPlatformSide::Action& action : m_side.actions())
            count += action.code == QJToolbar::kMenuKeyAction;
        return count;
    }

    engine::Scene* scene = nullptr;
};

TEST_F(QJToolbarTest, OneBackKeyPressActsOnceAcrossToolbarsWithinTheInterval)
{
    struct Case
    {
        const char* label;
        int framesBetween;
        int acts;
    };
    // 800 ms blocks the key: 45 frames are 750 ms, 51 frames 850 ms.
    const Case cases[] = {
        {"750 ms apart", 45, 1},
        {"850 ms apart", 51, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        int backClicks = 0;
        int frontClicks = 0;
        // The toolbar added later lies in front and gets the key first. It sets the shared key
        // time, so the one behind finds the interval already running and stays at 0 clicks.
        QJToolbar* back = backButtonToolbar(backClicks);
        QJToolbar* front = backButtonToolbar(frontClicks);
        m_engine.releaseKey(engine::KeyCode::Back);
        m_engine.step(c.framesBetween);
        m_engine.releaseKey(engine::KeyCode::Back);
        EXPECT_EQ(backClicks, 0);
        EXPECT_EQ(frontClicks, c.acts);
        back->removeFromParent();
        front->removeFromParent();
        // Lets a further second pass. Without it the next case would start 750 ms after an
        // accepted press, and its first press would be blocked.
        m_engine.step(60);
    }
}

TEST_F(QJToolbarTest, ToolbarWithNothingToDoLetsThePressThrough)
{
    int functionRuns = 0;
    QJToolbar* back = QJToolbar::createBackKey([&functionRuns]() { ++functionRuns; });
    scene->addChild(back);
    // Added last, so it meets the key first. With no callback and no buttons it must neither use
    // up the press nor start the interval, or the function behind it would not run.
    scene->addChild(QJToolbar::create(QJToolbar::ClickCallback()));
    m_engine.releaseKey(engine::KeyCode::Back);
    EXPECT_EQ(functionRuns, 1);
}

TEST_F(QJToolbarTest, HiddenToolbarIgnoresTheKeys)
{
    int clicks = 0;
    QJToolbar* toolbar = backButtonToolbar(clicks);
    // Hides the parent, not the toolbar itself: the toolbar has to look at its ancestors to know
    // that it is not shown.
    scene->setVisible(false);
    m_engine.releaseKey(engine::KeyCode::Back);
    m_engine.releaseKey(engine::KeyCode::Menu);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(menuActions(), 0);
    scene->setVisible(true);
    // Now the toolbar is visible and its back button alone is hidden, which must also keep the key
    // from clicking it.
    toolbar->getButtonByTag(QJToolbar::kBackButtonTag)->setVisible(false);
    m_engine.releaseKey(engine::KeyCode::Back);
    EXPECT_EQ(clicks, 0);
}

TEST_F(QJToolbarTest, BackKeySwitchBlocksBackButNotMenu)
{
    int clicks = 0;
    backButtonToolbar(clicks);
    QJToolbar::setBackKeyEnabled(false);
    m_engine.releaseKey(engine::KeyCode::Back);
    m_engine.releaseKey(engine::KeyCode::Menu);
    EXPECT_EQ(clicks, 0);
    // The switch covers the back key alone, so the menu key still sends its action.
    EXPECT_EQ(menuActions(), 1);
    // Nothing was accepted: the key acts at once when switched back on.
    QJToolbar::setBackKeyEnabled(true);
    m_engine.releaseKey(engine::KeyCode::Back);
    EXPECT_EQ(clicks, 1);
}

TEST_F(QJToolbarTest, MenuKeySendsItsActionOncePerInterval)
{
    scene->addChild(QJToolbar::create(QJToolbar::ClickCallback()));
    scene->addChild(QJToolbar::create(QJToolbar::ClickCallback()));
    m_engine.releaseKey(engine::KeyCode::Menu);
    // Two toolbars hear the press, but they share the menu key time, so one action goes out.
    EXPECT_EQ(menuActions(), 1);
    m_engine.step(45);
    m_engine.releaseKey(engine::KeyCode::Menu);
    EXPECT_EQ(menuActions(), 1);
    // 45 + 6 = 51 frames, or 850 ms after the first press. The blocked press at 750 ms must not
    // restart the interval; if it did, this one would come after just 100 ms and be refused.
    m_engine.step(6);
    m_engine.releaseKey(engine::KeyCode::Menu);
    EXPECT_EQ(menuActions(), 2);
}

TEST_F(QJToolbarTest, MusicButtonFlipsBothMuteSettingsAndItsPicture)
{
    struct Case
    {
        const char* label;
        const char* onFile;
        const char* offFile;
        const char* shownOn;
        const char* shownOff;
    };
    // Empty names select the default pictures. In that case the button is created from
    // button/menu.png, yet must show the default one.
    const Case cases[] = {
        {"default pictures", "", "", QJToolbar::kDefaultMusicOnFile, QJToolbar::kDefaultMusicOffFile},
        {"own pictures", "button/menu.png", "button/menu_opened.png", "button/menu.png", "button/menu_opened.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The mute settings are global, so each case starts from sound on.
        VKUtils::setIsBGMusicMute(false);
        VKUtils::setIsEffectMute(false);
        std::vector<int> reported;
        QJToolbar* toolbar = QJToolbar::create(
            [&reported](engine::Node* node, VKTouchEvent*) { reported.push_back(node->getTag()); });
        toolbar->setMusicButtonFile(c.onFile, c.offFile);
        VKButton* music = toolbar->addButton("button/menu.png", 300, 300, QJToolbar::kMusicButtonTag, 1.0f, nullptr,
            nullptr, 0, 0);
        ASSERT_NE(music, nullptr);
        scene->addChild(toolbar);
        m_engine.step();
        EXPECT_EQ(music->getSpriteFileName(), c.shownOn);

        m_engine.tap(Vec2(300, 300));
        EXPECT_TRUE(VKUtils::getIsBGMusicMute());
        EXPECT_TRUE(VKUtils::getIsEffectMute());
        EXPECT_EQ(music->getSpriteFileName(), c.shownOff);
        // The toolbar flips the settings itself and still passes the click on to the callback,
        // once.
        EXPECT_EQ(reported, std::vector<int>{QJToolbar::kMusicButtonTag});

        // Calls the handler directly with no event: it must work without one and flip everything
        // back.
        toolbar->onMenuButtonClick(music, nullptr);
        EXPECT_FALSE(VKUtils::getIsBGMusicMute());
        EXPECT_FALSE(VKUtils::getIsEffectMute());
        EXPECT_EQ(music->getSpriteFileName(), c.shownOn);
        // The callback refers to this round's vector, and the next round puts its button at the
        // same point, so the toolbar has to leave first.
        toolbar->removeFromParent();
        m_engine.step();
    }
}

TEST_F(QJToolbarTest, AddButtonOfAMissingPictureAddsNothing)
{
    QJToolbar* toolbar = QJToolbar::create(QJToolbar::ClickCallback());
    // A button that cannot be made answers null and leaves no empty child or tag behind.
    EXPECT_EQ(toolbar->addButton("button/none.png", 0, 0, 5, 1.0f, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(toolbar->getChildrenCount(), 0u);
    EXPECT_EQ(toolbar->getButtonByTag(5), nullptr);
}

// The popup menu: a main button of 16 x 16 points, so every step is 10 + 16 points.
class QJPopupMenuTest : public QJToolbarTest
{
protected:
    static constexpr float kStep = 26.0f;

    QJPopupMenu* makeMenu(const Vec2& main)
    {
        // Main button reports without an event come from the menu opening or closing; a tap on
        // that button carries its event and is not counted in mainReports. Every report is kept in
        // reportedTags.
        QJPopupMenu* menu = QJPopupMenu::create([this](engine::Node* node, VKTouchEvent* event) {
            if (node->getTag() == QJToolbar::kMainButtonTag && !event)
                ++mainReports;
            reportedTags.push_back(node->getTag());
        });
        menu->setMainButton("button/menu.png", main.x, main.y, QJToolbar::kMainButtonTag, 1.0f, nullptr, nullptr, 10,
            0);
        // The menu is not in the scene yet, so a test can add its buttons first and then attach
        // it.
        return menu;
    }

    int mainReports = 0;
    std::vector<int> reportedTags;
};

TEST_F(QJPopupMenuTest, ButtonsFlyTowardsTheMiddleOfTheWindow)
{
    struct Case
    {
        const char* label;
        Vec2 main;
        float dx;
        float dy;
    };
    // The window is 1363 x 768 with its middle at (681.5, 384). A main button left of it sends the
    // row right, one below it sends the column up, and the other way round.
    const Case cases[] = {
        {"bottom left", Vec2(100, 100), kStep, kStep},
        {"top right", Vec2(1263, 668), -kStep, -kStep},
        {"top left", Vec2(100, 668), kStep, -kStep},
        {"bottom right", Vec2(1263, 100), -kStep, kStep},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        QJPopupMenu* menu = makeMenu(c.main);
        menu->addHorizontalButton("button/menu.png", 11, 1.0f, nullptr, nullptr, 0);
        menu->addHorizontalButton("button/menu.png", 13, 1.0f, nullptr, nullptr, 0);
        // A tag without a button takes no place.
        menu->setHorizontalButtonTags({11, 12, 13});
        menu->addVerticalButton("button/menu.png", 21, 1.0f, nullptr, nullptr, 0);
        menu->addFixedVerticalButton("button/menu.png", 31, 1.0f, nullptr, nullptr, 0);
        scene->addChild(menu);

        // Closed: loose buttons hidden at the main button, under it in list order; the fixed one at its place.
        engine::Node* h11 = menu->getButtonByTag(11);
        engine::Node* h13 = menu->getButtonByTag(13);
        engine::Node* v21 = menu->getButtonByTag(21);
        engine::Node* f31 = menu->getButtonByTag(31);
        EXPECT_FALSE(h11->isVisible());
        EXPECT_EQ(h11->getPosition(), c.main);
        EXPECT_EQ(h11->getLocalZOrder(), 9);
        // 7 and not 8: the missing tag 12 still counts in the drawing order, although it takes no
        // place in the row.
        EXPECT_EQ(h13->getLocalZOrder(), 7);
        EXPECT_EQ(v21->getLocalZOrder(), 9);
        // The column counts on its own, with the fixed button in second position after 21.
        EXPECT_EQ(f31->getLocalZOrder(), 8);
        EXPECT_TRUE(f31->isVisible());
        // While the loose button is hidden, the fixed one moves up to the first place, (100, 126)
        // in the bottom left case.
        EXPECT_EQ(f31->getPosition(), c.main + Vec2(0, c.dy));

        menu->openMenu(false);
        m_engine.stepSeconds(0.3f);
        EXPECT_TRUE(h11->isVisible());
        EXPECT_EQ(h11->getPosition(), c.main + Vec2(c.dx, 0));
        // Second place, since 12 is skipped: for the top right corner this is x = 1263 - 52 =
        // 1211.
        EXPECT_EQ(h13->getPosition(), c.main + Vec2(2 * c.dx, 0));
        EXPECT_EQ(v21->getPosition(), c.main + Vec2(0, c.dy));
        // The loose button now holds the first place and pushes the fixed one out to the second.
        EXPECT_EQ(f31->getPosition(), c.main + Vec2(0, 2 * c.dy));

        menu->closeMenu(false, false);
        m_engine.stepSeconds(0.3f);
        EXPECT_FALSE(h11->isVisible());
        EXPECT_EQ(h13->getPosition(), c.main);
        EXPECT_TRUE(f31->isVisible());
        EXPECT_EQ(f31->getPosition(), c.main + Vec2(0, c.dy));
        menu->removeFromParent();
    }
}

TEST_F(QJPopupMenuTest, ReportsOnlyWhenTheMenuChanges)
{
    struct Case
    {
        const char* label;
        bool openFirst;
        void (*call)(QJPopupMenu*);
        int reports;
        bool openedAfter;
    };
    // A report needs both the request for it and a real change of state; forcing a close does not
    // produce one on a menu that is already closed.
    const Case cases[] = {
        {"open a closed menu", false, [](QJPopupMenu* m) { m->openMenu(true); }, 1, true},
        {"open an open menu", true, [](QJPopupMenu* m) { m->openMenu(true); }, 0, true},
        {"close an open menu", true, [](QJPopupMenu* m) { m->closeMenu(true, false); }, 1, false},
        {"close a closed menu", false, [](QJPopupMenu* m) { m->closeMenu(true, false); }, 0, false},
        {"force-close a closed menu", false, [](QJPopupMenu* m) { m->closeMenu(true, true); }, 0, false},
        {"force-close an open menu", true, [](QJPopupMenu* m) { m->closeMenu(true, true); }, 1, false},
        {"toggle a closed menu", false, [](QJPopupMenu* m) { m->toggleMenu(true); }, 1, true},
        {"toggle an open menu", true, [](QJPopupMenu* m) { m->toggleMenu(true); }, 1, false},
        {"open without report", false, [](QJPopupMenu* m) { m->openMenu(false); }, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        QJPopupMenu* menu = makeMenu(Vec2(100, 100));
        scene->addChild(menu);
        if (c.openFirst)
            menu->openMenu(false);
        mainReports = 0;
        c.call(menu);
        EXPECT_EQ(mainReports, c.reports);
        // Read without stepping the engine: the state changes with the call, not when the buttons
        // have finished flying.
        EXPECT_EQ(menu->isOpened(), c.openedAfter);
        menu->removeFromParent();
    }
}

TEST_F(QJPopupMenuTest, MainButtonShowsTheOpenedPicture)
{
    QJPopupMenu* menu = makeMenu(Vec2(100, 100));
    scene->addChild(menu);
    auto* main = static_cast<VKButton*>(menu->getButtonByTag(QJToolbar::kMainButtonTag));
    m_engine.tap(Vec2(100, 100));
    EXPECT_TRUE(menu->isOpened());
    // The fixture names just button/menu.png; the opened picture is found without being passed in.
    EXPECT_EQ(main->getSpriteFileName(), "button/menu_opened.png");
    // The tap's own click: reported once, with its event.
    EXPECT_EQ(reportedTags, std::vector<int>{QJToolbar::kMainButtonTag});
    EXPECT_EQ(mainReports, 0);
    m_engine.tap(Vec2(100, 100));
    EXPECT_FALSE(menu->isOpened());
    EXPECT_EQ(main->getSpriteFileName(), "button/menu.png");
}

TEST_F(QJPopupMenuTest, AutoCloseClosesAnOpenMenuAndTheTapGoesOn)
{
    int beneathClicks = 0;
    VKTestNode* beneath = VKTestNode::create(engine::Size(1363, 768));
    beneath->setOnClick([&beneathClicks](engine::Node*, VKTouchEvent*) { ++beneathClicks; });
    scene->addChild(beneath, 0);
    QJPopupMenu* menu = makeMenu(Vec2(100, 100));
    menu->setAutoCloseMenu(true);
    scene->addChild(menu, 5);

    // The menu is closed, so the tap changes nothing there and goes straight to the node beneath.
    m_engine.tap(Vec2(700, 400));
    EXPECT_EQ(mainReports, 0);
    EXPECT_EQ(beneathClicks, 1);

    menu->openMenu(false);
    m_engine.tap(Vec2(700, 400));
    EXPECT_FALSE(menu->isOpened());
    EXPECT_EQ(mainReports, 1);
    // The tap that closed the menu was not swallowed: the node beneath counts it as well.
    EXPECT_EQ(beneathClicks, 2);
}

TEST_F(QJPopupMenuTest, RemoveItemOnAnOpenMenuClosesReportsAndRemovesLater)
{
    QJPopupMenu* menu = makeMenu(Vec2(100, 100));
    for (int tag : {11, 12, 13})
        menu->addHorizontalButton("button/menu.png", tag, 1.0f, nullptr, nullptr, 0);
    scene->addChild(menu);
    menu->openMenu(false);
    m_engine.stepSeconds(0.3f);

    menu->removeItem(12);
    EXPECT_EQ(mainReports, 1);
    EXPECT_FALSE(menu->isOpened());
    // The item leaves the count at once, while its button stays findable for about half a second:
    // still there at 0.45 s, gone at 0.55 s.
    EXPECT_EQ(menu->getHorizontalButtonCount(), 2);
    m_engine.stepSeconds(0.45f);
    EXPECT_NE(menu->getButtonByTag(12), nullptr);
    m_engine.stepSeconds(0.1f);
    EXPECT_EQ(menu->getButtonByTag(12), nullptr);

    // The rest keep their order: 13 is now the second place.
    menu->openMenu(false);
    m_engine.stepSeconds(0.3f);
    EXPECT_EQ(menu->getButtonByTag(13)->getPosition(), Vec2(100 + 2 * kStep, 100));

    // On a closed menu: at once, without a report.
    menu->closeMenu(false, true);
    // Cleared because the removal on the open menu above has already reported once.
    mainReports = 0;
    menu->removeItem(11);
    EXPECT_EQ(menu->getButtonByTag(11), nullptr);
    EXPECT_EQ(mainReports, 0);
    menu->removeItem(99);
    // An unknown tag is ignored, so of the three buttons just 13 is left.
    EXPECT_EQ(menu->getHorizontalButtonCount(), 1);
}

TEST_F(QJPopupMenuTest, BackKeyClicksTheHiddenHomeButton)
{
    QJPopupMenu* menu = makeMenu(Vec2(100, 100));
    menu->addHorizontalButton("button/menu.png", QJToolbar::kHomeButtonTag, 1.0f, nullptr, nullptr, 0);
    scene->addChild(menu);
    // Confirms the point of the test: a closed menu hides this button, yet the back key must still
    // click it, unlike the hidden back button of a plain toolbar.
    ASSERT_FALSE(menu->getButtonByTag(QJToolbar::kHomeButtonTag)->isVisible());
    m_engine.releaseKey(engine::KeyCode::Back);
    EXPECT_EQ(reportedTags, std::vector<int>{QJToolbar::kHomeButtonTag});
}

} // namespace
