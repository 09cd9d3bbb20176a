/*
 * Calls VKUtils functions on the desktop platform and checks what reaches the platform side: the
 * action code, the form of the call and the parameters joined into one text. The fixture's m_side
 * records these actions and hands back answers set per code; actionTexts gives the record as
 * code:text. VKUtils keeps state between calls, such as counters, cached answers and the ads
 * switch, so some tests call resetForTests halfway or clear the recorded list before they count.
 */
#include "framework/services/VKUtils.h"

#include "VKUtilsTestSupport.h"
#include "framework/services/VKProductSettings.h"
#include "platform/clock/Clock.h"
#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;
using Form = engine::DesktopPlatformSide::Form;

class VKUtilsPlatform : public VKUtilsFixture
{
protected:
    // About a 2x view, cropped at the top and bottom, so its viewport origin y is below 0.
    void useScaledView()
    {
        engine::Director* director = engine::Director::getInstance();
        director->setFrameSize(engine::Size(2746, 1500));
        // NoBorder scales by the larger of the two frame-to-design ratios. That is the width's
        // here, so the design height overflows the frame and the origin goes negative.
        director->setDesignResolutionSize(engine::Size(engine::Director::kDesignWidth, engine::Director::kDesignHeight),
                                          engine::ResolutionPolicy::NoBorder);
    }
};

} // namespace

TEST_F(VKUtilsPlatform, TextBuilders)
{
    struct Case
    {
        const char* label;
        std::function<void()> call;
        Form form;
        int code;
        // The joined parameters. Values that stay on the C++ side, such as the 4 given to
        // showMessageYesNo, do not appear in it.
        std::string text;
    };
    // The lambdas hold this by reference, so it has to live as long as the table.
    const VKUtils::ActionCallback none;
    // The separator depends on the call: a bar, a comma, or three bars for the feed list and the
    // URL flag. A null string often leaves an empty field, as in a@b||body|, but a null title of
    // showMessageYesNo and a null button of showMessage3Button vanish with their separator, so the
    // text does not tell which button was left out. Number formats differ too: talkingStartRecord
    // writes the integer 2 as 2.000000, while showFeedList keeps two decimals and turns 3.125, a
    // tie, into 3.12.
    const Case cases[] = {
        {"url", [] { VKUtils::openURL("http://x", false); }, Form::Void, 1, "http://x"},
        {"url with flag", [] { VKUtils::openURL("http://x", true); }, Form::Void, 1, "http://x|||1"},
        {"mail with nulls", [] { VKUtils::sendEMail("a@b", nullptr, "body", nullptr); }, Form::Void, 2, "a@b||body|"},
        {"share", [] { VKUtils::sharePhoto("/t/s.jpg", "", "acc"); }, Form::Void, 8, "acc|/t/s.jpg|"},
        {"facebook", [] { VKUtils::facebookUploadPhoto("f", "t", nullptr); }, Form::Void, 8, "|f|t"},
        {"yes no", [&] { VKUtils::showMessageYesNo("T", "Q", 4, none); }, Form::Callback, 3, "T|Q"},
        {"yes no without title", [&] { VKUtils::showMessageYesNo(nullptr, "Q", 4, none); }, Form::Callback, 3, "Q"},
        {"yes no short", [&] { VKUtils::showMessageYesNo("Q", 4, none); }, Form::Callback, 3, "Q"},
        {"message", [] { VKUtils::showMessage("T", "M"); }, Form::Callback, 7, "T|M"},
        {"three buttons", [&] { VKUtils::showMessage3Button(nullptr, "M", "a", "b", nullptr, 1, none); },
            Form::Callback, 27, "|M|a|b"},
        {"three buttons all", [&] { VKUtils::showMessage3Button("T", "M", "a", nullptr, "c", 1, none); },
            Form::Callback, 27, "T|M|a|c"},
        {"award", [] { VKUtils::showAwardDialog("a", nullptr); }, Form::Void, 29, "a|"},
        {"parents", [] { VKUtils::showForParentDialog("id", "link"); }, Form::Void, 63, "id|link"},
        {"verification", [] { VKUtils::showVerificationDialog(3); }, Form::Void, 108, "3"},
        {"impact", [] { VKUtils::playUIImpactFeedback(2); }, Form::Void, 133, "2"},
        {"localized", [] { VKUtils::getLocalizedString("k"); }, Form::String, 114, "k"},
        {"more games data", [] { VKUtils::updateMoreGameData("", true, "app"); }, Form::Void, 21, ",1,app"},
        {"more games dialog", [] { VKUtils::showMoreGameDialog("app", "link"); }, Form::Void, 25, "app,link"},
        {"more games folder", [] { VKUtils::setMoreGameFolder("mg"); }, Form::Void, 24, "mg"},
        {"more games click", [] { VKUtils::setMoreGameDialogClickCallbackEnabled(true); }, Form::Void, 83, "1"},
        {"more games events", [] { VKUtils::setMoreGameEventCallbackEnabled(); }, Form::Void, 89, ""},
        {"rating on startup", [] { VKUtils::checkRatingOnStartup(nullptr, "", "store", false); }, Form::Void, 22,
            ",,store,0"},
        {"rate click", [] { VKUtils::setRateClickCallbackEnabled(false); }, Form::Void, 86, "0"},
        {"camera", [&] { VKUtils::showARCamera(2, "a", true, false, true, false, none, true, "x"); }, Form::Callback,
            30, "a|1|0|1|0|1|x"},
        {"album", [&] { VKUtils::selectPhotoFromDeviceAlbum(2, none, true); }, Form::Callback, 30,
            "|0|0|0|0|0|OPEN_ALBUM,1"},
        {"camera photo", [&] { VKUtils::selectPhotoFromDeviceCamera(2, none, false); }, Form::Callback, 30,
            "|0|0|0|0|0|OPEN_CAMERA,0"},
        {"record", [&] { VKUtils::talkingStartRecord(1.5f, 2, 0.25f, true, 3, 9, none); }, Form::Callback, 45,
            "1.500000,2.000000,0.250000,1,3.000000"},
        {"stop record", [] { VKUtils::talkingStopRecord(); }, Form::Void, 46, ""},
        {"play last", [&] { VKUtils::talkingStartPlayLast(0.5f, 9, none); }, Form::Callback, 47, "0.500000"},
        {"stop playing", [] { VKUtils::talkingStopPlaying(true); }, Form::Void, 48, "1"},
        {"notification", [] { VKUtils::addLocalNotification("hi", 60, false, "e"); }, Form::Void, 50,
            "hi|60.000000|0|e"},
        {"clear notifications", [] { VKUtils::clearAllLocalNotifications(); }, Form::Void, 49, ""},
        {"feed list", [] { VKUtils::showFeedList(1, 2.5f, 3.125f, 4); }, Form::Void, 139,
            "1.00|||2.50|||3.12|||4.00"},
        {"hide feed list", [] { VKUtils::hideFeedList(); }, Form::Void, 140, ""},
        {"chartboost", [] { VKUtils::showChartboost(3); }, Form::Void, 31, "3"},
        {"prepare", [] { VKUtils::prepareAdsFullScreen("p"); }, Form::Void, 41, "p"},
        {"full screen", [] { VKUtils::showAdsFullScreen(); }, Form::Void, 42, ""},
        {"hide ads", [] { VKUtils::hideAds(); }, Form::Void, 13, ""},
        {"hide more games", [] { VKUtils::hideMoreGameButton(); }, Form::Void, 20, ""},
        {"offerwall", [] { VKUtils::showOfferwall(); }, Form::Void, 92, ""},
        {"offerwall reward", [] { VKUtils::checkOfferwallRewardOnStartup(); }, Form::Void, 96, ""},
        {"parent control", [] { VKUtils::setChartboostParentControlEnabled(); }, Form::Void, 97, ""},
        {"vibrate", [] { VKUtils::playVibrateEffect(); }, Form::Void, 117, ""},
        {"cross interstitial", [] { VKUtils::showZentorCrossInterstitial(); }, Form::Void, 135, ""},
        {"permission query", [] { VKUtils::hasAndroidPermission({1, 2}); }, Form::String, 6000, "1,2"},
        {"permission request", [] { VKUtils::requestAndroidPermission(7); }, Form::Void, 6001, "7"},
        {"story without link", [] { VKUtils::openVelliStory(nullptr); }, Form::Void, 1,
            VKProductSettings::kStoryAlbumLink},
        {"rich share", [] { VKUtils::richSharePhoto("f", "t"); }, Form::Void, 8,
            std::string(VKProductSettings::kSharingAppId) + "|f|t"},
        {"back pressed", [] { VKUtils::backPressed(); }, Form::String, 32, ""},
        {"temporary folder", [] { VKUtils::getTemporaryFolderPath(); }, Form::String, 40, ""},
        {"version report", [] { VKUtils::setZentorNativeAndroidVersion(2); }, Form::String, 136, "2"},
        {"ads size", [] { VKUtils::getAdsSize('5'); }, Form::String, 102, "5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_side.clearActions();
        c.call();
        // Stops before index 0 is read from an empty list. It ends the whole test, so the cases
        // after a failure here are not run.
        ASSERT_EQ(m_side.actions().size(), 1u);
        EXPECT_EQ(m_side.actions()[0].form, c.form);
        EXPECT_EQ(m_side.actions()[0].code, c.code);
        EXPECT_EQ(m_side.actions()[0].text, c.text);
    }
}

// The alignments treat the viewport origin differently: X with 0 adds it once, Y with 2 adds it
// twice, and 1 ignores it on both axes. With a scale of 2 and an origin y of -100, a design y of
// 100 becomes 2 * -100 + 200 = 0 for alignment 2 and 200 for alignment 1.
TEST_F(VKUtilsPlatform, ScreenConversionsFollowTheViewAndTheAlignment)
{
    useScaledView();
    const engine::Rect viewport = engine::Director::getInstance()->getViewportRect();
    // Twice an origin this far below 0 moves the result by more than 2 pixels, so the truncation
    // to int cannot hide the difference between alignments 2 and 1.
    ASSERT_LT(viewport.origin.y, -1.0f) << "the alignments must differ";
    const float sx = engine::Director::getInstance()->getScaleX();
    const float sy = engine::Director::getInstance()->getScaleY();
    EXPECT_EQ(VKUtils::design2RuntimeX(100, 0), static_cast<int>(viewport.origin.x + sx * 100));
    EXPECT_EQ(VKUtils::design2RuntimeX(100, 1), static_cast<int>(sx * 100));
    EXPECT_EQ(VKUtils::design2RuntimeY(100, 2), static_cast<int>(2 * viewport.origin.y + sy * 100));
    EXPECT_EQ(VKUtils::design2RuntimeY(100, 1), static_cast<int>(sy * 100));
    EXPECT_EQ(VKUtils::design2RuntimeW(10), static_cast<int>(10 * sx));
    EXPECT_FLOAT_EQ(VKUtils::runtime2DesignH(50), 50 / sy);

    // The negative positions must arrive as -2 and -1; scaling would turn them into other numbers.
    VKUtils::showAds("ad-id", '5', -2, -1, 0, 0, 0, engine::Vec2(0, 0));
    VKUtils::showAds("ad-id", '5', 10, 20, 30, 40, 1, engine::Vec2(5, 6));
    VKUtils::showMoreGameButton(-1, -1, 74, 74, "app", "link", 0, '1');
    VKUtils::showMoreGameButton(10, 20, 74, 74, "app", "link", 2, '1');
    VKUtils::showMoreGameButtonNew(74, 74, 1, 2);
    // Alignment 0 is rejected: this call adds a log line but no action, which is why the list
    // below has a single 19 entry of the short form.
    VKUtils::showMoreGameButtonNew(74, 74, 0, 2);
    // The null second argument leaves no empty field, so the skip picture directly follows the
    // video name. The empty rectangle is still written, as 0,0,0,0.
    VKUtils::playVideo("v.mp4", nullptr, "skip.png", engine::Rect(10, 20, 30, 40), engine::Rect());
    const auto px = [&](float v, float s) { return std::to_string(static_cast<int>(v * s)); };
    const std::string w74 = px(74, sx);
    const std::string h74 = px(74, sy);
    EXPECT_EQ(m_side.actionTexts(),
        (Texts{
            "12:5,-2,-1,0,0,ad-id,0,0",
            "12:5," + std::to_string(VKUtils::design2RuntimeX(10, 1)) + ","
                + std::to_string(VKUtils::design2RuntimeY(20, 1)) + "," + px(30, sx) + "," + px(40, sy) + ",ad-id,"
                + px(5, sx) + "," + px(6, sy),
            "19:-1,-1," + w74 + "," + h74 + ",1,app,link",
            "19:" + std::to_string(VKUtils::design2RuntimeX(10, 2)) + ","
                + std::to_string(VKUtils::design2RuntimeY(20, 2)) + "," + w74 + "," + h74 + ",1,app,link",
            "19:" + w74 + "," + h74 + ",1,2",
            "90:v.mp4|skip.png|" + px(10, sx) + "," + px(20, sy) + "," + px(30, sx) + "," + px(40, sy) + "|0,0,0,0",
        }));
    EXPECT_TRUE(m_engine.hasLogLine("showMoreGameButtonNew: Wrong Alignment Parameter for showMoreGameButtonNew."));
    // showAds remembers the design y as given, not the pixel value sent to the side.
    EXPECT_EQ(VKUtils::getAdsLastPosY(), 20);
}

TEST_F(VKUtilsPlatform, BannerTextHasNoLengthLimit)
{
    // Long enough to overrun a formatting buffer of a few hundred bytes. The fields after the id
    // must arrive as well.
    const std::string adId(400, 'a');
    VKUtils::showAds(adId.c_str(), '5', -2, -1, 0, 0, 0, engine::Vec2());
    EXPECT_EQ(m_side.actions().back().text, "5,-2,-1,0,0," + adId + ",0,0");
}

TEST_F(VKUtilsPlatform, FlagAnswers)
{
    struct Case
    {
        const char* label;
        int code;
        const char* answer;
        std::function<bool()> read;
        bool expected;
    };
    // The queries do not share one notion of yes. The banner and permission flags accept Y and
    // refuse 1, the offerwall does the opposite, and isMoreGameEnabled takes an empty answer as
    // yes. backPressed goes by the first character, so 1x is true and 01 is false.
    const Case cases[] = {
        {"banner Y", 36, "Y", VKUtils::isAdsVisible, true},
        {"banner 1", 36, "1", VKUtils::isAdsVisible, false},
        {"really visible", 57, "Y", VKUtils::isAdsReallyVisible, true},
        {"network", 64, "Y", VKUtils::isNetworkAvailable, true},
        {"network empty", 64, "", VKUtils::isNetworkAvailable, false},
        {"wifi", 104, "N", VKUtils::isWifiNetworkAvailable, false},
        {"offerwall 1", 93, "1", VKUtils::isOfferwallReady, true},
        {"offerwall Y", 93, "Y", VKUtils::isOfferwallReady, false},
        {"interstitial 1", 118, "1", VKUtils::isInterstitialReady, true},
        {"more games 0", 79, "0", VKUtils::isMoreGameEnabled, false},
        {"more games empty", 79, "", VKUtils::isMoreGameEnabled, true},
        {"back 1 prefix", 32, "1x", VKUtils::backPressed, true},
        {"back 0", 32, "01", VKUtils::backPressed, false},
        {"permission Y", 6000, "Y", [] { return VKUtils::hasAndroidPermission(3); }, true},
        {"permission 1", 6000, "1", [] { return VKUtils::hasAndroidPermission(3); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_side.setAnswer(c.code, c.answer);
        EXPECT_EQ(c.read(), c.expected);
    }
    m_side.setAnswer(80, "123456");
    EXPECT_EQ(VKUtils::getSystemUptime(), 123456);
    m_side.setAnswer(80, "");
    EXPECT_EQ(VKUtils::getSystemUptime(), 0);

    // The side would now say yes, so the false below can come from the ads switch alone. The list
    // is cleared because the reads above left actions in it.
    m_side.setAnswer(118, "1");
    VKUtils::setAdsDisabled(true);
    m_side.clearActions();
    EXPECT_FALSE(VKUtils::isInterstitialReady());
    EXPECT_TRUE(m_side.actions().empty()) << "not asked while ads are disabled";
}

TEST_F(VKUtilsPlatform, AdsSizeReadsBracedPixels)
{
    useScaledView();
    const float sx = engine::Director::getInstance()->getScaleX();
    const float sy = engine::Director::getInstance()->getScaleY();
    struct Case
    {
        const char* answer;
        engine::Size size;
        bool isLogged;
    };
    // The answer is in pixels: 320 is divided by sx and 50 by sy to give design units. The other
    // answers lack a brace, the comma or the first number, and must give a zero size and one log
    // line, not a half-read size.
    const Case cases[] = {
        {"{320,50}", engine::Size(320 / sx, 50 / sy), false},
        {"", engine::Size::ZERO, true},
        {"{", engine::Size::ZERO, true},
        {"x", engine::Size::ZERO, true},
        {"{3205}", engine::Size::ZERO, true},
        {"{,5}", engine::Size::ZERO, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        m_engine.clearLog();
        m_side.setAnswer(102, c.answer);
        const engine::Size size = VKUtils::getAdsSize('5');
        EXPECT_FLOAT_EQ(size.width, c.size.width);
        EXPECT_FLOAT_EQ(size.height, c.size.height);
        EXPECT_EQ(m_engine.countLogLines("getAdsSize: unreadable ads size"), c.isLogged ? 1 : 0);
    }
}

TEST_F(VKUtilsPlatform, InterstitialCountingAndGuards)
{
    // The count reaches 3 on the third call, which sends its last argument as 31:1. The fourth is
    // silent again, so the count does not stay satisfied.
    for (int call = 1; call <= 4; ++call)
        VKUtils::showChartboost(3, false, false, 1);
    EXPECT_EQ(m_side.actionTexts(), (Texts{"31:1"})) << "the third call only";
    // The count would keep a fifth call silent, so it is the first flag that sends this one.
    VKUtils::showChartboost(3, true, false, 2);
    VKUtils::showChartboost(3, false, true, 3);
    EXPECT_EQ(m_side.actionTexts(), (Texts{"31:1", "31:2", "31:3"}));

    m_side.clearActions();
    // From here the ads switch outranks both flags and an interval of 1, and stops the full screen
    // and banner calls too.
    VKUtils::setAdsDisabled(true);
    EXPECT_TRUE(VKUtils::isAdsDisabled());
    VKUtils::showChartboost(1, true, true, 1);
    VKUtils::prepareAdsFullScreen("x");
    VKUtils::showAdsFullScreen();
    VKUtils::showAds("id", '5', -2, -1, 0, 0, 0, engine::Vec2());
    EXPECT_TRUE(m_side.actions().empty());
    EXPECT_EQ(VKUtils::getAdsLastPosY(), -1) << "the position is remembered even so";
}

TEST_F(VKUtilsPlatform, PlayButtonSkipsTheFirstPressAndIsDebounced)
{
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    // The first press is swallowed although both later flags are true. It stores isFirstPlay as
    // false, so the next press no longer counts as the first.
    VKUtils::showChartboostOnPlayButton(false, true, true, 1);
    EXPECT_TRUE(m_side.actions().empty());
    EXPECT_FALSE(store.getBoolForKey("isFirstPlay", true));
    engine::Clock::advanceVirtual(3.0);
    VKUtils::showChartboostOnPlayButton(false, true, true, 1);
    EXPECT_TRUE(m_side.actions().empty()) << "3000 ms is not more than 3000";
    // Now 3001 ms have passed since the first press but 1 ms since the second. The call goes
    // through, so a press held back by the debounce does not restart the time.
    engine::Clock::advanceVirtual(0.001);
    VKUtils::showChartboostOnPlayButton(false, true, true, 1);
    EXPECT_EQ(m_side.actionTexts(), (Texts{"31:1"}));
}

TEST_F(VKUtilsPlatform, StartupInterstitialIsSilentOnTheFirstLaunchAfterInstall)
{
    VKUtils::start();
    VKUtils::showChartboostOnAppStartup(false, true, true, 1);
    EXPECT_TRUE(m_side.actions().empty());
    // Plays the next launch: state in memory is dropped, while the record of the first start has
    // to survive, or the calls below would all stay silent.
    VKUtils::resetForTests();
    VKUtils::start();
    VKUtils::showChartboostOnAppStartup(true, true, true, 1);
    EXPECT_TRUE(m_side.actions().empty()) << "skip";
    VKUtils::showChartboostOnAppStartup(false, true, true, 1);
    // The resume call sends 2 although its last argument is 1, so the number in the text is not
    // simply that argument.
    VKUtils::showChartboostOnAppResume(true, false, 1);
    EXPECT_EQ(m_side.actionTexts(), (Texts{"31:1", "31:2"}));
}

TEST_F(VKUtilsPlatform, StoreNameAndChannelAreAskedUntilTheyAnswer)
{
    struct Case
    {
        const char* label;
        int code;
        std::function<std::string()> ask;
    };
    const Case cases[] = {
        {"store", 78, VKUtils::getPlatformStoreName},
        {"channel", 126, VKUtils::getZentorChannel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_side.clearActions();
        m_side.setAnswer(c.code, "");
        EXPECT_EQ(c.ask(), "");
        EXPECT_EQ(c.ask(), "");
        m_side.setAnswer(c.code, "GOOGLE_PLAY");
        EXPECT_EQ(c.ask(), "GOOGLE_PLAY");
        // The two empty answers were not kept, but GOOGLE_PLAY is, so this change must go unseen.
        // That makes three questions for four calls.
        m_side.setAnswer(c.code, "OTHER");
        EXPECT_EQ(c.ask(), "GOOGLE_PLAY");
        EXPECT_EQ(m_side.actions().size(), 3u);
    }
}

// One question serves seven queries. Unlike the store name, an empty device type is cached too:
// the last case also allows a single action.
TEST_F(VKUtilsPlatform, DeviceTypeIsAskedOnce)
{
    struct Case
    {
        const char* type;
        bool iPhone5;
        bool small;
        bool low;
        bool iosLow;
        bool iPad2;
        bool mini1;
    };
    // A type is not judged by its prefix: iPhone counts as slow, iPhone5 does not. Android_x is
    // slow without being an iOS device. iPad2 and iPadMini1 show up in the wider iOS queries
    // alone, and the Mini1 query includes iPad2.
    const Case cases[] = {
        {"iPhone5", true, true, false, false, false, false},
        {"iPhone", false, true, true, true, true, true},
        {"Android_x", false, false, true, false, false, false},
        {"iPad2", false, false, false, false, true, true},
        {"iPadMini1", false, false, false, false, false, true},
        {"", false, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        VKUtils::resetForTests();
        m_side.clearActions();
        m_side.setAnswer(33, c.type);
        EXPECT_EQ(VKUtils::isIPhone5(), c.iPhone5);
        EXPECT_EQ(VKUtils::isSmallScreen(), c.small);
        EXPECT_EQ(VKUtils::isLowPerformanceDevice(), c.low);
        EXPECT_EQ(VKUtils::isIosLowPerformanceDevice(), c.iosLow);
        EXPECT_EQ(VKUtils::isIosLowPerformanceDeviceIPad2(), c.iPad2);
        EXPECT_EQ(VKUtils::isIosLowPerformanceDeviceIPad2Mini1(), c.mini1);
        m_side.setAnswer(33, "changed");
        EXPECT_EQ(VKUtils::getDeviceType(), c.type);
        EXPECT_EQ(m_side.actions().size(), 1u);
    }
}

TEST_F(VKUtilsPlatform, RatingAndTheAppIdGuard)
{
    VKUtils::promptForRating(nullptr, "", "store", true);
    // The id debug_appid and a null id both raise the error message first, yet the update is still
    // sent after it.
    VKUtils::updateMoreGameData("d", false, "debug_appid");
    VKUtils::updateMoreGameData("d", false, nullptr);
    EXPECT_EQ(m_side.actionTexts(),
        (Texts{"23:,,store,1", "43:initiativeRate", "7:ERROR|please set APPID", "21:d,0,debug_appid",
            "7:ERROR|please set APPID", "21:d,0,"}));

    struct Case
    {
        const char* channel;
        const char* text;
    };
    // The channel picks the route: GOOGLE_PLAY and CAFE_BAZAAR use action 124, while OPPO goes to
    // 22, the action of checkRatingOnStartup, with a final 0.
    const Case cases[] = {
        {"GOOGLE_PLAY", "124:a,b,c"}, {"CAFE_BAZAAR", "124:a,b,c"}, {"OPPO", "22:a,b,c,0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channel);
        // A non-empty channel is cached, so without the reset the later cases would still see
        // GOOGLE_PLAY.
        VKUtils::resetForTests();
        m_side.setAnswer(126, c.channel);
        VKUtils::firstTimeRating("a", "b", "c");
        // Asking for the channel is recorded as an action too, and the list is not cleared, so the
        // rating call is looked up at the end.
        EXPECT_EQ(m_side.actionTexts().back(), c.text);
    }
}

TEST_F(VKUtilsPlatform, ShowMessageDropsThePendingCallback)
{
    VKUtils::start();
    int called = 0;
    VKUtils::showMessageYesNo("T", "Q", 1, [&called](int, const std::string&) { ++called; });
    // showMessage also goes out in the callback form, so the answer below belongs to this message
    // and must not reach the question's callback.
    VKUtils::showMessage("note");
    m_side.answerLastCallback(1, "ok");
    // Gives a delivery put off to the next frame the chance to happen before the count is checked.
    m_engine.step();
    EXPECT_EQ(called, 0);
    EXPECT_EQ(VKUtils::getLastActionCallbackType(), 7);
}

TEST_F(VKUtilsPlatform, PermissionsAndTheNativeVersion)
{
    struct Case
    {
        std::vector<int> list;
        const char* text;
    };
    // The conversion has to work both ways. The empty text must give an empty list, not a list
    // holding one zero.
    const Case cases[] = {{{}, ""}, {{5}, "5"}, {{1, 22, 3}, "1,22,3"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VKUtils::permission2Str(c.list), c.text);
        EXPECT_EQ(VKUtils::str2Permission(c.text), c.list);
    }
    VKUtils::requestAndroidPermission({3, 4});
    EXPECT_TRUE(m_engine.hasLogLine("VKUtils Request Android Permission : 3,4."));

    // The new ad rule stays off until the side answers Y to the version report. The Y is also
    // written to the store, as 1.
    EXPECT_FALSE(VKUtils::isUseNewAndroidAdRule());
    m_side.setAnswer(136, "N");
    VKUtils::setZentorNativeAndroidVersion(2);
    EXPECT_FALSE(VKUtils::isUseNewAndroidAdRule());
    m_side.setAnswer(136, "Y");
    VKUtils::setZentorNativeAndroidVersion(2);
    EXPECT_TRUE(VKUtils::isUseNewAndroidAdRule());
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("IsNewZentorAndroidNativeVersion", 0), 1);
}

// These answers are constants on this platform. The empty action list at the end shows that
// neither they nor onAppResume ask the side.
TEST_F(VKUtilsPlatform, FixedAnswersOnThisPlatform)
{
    EXPECT_EQ(VKUtils::getDeviceOSVersion(), 0);
    EXPECT_TRUE(VKUtils::isIosRetina());
    EXPECT_EQ(VKUtils::getIOSDisplayScaleTimes(), 1);
    EXPECT_EQ(VKUtils::getDeviceOrientation(), "0");
    EXPECT_EQ(VKUtils::getStatusBarOrientation(), "0");
    EXPECT_EQ(VKUtils::getSystemLanguage(), "EN");
    VKUtils::onAppResume(true);
    EXPECT_TRUE(m_side.actions().empty());
}
