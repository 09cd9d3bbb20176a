/*
 * Drives the popup that ends a mini game through its whole life: creation with a star count and a
 * game, the show animation, "finishIn", a tap on OK, "finishOut", and the switch to the main map.
 * Time moves only as the tests step the engine, so sounds, button states and stored results are
 * checked just before and just after the moment they are due. The fixture resets the game manager,
 * the loading flag and the back key state, which are shared statics that would otherwise carry
 * over between tests. Further tests cover the photo's source and crop, the snapshot buttons and
 * the drawn picture.
 */
#include "game/core/P021.h"

#include "HelpersTestSupport.h"
#include "SceneSwitchTestSupport.h"

#include "framework/dialog/QJToolbar.h"
#include "framework/layout/VKLayerJson.h"
#include "framework/nodes/VKButton.h"
#include "framework/nodes/VKSprite.h"
#include "game/core/CommonTemplate.h"
#include "game/core/GameManager.h"
#include "game/core/Loading.h"
#include "game/core/MessageTemplate.h"
#include "game/core/QJModalDialogEx.h"
#include "platform/clock/Clock.h"
#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/LayerColor.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"
#include "platform/testing/TestGL.h"
#include "tests/platform/render/RenderTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace
{

// Above the z orders 0 and 1 that these tests give to the scene's other children.
constexpr int kPopupZ = 10;

// A node's position is given in its parent's space, so the parent does the conversion. The result
// is the point to tap, and the node must already have a parent.
engine::Vec2 worldOf(engine::Node* node)
{
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

} // namespace

class P021Test : public HelpersFixture
{
protected:
    P021Test()
    {
        // A new manager reports GameNumberMainMap as the last finished game, which later tests
        // read as "nothing stored yet".
        GameManager::destroy();
        // OK switches to the main map, so that scene has to be registered before a popup is used.
        scene_switch_probe::ensureRegistered<GameNumberMainMap>();
        Loading::s_isLoading = false;
        QJToolbar::setBackKeyEnabled(true);
        QJToolbar::s_keyBackClickedTime = 0;
    }
    ~P021Test() override
    {
        // The frames run before the resets, so whatever they still change in the shared state is
        // reset as well.
        m_engine.step(3);
        Loading::s_isLoading = false;
        GameManager::destroy();
    }

    // Shown over parent (the fixture's scene when null), stepped until the dialog reports shown.
    P021* showPopup(int stars, GameNumber game, engine::Node* parent = nullptr)
    {
        P021* popup = P021::create(stars, game);
        if (!popup)
            return nullptr;
        popup->show(parent ? parent : m_scene, kPopupZ);
        // The cap of 120 frames, 2 s at 60 frames a second, keeps a dialog that does not open from
        // hanging the run. The popup is returned even then, so a caller that depends on it checks
        // isShown itself.
        for (int frame = 0; frame < 120 && !popup->getDialog()->isShown(); ++frame)
            m_engine.step();
        return popup;
    }
    static VKButton* ok(P021* popup) { return popup->getLayout()->getSubButton("ok"); }
    // Read from the layout, so the waits below follow the animation data when its timing changes.
    static float duration(P021* popup, const char* name) { return popup->getLayout()->getAnimationDuration(name); }
    static int lastGame() { return GameManager::getInstance()->lastFinishedGame; }
    // Steps until the switch under way has ended.
    void finishSwitch()
    {
        // Gives up after 600 frames, or 10 s, without reporting a failure; the caller's next check
        // has to catch a switch that did not end.
        for (int frame = 0; frame < 600 && Loading::s_isLoading; ++frame)
            m_engine.step();
    }
};

TEST_F(P021Test, HeartsVoiceAndHeartSoundsFollowTheResult)
{
    struct Case
    {
        int stars;
        const char* voice;
    };
    const Case cases[] = {{1, "Velli:velli_finish1"}, {2, "Velli:velli_finish2"}, {3, "Velli:velli_finish3"}};
    // Frames after the shown step: 0.75, 0.91 and 1.06 s are frames 45, 54.6 and 63.6.
    const struct
    {
        const char* key;
        // Both columns are frame counts from the shown step and bracket the due frame: "Common:05"
        // is due at frame 45, so it must be absent at 43 and present by 47.
        int before;
        int after;
    } sounds[] = {{"Common:05", 43, 47}, {"Common:06", 53, 57}, {"Common:07", 62, 66}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stars);
        // The checks for absent sounds need a play record that holds nothing from the previous
        // case.
        startOver();
        P021* popup = showPopup(c.stars, GameNumberFishing);
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->getDialog()->isShown());
        // Only the layer whose number equals the stars is visible: two stars show "heart2" and
        // hide "heart1" and "heart3".
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(popup->getLayout()->getSubLayer("heart" + std::to_string(i))->isVisible(), i == c.stars);
        EXPECT_TRUE(hasPlayed(c.voice));
        EXPECT_TRUE(hasPlayed("Common:08"));
        int stepped = 0;
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(sounds[i].key);
            // The table holds absolute frames, so the frames already run are taken off: the steps
            // are 43 and 4, then 6 and 4, then 5 and 4, ending at frame 66.
            m_engine.step(sounds[i].before - stepped);
            EXPECT_FALSE(hasPlayed(sounds[i].key));
            m_engine.step(sounds[i].after - sounds[i].before);
            stepped = sounds[i].after;
            // The delays run on the layout while "finishIn" plays with the other timelines stopped.
            EXPECT_EQ(hasPlayed(sounds[i].key), i < c.stars);
        }
        // One more second shows that a third heart sound is not merely late when there are fewer
        // than three stars.
        m_engine.stepSeconds(1.0f);
        EXPECT_EQ(hasPlayed("Common:07"), c.stars == 3);
        popup->getDialog()->removeFromParent();
    }
}

TEST_F(P021Test, ShowsTheGamesPictureAndTexts)
{
    // Kite making is number 01 in the assets, and the 2 at the end of the text key below is the
    // star count.
    P021* popup = showPopup(2, GameNumberKiteMaking);
    ASSERT_NE(popup, nullptr);
    VKLayerJson* layout = popup->getLayout();
    // Compares texture pointers: the cache hands back the same texture for the same path, so
    // equality means the same picture file.
    EXPECT_EQ(layout->getSubSprite("gameName")->getTexture(),
        engine::TextureCache::getInstance()->addImage("game/p021_finish/gamename01.png"));
    EXPECT_EQ(layout->getSubLabel("finishText")->getString(), MessageTemplate::Tem("p021:game01_2")->Text);
    EXPECT_EQ(layout->getSubLabel("text1")->getString(), MessageTemplate::Tem("snapshot:share")->Text);
    EXPECT_EQ(layout->getSubLabel("text2")->getString(), MessageTemplate::Tem("snapshot:email")->Text);
    EXPECT_EQ(layout->getSubLabel("text3")->getString(), MessageTemplate::Tem("snapshot:photos")->Text);
    // Checks only that something was put into the node, not what it is.
    EXPECT_NE(layout->getSubNode("velli")->getChildrenCount(), 0u);
}

TEST_F(P021Test, StarsOutsideOneToThreeAreHeldAndLogged)
{
    // An out-of-range count does not make creation fail: 0 becomes 1 and 4 becomes 3. The log line
    // carries the value as given, before it is held.
    P021* low = P021::create(0, GameNumberFishing);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->getStars(), 1);
    EXPECT_TRUE(m_engine.hasLogLine("P021::init: stars out of range: 0"));
    P021* high = P021::create(4, GameNumberFishing);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->getStars(), 3);
}

TEST_F(P021Test, OkWorksOnlyAfterFinishInThenStoresTheResultAndGoesToTheMainMap)
{
    // Shown by hand and not through showPopup, which would step past the show animation where the
    // button must already be off.
    P021* popup = P021::create(3, GameNumberBarbecue);
    ASSERT_NE(popup, nullptr);
    popup->show(m_scene, kPopupZ);
    // During the show animation and during "finishIn" the button is off.
    EXPECT_FALSE(ok(popup)->isEnabled());
    m_engine.step(2);
    m_engine.tap(worldOf(ok(popup)));
    for (int frame = 0; frame < 120 && !popup->getDialog()->isShown(); ++frame)
        m_engine.step();
    // Stops 0.1 s short of the end of "finishIn". The 0.2 s step further down then lands 0.1 s
    // past it, so the button has to turn on between the two checks.
    m_engine.stepSeconds(duration(popup, "finishIn") - 0.1f);
    EXPECT_FALSE(ok(popup)->isEnabled());
    m_engine.tap(worldOf(ok(popup)));
    // Covers both early taps, the one during the show animation and the one just above.
    EXPECT_FALSE(hasPlayed("Common:button"));
    m_engine.stepSeconds(0.2f);
    ASSERT_TRUE(ok(popup)->isEnabled());

    m_engine.tap(worldOf(ok(popup)));
    EXPECT_TRUE(hasPlayed("Common:button"));
    EXPECT_TRUE(hasPlayed("Common:close"));
    // The accepted tap turns the button off at once, so a second tap during "finishOut" cannot
    // start another exit.
    EXPECT_FALSE(ok(popup)->isEnabled());
    m_engine.stepSeconds(duration(popup, "finishOut") - 0.1f);
    // Nothing is stored while "finishOut" still runs; the result and the switch come together when
    // it ends.
    EXPECT_EQ(lastGame(), GameNumberMainMap);
    EXPECT_FALSE(Loading::s_isLoading);
    m_engine.stepSeconds(0.2f);
    EXPECT_EQ(lastGame(), GameNumberBarbecue);
    EXPECT_EQ(GameManager::getInstance()->getTempHeartNum(), 3);
    EXPECT_TRUE(Loading::s_isLoading);
    finishSwitch();
    // Past the fade into the loaded scene.
    m_engine.stepSeconds(2.0f);
    // The main map's scene layer is this program's stand-in, named by whichever test file registered it.
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    EXPECT_TRUE(engine::TestEngine::findNode(running, "standIn14") || engine::TestEngine::findNode(running, "testScene14"));
}

TEST_F(P021Test, OkIsAcceptedOncePerTwentySecondsAcrossPopups)
{
    P021* first = showPopup(1, GameNumberFishing);
    ASSERT_NE(first, nullptr);
    m_engine.stepSeconds(duration(first, "finishIn") + 0.1f);
    m_engine.tap(worldOf(ok(first)));
    // Taken right after the tap, as the start of the 20 s. The loops below step to 19.9 s and 20.1
    // s from it, leaving 0.1 s on either side for frame rounding.
    const int64_t accepted = engine::Clock::monotonicMilliseconds();
    m_engine.stepSeconds(duration(first, "finishOut") + 0.1f);
    // The first switch has to end and fade out before another popup can be shown and tapped in the
    // new scene.
    finishSwitch();
    m_engine.stepSeconds(2.0f);
    ASSERT_EQ(lastGame(), GameNumberFishing);

    // The switch has replaced the fixture's scene, so the second popup goes into the one now
    // running.
    P021* second = showPopup(2, GameNumberTent, engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(second, nullptr);
    m_engine.stepSeconds(duration(second, "finishIn") + 0.1f);
    ASSERT_TRUE(ok(second)->isEnabled());
    while (engine::Clock::monotonicMilliseconds() - accepted < 19900)
        m_engine.step();
    m_engine.tap(worldOf(ok(second)));
    // Waits as long as an accepted tap would need, so an unchanged last game shows that the tap
    // was refused and not just slow.
    m_engine.stepSeconds(duration(second, "finishOut") + 0.1f);
    EXPECT_EQ(lastGame(), GameNumberFishing) << "inside 20 s";
    // A refused tap leaves the button on; otherwise the player could not try again later.
    EXPECT_TRUE(ok(second)->isEnabled());
    while (engine::Clock::monotonicMilliseconds() - accepted <= 20100)
        m_engine.step();
    // The refused tap must not restart the 20 s, which still count from the tap on the first
    // popup.
    m_engine.tap(worldOf(ok(second)));
    m_engine.stepSeconds(duration(second, "finishOut") + 0.1f);
    EXPECT_EQ(lastGame(), GameNumberTent) << "past 20 s";
}

TEST_F(P021Test, BackKeyDoesNothingWhileThePopupIsUp)
{
    // A scene toolbar in the back, as the scene base has: it must not see the press.
    int sceneBackKeys = 0;
    QJToolbar* sceneToolbar = QJToolbar::createBackKey([&sceneBackKeys] { ++sceneBackKeys; });
    // Added before the popup, so both listen for the key at once and the popup has to keep the
    // press from this toolbar.
    m_scene->addChild(sceneToolbar, 1);
    P021* popup = showPopup(3, GameNumberFishing);
    ASSERT_NE(popup, nullptr);
    m_engine.releaseKey(engine::KeyCode::Back);
    m_engine.stepSeconds(1.0f);
    // Pressed again a second later, as a first press that is swallowed does not prove that a
    // repeated one is.
    m_engine.releaseKey(engine::KeyCode::Back);
    m_engine.stepSeconds(1.0f);
    EXPECT_EQ(sceneBackKeys, 0);
    ASSERT_NE(popup->getDialog(), nullptr);
    EXPECT_TRUE(popup->getDialog()->isShown());
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_EQ(lastGame(), GameNumberMainMap);
}

// A picture wider than 4:3 keeps its height: 1080 * 4 / 3 = 1440, and (1920 - 1440) / 2 = 240 is
// cut from each side. A narrower one keeps its width: 960 * 3 / 4 = 720, with 24 cut from top and
// bottom. Results are not rounded to whole pixels, as the 2 by 2 square shows. An empty picture
// gives an all-zero rectangle, where plain centring would have put y at 5.
TEST_F(P021Test, CropIsTheLargestCentredFourByThreeRectangleInside)
{
    struct Case
    {
        const char* label;
        engine::Size picture;
        engine::Rect expected;
    };
    const Case cases[] = {
        {"16:9", {1920, 1080}, {240, 0, 1440, 1080}},
        {"2:1", {1536, 768}, {256, 0, 1024, 768}},
        {"4:3", {1024, 768}, {0, 0, 1024, 768}},
        {"5:4", {960, 768}, {0, 24, 960, 720}},
        {"square", {2, 2}, {0, 0.25f, 2, 1.5f}},
        {"tall", {300, 600}, {0, 187.5f, 300, 225}},
        {"empty", {0, 10}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const engine::Rect rect = P021::centredCropRect(c.picture);
        EXPECT_FLOAT_EQ(rect.origin.x, c.expected.origin.x);
        EXPECT_FLOAT_EQ(rect.origin.y, c.expected.origin.y);
        EXPECT_FLOAT_EQ(rect.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(rect.size.height, c.expected.size.height);
        // The upper bounds are exact, with no tolerance, so a crop may not reach past the picture
        // even by a rounding error.
        EXPECT_LE(rect.getMaxX(), c.picture.width);
        EXPECT_LE(rect.getMaxY(), c.picture.height);
    }
}

TEST_F(P021Test, PhotoIsTheScreenshotThenTheSavedFileThenThePlaceholder)
{
    // The saved screenshot: a 560 x 440 picture, narrower than 4:3.
    const std::string folder = m_engine.scratchFolder();
    // Set before a popup is created, so that it looks for the saved file in the scratch folder.
    m_side.setAnswer(VKUtils::kActionGetTemporaryFolderPath, folder);
    struct Case
    {
        const char* label;
        const char* screenshot; // taken as the last screenshot first; null: none
        bool savedFile;
        engine::Size picture;
    };
    // The first case offers both a screenshot and a saved file, which proves that the screenshot
    // wins. The three widths differ, so the texture's width tells which source was used.
    const Case cases[] = {
        {"last screenshot", "loading/backdrop.png", true, {1800, 768}},
        {"saved file", nullptr, true, {560, 440}},
        {"placeholder", nullptr, false, {2, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The last screenshot is shared state that outlives a popup; left in place, it would win
        // in the next two cases as well.
        VKUtils::releaseLastScreenShot();
        // copy_file fails when the target exists, so the old file goes first; removing a missing
        // file is no error. The path is plain concatenation, so the folder string has to end with
        // a separator.
        std::filesystem::remove(folder + P021::kScreenshotFile);
        if (c.savedFile)
        {
            const std::string source = engine::FileUtils::getInstance().fullPathForFilename("snapshot/bg.png");
            std::filesystem::copy_file(source, folder + P021::kScreenshotFile);
        }
        if (c.screenshot)
            ASSERT_NE(VKUtils::captureScreenFromFile(c.screenshot), nullptr);
        // The popup is not shown here: the photo is chosen and placed during creation.
        P021* popup = P021::create(2, GameNumberFishing);
        ASSERT_NE(popup, nullptr);
        VKLayer* photo = popup->getLayout()->getSubLayer("photo");
        ASSERT_EQ(photo->getChildrenCount(), 1u);
        auto* picture = dynamic_cast<VKSprite*>(photo->getChildren().front());
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->getTexture(), nullptr);
        EXPECT_FLOAT_EQ(picture->getTexture()->getContentSize().width, c.picture.width);
        const engine::Rect rect = picture->getTextureRect();
        // For the 1800 x 768 screenshot this is 1024 x 768 at x = 388; for the 560 x 440 file it
        // is 560 x 420 at y = 10.
        const engine::Rect expected = P021::centredCropRect(c.picture);
        EXPECT_FLOAT_EQ(rect.origin.x, expected.origin.x);
        EXPECT_FLOAT_EQ(rect.origin.y, expected.origin.y);
        EXPECT_FLOAT_EQ(rect.size.width, expected.size.width);
        EXPECT_FLOAT_EQ(rect.size.height, expected.size.height);
        // Fills "photo" exactly.
        EXPECT_FLOAT_EQ(picture->getContentSize().width * picture->getScaleX(), photo->getContentSize().width);
        EXPECT_FLOAT_EQ(picture->getContentSize().height * picture->getScaleY(), photo->getContentSize().height);
    }
    VKUtils::releaseLastScreenShot();
}

TEST_F(P021Test, SnapshotButtonsReachThePlatformSide)
{
    m_side.setAnswer(VKUtils::kActionGetTemporaryFolderPath, m_engine.scratchFolder());
    m_side.setAnswer(VKUtils::kActionAlbumFolder, m_engine.scratchFolder());
    // The share and mail buttons send the path of a picture, so a screenshot is taken before the
    // popup exists.
    ASSERT_NE(VKUtils::captureScreenFromFile("snapshot/bg.png"), nullptr);
    P021* popup = showPopup(3, GameNumberFishing);
    ASSERT_NE(popup, nullptr);
    m_engine.stepSeconds(duration(popup, "finishIn") + 0.1f);
    const std::string jpg = m_engine.scratchFolder() + "screenshot.jpg";
    const std::string url = CommonTemplate::Tem("Google:THIS_APP_STORE_URL_LONG")->Value;
    std::string mail = CommonTemplate::Tem("Google:EMAIL_SHARE")->Value;
    // The expected mail is the template with "%s" replaced by the store address, followed directly
    // by the picture's path.
    VKUtils::replaceAll(mail, "%s", url);
    struct Case
    {
        const char* button;
        int code;
        std::string text;
    };
    // The share text is the app id, a bar, the path and a closing bar. An empty text means that
    // only the action code is compared. "button3" must stay last, because the 2 s check after the
    // loop counts from its tap.
    const Case cases[] = {
        {"button1", VKUtils::kActionSharePhoto, CommonTemplate::Tem("Google:THIS_APP_ID")->Value + "|" + jpg + "|"},
        {"button2", VKUtils::kActionSendEMail, mail + jpg},
        {"button3", VKUtils::kActionAlbumSaved, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        // Drops the previous button's actions, so that a match can come only from this tap.
        m_side.clearActions();
        m_engine.tap(worldOf(popup->getLayout()->getSubSprite(c.button)));
        bool found = false;
        for (const auto& action : m_side.actions())
        {
            // Other actions may be sent along with the expected one; a single match is enough.
            if (action.code == c.code && (c.text.empty() || action.text == c.text))
                found = true;
        }
        EXPECT_TRUE(found);
    }
    // A second album save inside 2 s is ignored.
    m_side.clearActions();
    m_engine.tap(worldOf(popup->getLayout()->getSubSprite("button3")));
    EXPECT_TRUE(m_side.actions().empty());
    // Counted from the ignored tap, so the 2 s since the accepted save have passed as well.
    m_engine.stepSeconds(2.1f);
    m_engine.tap(worldOf(popup->getLayout()->getSubSprite("button3")));
    EXPECT_FALSE(m_side.actions().empty());
    VKUtils::releaseLastScreenShot();
}

// The popup for three hearts over a plain scene, once "finishIn" has ended, drawn on the EGL context and saved as
// "p021_popup.png" beside the test program (in the build folder).
TEST_F(P021Test, ScreenshotOfThePopupOverAScene)
{
    // The size is repeated as numbers in the pixel lookup below, so the two must change together.
    std::unique_ptr<engine::GLView> view = engine::GLView::createHeadless(engine::Size(1363, 768));
    if (!view)
        VELLI_SKIP_WITHOUT_GL();
    // A plain, known colour behind the popup, which the mask check at the end compares against.
    m_scene->addChild(engine::LayerColor::create(engine::Color4B(40, 120, 200, 255)), 0);
    ASSERT_NE(VKUtils::captureScreenFromFile("loading/backdrop.png"), nullptr);
    P021* popup = showPopup(3, GameNumberFishing);
    ASSERT_NE(popup, nullptr);
    m_engine.stepSeconds(duration(popup, "finishIn") + 0.1f);

    engine::Renderer* renderer = view->getRenderer();
    renderer->beginFrame();
    // Draws the scene with the popup in it, as showPopup makes the dialog a child of this scene.
    // The visit has to come between beginFrame and render, which draws what the visit gathered.
    m_scene->visit(renderer, engine::AffineTransform::IDENTITY, true);
    renderer->render();
    // Found from the running program's own path, so the picture lands beside it whatever the
    // working directory is. The "/proc" link ties this to Linux.
    const std::string path = (std::filesystem::read_symlink("/proc/self/exe").parent_path()
                                 / "p021_popup.png").string();
    ASSERT_TRUE(view->saveFrameToPng(path));
    engine::Image saved;
    // The pixels are read back from the file and not from the frame, so a broken save fails here
    // too.
    ASSERT_TRUE(saved.initWithImageFile(path, false));
    ASSERT_EQ(saved.getWidth(), 1363);
    const auto pixel = [&saved](const engine::Vec2& point) {
        // Row 0 of the file is the top of the window.
        const int column = static_cast<int>(point.x);
        // World y grows upwards and file rows downwards, so y = 5 becomes row 762.
        const int row = 767 - static_cast<int>(point.y);
        // A pixel takes four bytes, and the fourth is not read: the returned colour has a fixed
        // alpha of 255, so comparisons depend on red, green and blue alone.
        const uint8_t* p = saved.getData() + (static_cast<size_t>(row) * 1363 + column) * 4;
        return engine::Color4B(p[0], p[1], p[2], 255);
    };
    VKLayerJson* layout = popup->getLayout();
    // The frame's corner, the backdrop's green in the opaque photo, and the OK button.
    const engine::Vec2 frame = layout->getSubNode("frame")->convertToWorldSpace(engine::Vec2(20, 620));
    EXPECT_TRUE(engine::colorNear(pixel(frame), engine::Color4B(250, 240, 210, 255), 3)) << "frame";
    const engine::Vec2 photo = layout->getSubNode("photo")->convertToWorldSpace(engine::Vec2(160, 120));
    EXPECT_TRUE(engine::colorNear(pixel(photo), engine::Color4B(40, 90, 60, 255), 3)) << "photo";
    EXPECT_TRUE(engine::colorNear(pixel(worldOf(ok(popup))), engine::Color4B(80, 190, 90, 255), 3)) << "ok";
    // Outside the popup, the scene under the dialog's mask.
    EXPECT_FALSE(engine::colorNear(pixel(engine::Vec2(5, 5)), engine::Color4B(40, 120, 200, 255), 3)) << "mask";
    VKUtils::releaseLastScreenShot();
}
