/*
 * Checks the scene base class through a minimal subclass that runs on a test engine and a
 * recording platform side. A test first sets the platform's numbered answers, then creates or
 * shows a scene, steps the engine, and reads back node positions, stored counters, log lines or
 * recorded actions. VKUtils, the common sound player, the toolbar's key times and the current
 * platform side outlive a single scene, so the fixture resets them around a test. Answers that
 * shape a scene's frame, such as store and channel, have to be in place before the scene is
 * created. Tests that capture pixels need a headless GL view and skip themselves when there is
 * none.
 */
#include "game/core/PBase.h"

#include "framework/dialog/QJModalDialog.h"
#include "framework/dialog/QJPopupMenu.h"
#include "framework/dialog/QJSnapshotLayerJson.h"
#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/P021.h"
#include "game/core/PLoader.h"
#include "game/core/QJModalDialogEx.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/host/GLView.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextureCache.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/LayerColor.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestGL.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The smallest scene on the base: a scene layout, a next button, and counters for the hooks.
class PBaseTestScene : public PBase
{
public:
    // The number is fixed by the constructor and the data pointer is set before init() runs, so
    // the base can already ask for the game number while it builds the frame, and code called from
    // init() can read the data.
    static PBaseTestScene* create(GameNumber number, void* data = nullptr)
    {
        auto* scene = new PBaseTestScene(number);
        scene->setUserData(data);
        return engine::autoreleaseIfInitialised(scene, scene->init());
    }

    GameNumber getGameNumber() const override { return m_number; }
    // The base goes first because the layout and the next button are built on top of it; if it
    // fails, nothing more is added and the failure is passed on to create().
    bool init() override
    {
        if (!PBase::init())
            return false;
        initSceneJson("game/json/snapshot.json");
        initNextButton();
        return true;
    }
    void onCountDownActionFinish() override { ++countDownFinishes; }
    // Counts before handing over to the base, so a click that the base then drops as too early is
    // still counted here. The back click test relies on this difference between calls and reported
    // events.
    void onBackClick() override
    {
        ++backClicks;
        PBase::onBackClick();
    }

    int countDownFinishes = 0;
    int backClicks = 0;

private:
    explicit PBaseTestScene(GameNumber number) : m_number(number) {}

    GameNumber m_number;
};

// Registered in the test program only, under the fishing game's number.
engine::Node* createTestScene(void* data)
{
    return PBaseTestScene::create(GameNumberFishing, data);
}

// Constructing this object at namespace scope puts it in the registry before the tests run;
// PLoader::getLoader() finds it there under the same number.
const PLoader g_testSceneLoader(GameNumberFishing, createTestScene, nullptr);

} // namespace

class PBaseTest : public ::testing::Test
{
protected:
    PBaseTest()
    {
        // These are process-wide, so whatever an earlier test left in them would otherwise leak
        // into this one.
        VKUtils::resetForTests();
        Common::sound.reset();
        QJToolbar::s_backKeyEnabled = true;
        QJToolbar::s_keyBackClickedTime = 0;
        QJToolbar::s_keyMenuClickedTime = 0;
        // Members are already constructed when this body runs, so m_side can be installed here and
        // given its default answers. A test overrides an answer by setting the same number again.
        engine::PlatformSide::setCurrent(&m_side);
        // The sample platform side's more-games switch: off.
        m_side.setAnswer(79, "0");
        // A banner 50 pixels high.
        m_side.setAnswer(102, "{320,50}");
    }
    ~PBaseTest() override
    {
        Common::sound.reset();
        // The pointer is cleared while m_side still exists: members are destroyed only after this
        // body, and a later call through the old pointer would reach a dead object.
        engine::PlatformSide::setCurrent(nullptr);
        engine::PlatformSide::setNativeCallbackReceiver(nullptr);
        VKUtils::resetForTests();
    }

    // The scene of that number, shown in a scene of its own.
    PBaseTestScene* show(GameNumber number)
    {
        // The layer is autoreleased and then held by its scene, so the returned pointer lasts only
        // as long as that scene is kept. A test that lets the scene be replaced must retain the
        // layer, as the back click test does.
        PBaseTestScene* layer = PBaseTestScene::create(number);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        m_engine.runScene(scene);
        return layer;
    }

    // Filters the recorded actions down to code 43, whose text is an event in the form
    // "name,value". The order of recording is kept, and the result is a fresh copy, so later
    // events need a new call.
    std::vector<std::string> analytics() const
    {
        std::vector<std::string> events;
        for (const auto& action : m_side.actions())
        {
            if (action.code == 43)
                events.push_back(action.text);
        }
        return events;
    }
    // Compares the whole text, so both the event name and its value must match exactly.
    bool hasAnalytics(const std::string& text) const
    {
        const auto events = analytics();
        return std::find(events.begin(), events.end(), text) != events.end();
    }
    // A headless GL context for the captures; null when the machine has none.
    std::unique_ptr<engine::GLView> makeView()
    {
        // The size equals the design size used by these tests, so one design point is one pixel in
        // a capture.
        return engine::GLView::createHeadless(engine::Size(1363, 768));
    }
    int countActions(int code) const
    {
        // Each comparison adds 0 or 1, so the sum is the number of actions with that code since
        // the last clearActions().
        int count = 0;
        for (const auto& action : m_side.actions())
            count += action.code == code;
        return count;
    }

    engine::TestEngine m_engine;
    // Declared after m_engine and so destroyed before it. The destructor body has by then
    // withdrawn it as the current platform side, so the engine's own teardown does not reach it.
    engine::DesktopPlatformSide m_side;
};

TEST_F(PBaseTest, DesignAreaIsCentredOnWideScreensAndVisibleElsewhere)
{
    struct Case
    {
        const char* label;
        engine::Size frame;
        engine::ResolutionPolicy policy;
        // The origin is half of the difference between window and design area. With fixed height
        // that is (1536 - 1363) / 2 = 86.5 to the right; at 4:3 it is (1363 - 1024) / 2 = 169.5,
        // the part cut off on the left; at 16:9 half of the cropped 1.31 points gives 0.66.
        engine::Vec2 origin;
        engine::Size size;
    };
    // 2160 x 1080 under fixed height is a 1536 x 768 window; 1920 x 1080 under no border crops 1.3 points of
    // height, 1024 x 768 shows 1024 of 1363.
    const Case cases[] = {
        {"2:1", {2160, 1080}, engine::ResolutionPolicy::FixedHeight, {86.5f, 0}, {1363, 768}},
        {"16:9", {1920, 1080}, engine::ResolutionPolicy::NoBorder, {0, 0.66f}, {1363, 766.69f}},
        {"4:3", {1024, 768}, engine::ResolutionPolicy::NoBorder, {169.5f, 0}, {1024, 768}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::Director* director = engine::Director::getInstance();
        // The frame size and the resolution policy are set before the scene is created, because
        // the scene works out its design area from them.
        director->setFrameSize(c.frame);
        director->setDesignResolutionSize(engine::Size(1363, 768), c.policy);
        PBaseTestScene* scene = PBaseTestScene::create(GameNumberFishing);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getWindowSize().width, director->getWinSize().width);
        // The expected values in the table are rounded to two decimals, hence the tolerance of
        // 0.01.
        EXPECT_NEAR(scene->getDesignOrigin().x, c.origin.x, 0.01f);
        EXPECT_NEAR(scene->getDesignOrigin().y, c.origin.y, 0.01f);
        EXPECT_NEAR(scene->getDesignSize().width, c.size.width, 0.01f);
        EXPECT_NEAR(scene->getDesignSize().height, c.size.height, 0.01f);
        EXPECT_EQ(scene->getDesignRect().origin.x, scene->getDesignOrigin().x);
        // The back button sits in the design area's top left corner.
        VKButton* back = scene->getBackButton();
        ASSERT_NE(back, nullptr);
        // The button is placed 50 points in from the left and from the top. On the 2:1 screen that
        // is x = 86.5 + 50 = 136.5 and y = 768 - 50 = 718.
        EXPECT_FLOAT_EQ(back->getPositionX(), scene->getDesignOrigin().x + 40 + 10);
        EXPECT_FLOAT_EQ(back->getPositionY(), scene->getDesignRect().getMaxY() - 10 - 40);
    }
}

// Home gets no back button, banner or menu, the main map gets a menu and a banner, and a game gets
// a back button and a banner.
TEST_F(PBaseTest, EachSceneKindGetsItsOwnFrame)
{
    {
        SCOPED_TRACE("home");
        PBaseTestScene* home = show(GameNumberHome);
        EXPECT_EQ(home->getBackButton(), nullptr);
        EXPECT_EQ(home->getBannerPlaceholder(), nullptr);
        EXPECT_EQ(home->getPopupMenu(), nullptr);
        // On the home scene the back key goes to the platform as action 16 and does not pass
        // through onBackClick().
        m_engine.releaseKey(engine::KeyCode::Back);
        EXPECT_EQ(countActions(16), 1);
        EXPECT_EQ(home->backClicks, 0);
    }
    {
        SCOPED_TRACE("main map");
        PBaseTestScene* map = show(GameNumberMainMap);
        EXPECT_EQ(map->getBackButton(), nullptr);
        ASSERT_NE(map->getPopupMenu(), nullptr);
        EXPECT_NE(map->getBannerPlaceholder(), nullptr);
        QJPopupMenu* menu = map->getPopupMenu();
        for (int tag : {PBase::kMenuButtonTag, PBase::kMenuHomeTag, PBase::kMenuMusicTag, PBase::kMenuCameraTag,
                 PBase::kMenuRateTag})
        {
            SCOPED_TRACE(tag);
            EXPECT_NE(menu->getButtonByTag(tag), nullptr);
        }
        // The sample platform side has the more-games panel off.
        EXPECT_EQ(menu->getButtonByTag(PBase::kMenuMoreGamesTag), nullptr);
    }
    {
        SCOPED_TRACE("game");
        PBaseTestScene* game = show(GameNumberBarbecue);
        ASSERT_NE(game->getBackButton(), nullptr);
        EXPECT_EQ(game->getBackButton()->getTag(), PBase::kBackButtonTag);
        EXPECT_EQ(game->getPopupMenu(), nullptr);
        EXPECT_NE(game->getBannerPlaceholder(), nullptr);
    }
}

// Store and channel count separately: the rows after the first change just one of the two, and
// that alone is enough to drop the rate button. The more-games button follows answer 79 only.
TEST_F(PBaseTest, MenuLeavesOutRateOnTheStoresAndChannelsWithoutIt)
{
    struct Case
    {
        const char* label;
        const char* store;
        const char* channel;
        const char* moreGames;
        bool hasRate;
        bool hasMoreGames;
    };
    const Case cases[] = {
        {"google play", "GOOGLE_PLAY", "GOOGLE_PLAY", "1", true, true},
        {"review store", "review", "GOOGLE_PLAY", "0", false, false},
        {"huawei store", "Huawei_Store", "GOOGLE_PLAY", "0", false, false},
        {"oppo channel", "GOOGLE_PLAY", "OPPO", "0", false, false},
        {"xiaomi channel", "GOOGLE_PLAY", "XIAOMI", "0", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Reset before the new answers are set, so that nothing VKUtils remembers about the
        // previous row's store or channel decides this row.
        VKUtils::resetForTests();
        m_side.setAnswer(78, c.store);
        m_side.setAnswer(126, c.channel);
        m_side.setAnswer(79, c.moreGames);
        // The scene is not shown, as the menu is already complete when create() returns.
        PBaseTestScene* map = PBaseTestScene::create(GameNumberMainMap);
        ASSERT_NE(map->getPopupMenu(), nullptr);
        EXPECT_EQ(map->getPopupMenu()->getButtonByTag(PBase::kMenuRateTag) != nullptr, c.hasRate);
        EXPECT_EQ(map->getPopupMenu()->getButtonByTag(PBase::kMenuMoreGamesTag) != nullptr, c.hasMoreGames);
    }
}

// Entering a game raises the stored counter and sends one "gameIn" event with its free or pack
// group and its key. The main map and kite flying play music without counting as an entry, and the
// finish popup does neither.
TEST_F(PBaseTest, EnteringPlaysMusicCountsAndReports)
{
    struct Case
    {
        const char* label;
        GameNumber number;
        const char* music;
        int gameInCount;
        const char* event;
    };
    const Case cases[] = {
        {"kite making", GameNumberKiteMaking, "bgm_bgm3", 1, "gameIn_free,p001_makekite"},
        {"boat race", GameNumberBoatRace, "bgm_bgm4", 1, "gameIn_pack,p009_boating"},
        {"costume", GameNumberCostume, "bgm_bgm1", 1, "gameIn_free,p031_costume"},
        {"barbecue", GameNumberBarbecue, "bgm_bgm2", 1, "gameIn_pack,p003_bbq"},
        {"main map", GameNumberMainMap, "bgm_bgm1", 0, nullptr},
        {"kite flying", GameNumberKiteFlying, "bgm_bgm3", 0, nullptr},
        {"finish popup", GameNumberFinishPopup, nullptr, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_side.clearActions();
        // Music from the row before would go on playing; the finish popup row follows kite flying,
        // which has music, and still expects none.
        VKUtils::stopBackgroundMusic();
        // Set back to zero so that the expected count belongs to this row alone.
        engine::KeyValueStore::getInstance().setIntegerForKey("gameInCount", 0);
        show(c.number);
        m_engine.step();
        const int music = VKUtils::getBackgroundMusicId();
        // A null name in the table means that no music may be playing, which shows as the id -1.
        if (c.music)
            EXPECT_NE(music, -1);
        else
            EXPECT_EQ(music, -1);
        EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("gameInCount", 0), c.gameInCount);
        int gameIn = 0;
        for (const std::string& event : analytics())
            gameIn += event.rfind("gameIn", 0) == 0;
        EXPECT_EQ(gameIn, c.event ? 1 : 0);
        if (c.event)
            EXPECT_TRUE(hasAnalytics(c.event));
    }
}

TEST_F(PBaseTest, BackKeyActsOnlyWhileTheButtonWouldAndNeverAfterTheFinish)
{
    struct Case
    {
        const char* label;
        // The lambdas below capture nothing and so convert to this plain function pointer; each
        // one brings the fresh scene into the state its label names.
        void (*prepare)(PBaseTestScene*);
        int backClicks;
    };
    const Case cases[] = {
        {"button shown", [](PBaseTestScene*) {}, 1},
        {"button hidden", [](PBaseTestScene* s) { s->hideBackButton(); }, 0},
        {"button disabled", [](PBaseTestScene* s) { s->getBackButton()->setEnabled(false, false); }, 0},
        {"layer hidden", [](PBaseTestScene* s) { s->getTopButtonLayer()->setVisible(false); }, 0},
        {"game finished", [](PBaseTestScene* s) { s->finishGame(2); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The time of the last key press is static and survives the change of scene, so the press
        // from the row before must not count against this one.
        QJToolbar::s_keyBackClickedTime = 0;
        PBaseTestScene* scene = show(GameNumberFishing);
        c.prepare(scene);
        m_engine.stepSeconds(1.0f);
        m_engine.releaseKey(engine::KeyCode::Back);
        // Hiding or disabling the button, hiding the layer it sits on, or finishing the game each
        // make the key a no-op, so only the first row reaches onBackClick().
        EXPECT_EQ(scene->backClicks, c.backClicks);
    }
}

TEST_F(PBaseTest, BackClickStopsSoundsReportsAndIsDebounced)
{
    // Kite flying reports under the key of kite making, which is why the events below name
    // p001_makekite.
    PBaseTestScene* scene = show(GameNumberKiteFlying);
    m_side.clearActions();
    // The first click starts the switch to the main map, which takes input away and later drops the scene:
    // the test keeps it and clicks again from code.
    scene->retain();
    m_engine.tap(scene->getBackButton()->getPosition());
    // These 20 steps stay inside the 500 ms window, so the next call reaches the handler but sends
    // no event.
    m_engine.step(20);
    scene->onBackClick();
    // 500 ms after the first click the next one counts again.
    m_engine.step(30);
    scene->onBackClick();
    int events = 0;
    for (const std::string& event : analytics())
        events += event == "gameBack_free,p001_makekite";
    // Three calls arrive in the subclass, but the middle one is dropped by the base, which leaves
    // two events.
    EXPECT_EQ(scene->backClicks, 3);
    EXPECT_EQ(events, 2);
    // Balances the retain() above; the scene may be destroyed here, so it is not touched
    // afterwards.
    scene->release();
}

// showNextButton() tells by its result whether it started a show: it refuses while the button is
// already shown and also when the last show was less than 500 ms ago.
TEST_F(PBaseTest, NextButtonShowsOnceUntilHiddenAndDebounces)
{
    PBaseTestScene* scene = show(GameNumberFishing);
    VKButton* next = scene->getNextButton();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isVisible());
    EXPECT_TRUE(scene->showNextButton());
    EXPECT_FALSE(scene->showNextButton());
    // Long enough for the entrance to end; the button must then rest exactly at its saved
    // position, with no rotation left over.
    m_engine.stepSeconds(2.0f);
    EXPECT_TRUE(next->isVisible());
    EXPECT_EQ(next->getPosition(), next->getSavedPosition());
    EXPECT_FLOAT_EQ(next->getRotation(), 0.0f);

    scene->hideNextButton();
    m_engine.stepSeconds(0.3f);
    EXPECT_FALSE(next->isVisible());
    // Hiding also disables the button, so it cannot be pressed while it is out of sight.
    EXPECT_FALSE(next->isEnabled());
    // The show 2 s ago is past the 500 ms debounce; a second show right after is not.
    EXPECT_TRUE(scene->showNextButton());
    scene->hideNextButton();
    // The hide has ended, but only 0.3 s have passed since the last show, so it is the 500 ms
    // debounce and not the visible button that refuses the next one.
    m_engine.stepSeconds(0.3f);
    EXPECT_FALSE(scene->showNextButton());
}

// The countdown adds one child to the scene layout and removes it at its end, which lies between
// 3.4 and 3.6 s after the start. The finish hook must come once, not earlier.
TEST_F(PBaseTest, CountDownTicksFourTimesAndFinishesAtItsLastFrame)
{
    PBaseTestScene* scene = show(GameNumberFishing);
    VKLayerJson* layout = scene->getSceneLayout();
    ASSERT_NE(layout, nullptr);
    const size_t childrenBefore = layout->getChildrenCount();
    scene->countDownAction();
    EXPECT_EQ(layout->getChildrenCount(), childrenBefore + 1);
    EXPECT_TRUE(Common::sound.isPlaying("Common:12"));
    EXPECT_TRUE(Common::sound.isPlaying("Common:countdown"));
    // The id is copied now, since a later tick under the same key gets a new sound and with it
    // another id.
    const int firstTick = Common::sound.getFreeConParam("Common:12")->audioId;
    m_engine.stepSeconds(3.4f);
    EXPECT_EQ(scene->countDownFinishes, 0);
    // Three more ticks, each a new sound.
    EXPECT_NE(Common::sound.getFreeConParam("Common:12")->audioId, firstTick);
    m_engine.stepSeconds(0.2f);
    EXPECT_EQ(scene->countDownFinishes, 1);
    EXPECT_EQ(layout->getChildrenCount(), childrenBefore);
}

// A game waits for the finish hook to go on, so the hook must come even when the animation cannot
// be played. It comes on the next step and not from inside countDownAction(), so the caller can
// finish its own work first.
TEST_F(PBaseTest, CountDownThatCannotPlayFinishesOnTheNextStep)
{
    struct Case
    {
        const char* label;
        const char* file;
        const char* log;
    };
    const Case cases[] = {
        {"missing layout", "game/json/none.json", "PBase::countDownAction: layout not loaded: game/json/none.json"},
        {"no timeline", "game/json/infoDialog.json",
            "PBase::countDownAction: no timeline in game/json/infoDialog.json"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        PBaseTestScene* scene = show(GameNumberFishing);
        const size_t childrenBefore = scene->getSceneLayout()->getChildrenCount();
        scene->countDownAction(c.file, engine::Vec2::ZERO);
        EXPECT_EQ(scene->countDownFinishes, 0);
        m_engine.step();
        EXPECT_EQ(scene->countDownFinishes, 1);
        // The failed attempt leaves no half-built child behind in the layout.
        EXPECT_EQ(scene->getSceneLayout()->getChildrenCount(), childrenBefore);
        EXPECT_TRUE(m_engine.hasLogLine(c.log));
    }
}

// Finishes the same scene twice, first with 3 stars and then with 1, to separate what is counted
// per finish from what is counted per day.
TEST_F(PBaseTest, FinishGameReportsCountsTheDayOnceAndShowsThePopup)
{
    std::unique_ptr<engine::GLView> view = makeView();
    if (!view)
        VELLI_SKIP_WITHOUT_GL();
    PBaseTestScene* scene = show(GameNumberKiteFlying);
    // The capture needs the GL view made above. It sets the flag that finishGame() has to clear
    // again.
    scene->screenSnapShot();
    EXPECT_TRUE(scene->isScreenshotTaken());
    m_side.clearActions();
    scene->finishGame(3);
    EXPECT_FALSE(scene->isScreenshotTaken());
    EXPECT_TRUE(hasAnalytics("gameFinish_free,p001_makekite"));
    EXPECT_TRUE(hasAnalytics("gameWin_free,p001_makekite"));
    EXPECT_TRUE(hasAnalytics("gameTime,time_1"));
    EXPECT_TRUE(hasAnalytics("gameDay,day_1"));
    // The kite-flying scene shows the popup of game 1, over the scene's buttons.
    P021* popup = nullptr;
    // The popup is not a direct child: it is the content node of a modal dialog on the scene, so
    // both casts are needed to reach it.
    for (engine::Node* child : scene->getChildren())
    {
        if (auto* dialog = dynamic_cast<QJModalDialogEx*>(child))
            popup = dynamic_cast<P021*>(dialog->getContentNode());
    }
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getGameNumber(), GameNumberKiteMaking);
    EXPECT_EQ(popup->getStars(), 3);
    EXPECT_GT(popup->getDialog()->getLocalZOrder(), scene->getTopButtonLayer()->getLocalZOrder());
    scene->finishGame(1);
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    // Both finishes count here, while the day counter stays at 1 because the first finish has
    // already marked today under the "Passed" key.
    EXPECT_EQ(store.getIntegerForKey("finishGameTimeCount", 0), 2);
    EXPECT_EQ(store.getIntegerForKey("dayCount", 0), 1);
    EXPECT_TRUE(store.getBoolForKey(VKUtils::getSystemYMD() + "Passed", false));
    const std::vector<std::string> events = analytics();
    // The finish with 1 star adds no second win event to the one from the finish with 3.
    EXPECT_EQ(std::count(events.begin(), events.end(), "gameWin_free,p001_makekite"), 1);
}

// Answer 57 says whether a banner is there. Fishing has it at the top and butterfly at the bottom;
// only the layers on the banner's side may move, and they must return to exactly where they
// started.
TEST_F(PBaseTest, BannerMovesTheLayersOfItsSideAndBackFromThere)
{
    struct Case
    {
        const char* label;
        GameNumber number;
        float d;
    };
    const Case cases[] = {
        {"top at once", GameNumberFishing, 0.0f},
        {"top sliding", GameNumberFishing, 0.2f},
        {"bottom at once", GameNumberButterfly, 0.0f},
        {"bottom sliding", GameNumberButterfly, 0.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The scene starts without a banner, so the positions read below are the resting ones.
        m_side.setAnswer(57, "N");
        PBaseTestScene* scene = show(c.number);
        engine::LayerColor* placeholder = scene->getBannerPlaceholder();
        ASSERT_NE(placeholder, nullptr);
        const float h = placeholder->getContentSize().height;
        ASSERT_GT(h, 0.0f);
        const bool top = c.number != GameNumberButterfly;
        const engine::Vec2 topLayer = scene->getTopLayer()->getPosition();
        const engine::Vec2 bottomLayer = scene->getBottomLayer()->getPosition();
        const float designTop = scene->getDesignRect().getMaxY();
        const float designBottom = scene->getDesignRect().getMinY();

        // The banner comes.
        m_side.setAnswer(57, "Y");
        scene->refreshAdBanner(c.d);
        EXPECT_TRUE(scene->isBannerShown());
        // The slide takes c.d seconds; the extra 0.05 s makes sure it has ended. With a duration
        // of 0 the nodes must be in place without a single step.
        if (c.d > 0.0f)
            m_engine.stepSeconds(c.d + 0.05f);
        // The y position is the placeholder's upper edge: a top banner hangs down from the design
        // top, and a bottom one reaches h above the design bottom.
        EXPECT_FLOAT_EQ(placeholder->getPositionY(), top ? designTop : designBottom + h);
        // The layers give way by the banner's height plus a gap of 10. A banner 50 high, for
        // example, would push the top layers down by 60.
        EXPECT_FLOAT_EQ(scene->getTopLayer()->getPositionY(), top ? topLayer.y - h - 10 : topLayer.y);
        EXPECT_FLOAT_EQ(scene->getTopButtonLayer()->getPositionY(), top ? topLayer.y - h - 10 : topLayer.y);
        EXPECT_FLOAT_EQ(scene->getBottomLayer()->getPositionY(), top ? bottomLayer.y : bottomLayer.y + h + 10);

        // A request for the other side meanwhile: the layers still come back from where they went.
        Common::showAds(!top);
        m_side.setAnswer(57, "N");
        scene->refreshAdBanner(c.d);
        EXPECT_FALSE(scene->isBannerShown());
        if (c.d > 0.0f)
            m_engine.stepSeconds(c.d + 0.05f);
        // Hidden means 5 points beyond the edge: at the top the lower edge is at designTop + 5, at
        // the bottom the upper edge is at designBottom - 5.
        EXPECT_FLOAT_EQ(placeholder->getPositionY(), top ? designTop + h + 5 : designBottom - 5);
        EXPECT_EQ(scene->getTopLayer()->getPosition(), topLayer);
        EXPECT_EQ(scene->getTopButtonLayer()->getPosition(), topLayer);
        EXPECT_EQ(scene->getBottomLayer()->getPosition(), bottomLayer);
    }
}

TEST_F(PBaseTest, BannerAtOnceStopsARunningSlide)
{
    m_side.setAnswer(57, "N");
    PBaseTestScene* scene = show(GameNumberFishing);
    engine::LayerColor* placeholder = scene->getBannerPlaceholder();
    m_side.setAnswer(57, "Y");
    scene->refreshAdBanner(0.2f);
    // A few steps only, so the 0.2 s slide is still running when the next refresh places the
    // banner at once.
    m_engine.step(3);
    m_side.setAnswer(57, "N");
    scene->refreshAdBanner(0.0f);
    const float hidden = scene->getDesignRect().getMaxY() + placeholder->getContentSize().height + 5;
    EXPECT_FLOAT_EQ(placeholder->getPositionY(), hidden);
    // Longer than the rest of the old slide. Had that action not been stopped, it would by now
    // have pulled the placeholder back into view.
    m_engine.stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(placeholder->getPositionY(), hidden);
    EXPECT_EQ(placeholder->getActionByTag(PBase::kBannerMoveTag), nullptr);
}

// The placeholder still exists on this channel, only fully transparent.
TEST_F(PBaseTest, PlaceholderIsClearOnTheHuaweiGameChannel)
{
    m_side.setAnswer(126, "HUAWEI_GAME");
    PBaseTestScene* scene = show(GameNumberFishing);
    ASSERT_NE(scene->getBannerPlaceholder(), nullptr);
    EXPECT_EQ(scene->getBannerPlaceholder()->getOpacity(), 0);
}

// Opening the dialog hides the menu and the banner placeholder and sends action 13; closing it
// with the back key restores both and sends action 31.
TEST_F(PBaseTest, ShareDialogHidesTheMenuAndCloseBringsItBack)
{
    std::unique_ptr<engine::GLView> view = makeView();
    if (!view)
        VELLI_SKIP_WITHOUT_GL();
    PBaseTestScene* map = show(GameNumberMainMap);
    const size_t children = map->getChildrenCount();
    m_side.clearActions();
    map->showSnapshot(nullptr);
    EXPECT_FALSE(map->getPopupMenu()->isVisible());
    EXPECT_FALSE(map->getBannerPlaceholder()->isVisible());
    EXPECT_EQ(countActions(13), 1);
    // The watermark was only there for the capture.
    EXPECT_EQ(map->getChildrenCount(), children);
    // The search starts at the running scene, because the dialog is not a child of the map, whose
    // child count has not changed.
    ASSERT_NE(engine::TestEngine::findNode(engine::Director::getInstance()->getRunningScene(), "text1"), nullptr);
    auto* share = dynamic_cast<engine::Label*>(
        engine::TestEngine::findNode(engine::Director::getInstance()->getRunningScene(), "text1"));
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->getString(), "Share");
    // The dialog gets a second to finish opening before the key is released, and another second to
    // close.
    m_engine.stepSeconds(1.0f);
    m_engine.releaseKey(engine::KeyCode::Back);
    m_engine.stepSeconds(1.0f);
    EXPECT_TRUE(map->getPopupMenu()->isVisible());
    EXPECT_TRUE(map->getBannerPlaceholder()->isVisible());
    EXPECT_EQ(countActions(31), 1);
}

// The menu and the placeholder must be visible again after a failed attempt too, or the map would
// be left without its menu.
TEST_F(PBaseTest, ShareDialogThatCannotShowRestoresEverything)
{
    PBaseTestScene* map = show(GameNumberMainMap);
    // Without a GL context nothing is captured, so the dialog cannot show.
    map->showSnapshot(nullptr);
    EXPECT_TRUE(m_engine.hasLogLine("PBase::showSnapshot: no share dialog"));
    EXPECT_TRUE(map->getPopupMenu()->isVisible());
    EXPECT_TRUE(map->getBannerPlaceholder()->isVisible());
}

TEST_F(PBaseTest, ShareButtonsSendTheirActions)
{
    PBaseTestScene* scene = show(GameNumberFishing);
    // Kept by the scene across the steps below.
    engine::Node* button = engine::Node::create();
    scene->addChild(button);
    button->setName("button2");
    m_side.clearActions();
    // The handler chooses its action by the name of the clicked node, so one plain node can stand
    // for several buttons: "button2" sends the mail action 2 and "button3" sends action 34.
    scene->onSnapshotClick(button, nullptr);
    ASSERT_EQ(countActions(2), 1);
    std::string mail;
    for (const auto& action : m_side.actions())
    {
        if (action.code == 2)
            mail = action.text;
    }
    // A "%s" left in the text would mean that a value had not been filled into the mail template.
    EXPECT_EQ(mail.find("%s"), std::string::npos);
    EXPECT_NE(mail.find("https://example.com/store/google/velli-at-the-campsite"), std::string::npos);

    button->setName("button3");
    scene->onSnapshotClick(button, nullptr);
    // The repeated click comes at once and is dropped; after 2.1 s a click on the same button
    // counts again.
    scene->onSnapshotClick(button, nullptr);
    EXPECT_EQ(countActions(34), 1);
    m_engine.stepSeconds(2.1f);
    scene->onSnapshotClick(button, nullptr);
    EXPECT_EQ(countActions(34), 2);
}

// The three entries have a child named "text" each, so a search from the layout's root could
// return the same label every time. The texts are checked entry by entry.
TEST_F(PBaseTest, InfoDialogSetsEachTextInItsOwnEntry)
{
    PBaseTestScene* map = show(GameNumberMainMap);
    map->showInfoDialog();
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    QJModalDialog* dialog = nullptr;
    for (engine::Node* child : running->getChildren())
    {
        if (auto* found = dynamic_cast<QJModalDialog*>(child))
            dialog = found;
    }
    ASSERT_NE(dialog, nullptr);
    auto* layout = dynamic_cast<VKLayerJson*>(dialog->getContentNode());
    ASSERT_NE(layout, nullptr);
    const char* entries[][2] = {
        {"contact_us", "Contact us"}, {"like_us", "Like us"}, {"rate_us", "Rate us"}};
    // Size of the layout node that bounds the texts; a label has to fit inside it in both
    // directions after scaling.
    const engine::Size limit = layout->getSubLayer("text_limited")->getContentSize();
    for (const auto& entry : entries)
    {
        SCOPED_TRACE(entry[0]);
        auto* label = dynamic_cast<engine::Label*>(engine::TestEngine::findNode(layout->getSubNode(entry[0]), "text"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), entry[1]);
        EXPECT_LE(label->getContentSize().width * label->getScaleX(), limit.width + 0.01f);
        EXPECT_LE(label->getContentSize().height * label->getScaleY(), limit.height + 0.01f);
        // The same scale in both directions keeps the letters in proportion, and the limit of 1
        // below means that a text is shrunk but not enlarged. A label 300 wide under a limit of
        // 200 would need a scale of at most 0.667.
        EXPECT_FLOAT_EQ(label->getScaleX(), label->getScaleY());
        EXPECT_LE(label->getScaleX(), 1.0f);
    }
    EXPECT_TRUE(layout->getSubNode("like_us")->isVisible());
    // The back key finds the button to click by this tag, so "close" has to carry it.
    EXPECT_EQ(layout->getSubNode("close")->getTag(), QJModalDialog::kBackButtonTag);

    // The back key clicks "close", which closes the dialog; it removes itself 0.7 s later.
    engine::WeakPtr<QJModalDialog> weakDialog(dialog);
    m_engine.stepSeconds(1.0f);
    m_side.clearActions();
    m_engine.releaseKey(engine::KeyCode::Back);
    // Directly after the key the dialog must still exist, since it is only starting to close.
    ASSERT_NE(weakDialog.get(), nullptr);
    EXPECT_TRUE(Common::sound.isPlaying("Common:close"));
    m_engine.stepSeconds(1.0f);
    EXPECT_EQ(weakDialog.get(), nullptr);
}

// The entry stays in the layout on these channels and is merely invisible, so the node must be
// found before its visibility is checked.
TEST_F(PBaseTest, InfoDialogHidesLikeOnThreeChannels)
{
    for (const char* channel : {"VIVO", "HUAWEI_GAME", "XIAOMI"})
    {
        SCOPED_TRACE(channel);
        VKUtils::resetForTests();
        m_side.setAnswer(126, channel);
        PBaseTestScene* map = show(GameNumberMainMap);
        map->showInfoDialog();
        engine::Node* like =
            engine::TestEngine::findNode(engine::Director::getInstance()->getRunningScene(), "like_us");
        ASSERT_NE(like, nullptr);
        EXPECT_FALSE(like->isVisible());
    }
}

// A second tap on the info button while its dialog is up (or still opening) stacks no second dialog, which
// would take a second back press; once it is gone, the button opens one again.
TEST_F(PBaseTest, InfoDialogOpensOnceWhileItIsShown)
{
    PBaseTestScene* map = show(GameNumberMainMap);
    // Collects the dialogs anew on each call, because a pointer kept from an earlier call may
    // belong to a dialog that has since been removed.
    auto dialogs = []() {
        std::vector<QJModalDialog*> found;
        for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
        {
            if (auto* dialog = dynamic_cast<QJModalDialog*>(child))
                found.push_back(dialog);
        }
        return found;
    };
    map->showInfoDialog();
    map->showInfoDialog();
    ASSERT_EQ(dialogs().size(), 1u);
    // Removed directly, without the close button or its animation, so the map has to notice by
    // itself that the dialog is gone.
    dialogs()[0]->removeFromParent();
    map->showInfoDialog();
    EXPECT_EQ(dialogs().size(), 1u);
}

TEST_F(PBaseTest, RegisteredTestSceneIsMadeThroughTheRegistry)
{
    PLoader* loader = PLoader::getLoader(GameNumberFishing);
    ASSERT_NE(loader, nullptr);
    int data = 7;
    // The selector is a function that takes the user data and returns a plain node; the scene
    // keeps the pointer itself, so it must compare equal to the address passed in.
    engine::Node* node = loader->getCreateSceneSelector()(&data);
    auto* scene = dynamic_cast<PBase*>(node);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getUserData(), &data);
    EXPECT_EQ(scene->getGameNumber(), GameNumberFishing);
    EXPECT_NE(scene->getBackButton(), nullptr);
}

// The test scene with its banner in, the next button shown and the countdown at "3", drawn on the EGL context and
// saved as "pbase_scene.png" beside the test program (in the build folder).
TEST_F(PBaseTest, ScreenshotOfTheTestScene)
{
    std::unique_ptr<engine::GLView> view = makeView();
    if (!view)
        VELLI_SKIP_WITHOUT_GL();
    PBaseTestScene* scene = show(GameNumberFishing);
    m_side.setAnswer(57, "Y");
    scene->refreshAdBanner(0.0f);
    scene->showNextButton();
    // Gives the next button time to reach its place before the countdown starts; the half second
    // after that stops the countdown while it still shows "3".
    m_engine.stepSeconds(2.0f);
    scene->countDownAction();
    m_engine.stepSeconds(0.5f);

    engine::Renderer* renderer = view->getRenderer();
    // The frame is drawn by hand, in the order begin, visit, render, and saved only after that, so
    // the file holds exactly this state of the scene.
    renderer->beginFrame();
    engine::Director::getInstance()->getRunningScene()->visit(renderer, engine::AffineTransform::IDENTITY, true);
    renderer->render();
    // The path comes from the running program's own link, so the result does not depend on the
    // working directory. The link exists on Linux.
    const std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path()
                                 / "pbase_scene.png").string();
    ASSERT_TRUE(view->saveFrameToPng(path));
    engine::Image saved;
    ASSERT_TRUE(saved.initWithImageFile(path, false));
    // The pixel lookup below uses 1363 as its row length, so another width would make it read the
    // wrong pixels.
    ASSERT_EQ(saved.getWidth(), 1363);
    const auto pixel = [&saved](float x, float y) {
        // Row 0 of the file is the top of the window.
        const int column = static_cast<int>(x);
        // Scene y grows upwards and file rows grow downwards. The point (681, 384) is row 383, so
        // its four bytes start at (383 * 1363 + 681) * 4 = 2090840.
        const int row = 767 - static_cast<int>(y);
        const uint8_t* p = saved.getData() + (static_cast<size_t>(row) * 1363 + column) * 4;
        return engine::Color4B(p[0], p[1], p[2], 255);
    };
    // The placeholder's grey (110 at alpha 125) over the layout's white, across the top above the lowered back button.
    const float h = scene->getBannerPlaceholder()->getContentSize().height;
    // The blend gives (110 * 125 + 255 * 130) / 255 = 183.9, so 184; the tolerance of 3 allows for
    // rounding while drawing.
    EXPECT_TRUE(engine::colorNear(pixel(681, 768 - h * 0.5f), engine::Color4B(184, 184, 184, 255), 3)) << "banner";
    // Converted from the button's own space, so the shift of its layer by the banner is already
    // included in the sampled point.
    const engine::Vec2 back = scene->getBackButton()->convertToWorldSpace(
        engine::Vec2(40, 40));
    EXPECT_TRUE(engine::colorNear(pixel(back.x, back.y), engine::Color4B(240, 140, 40, 255), 3)) << "back";
    const engine::Vec2 next = scene->getNextButton()->convertToWorldSpace(engine::Vec2(50, 40));
    EXPECT_TRUE(engine::colorNear(pixel(next.x, next.y), engine::Color4B(60, 200, 120, 255), 3)) << "next";
    // The middle of the 1363 x 768 window, where the digit is drawn.
    EXPECT_TRUE(engine::colorNear(pixel(681, 384), engine::Color4B(230, 70, 70, 255), 3)) << "countdown 3";

    // The order matters: removing the nodes and draining the pool drops their hold on the
    // textures, and the cache is emptied while the view, and with it the GL context, is still
    // alive. The view goes when this function returns.
    engine::Director::getInstance()->getRunningScene()->removeAllChildren();
    engine::AutoreleasePool::getInstance().drain();
    engine::TextureCache::getInstance()->removeAllTextures();
}
