/*
 * Brings the game up and carries it through trips to the background. Launch sets the screen and
 * scale factors, then the language with its search folder, then the ad switch, and only after
 * these creates the splash, so the splash is built with the resolution and file paths in place.
 * Entering the background notes the wall time; the return measures the absence against it and
 * takes a long or a short path. The session timer runs the delayed jobs both after launch and
 * after a long absence.
 */
#include "game/core/GameApp.h"

#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/Splash.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/value/Value.h"

#include <string>

float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;

namespace
{

// The game shows Chinese at every launch, whatever was stored.
const int kLaunchLanguage = 1;
const int kNativeVersion = 2;
const double kFrameSeconds = 1.0 / 60.0;

// By the engine's language number; English (0) and unknown numbers have no folder.
std::string languageFolder(int language)
{
    // The position is the language number, so the order must match the engine's numbering. The
    // size check below follows the array when a folder is added at the end.
    static const char* const kFolders[] = {"",       "zh-cn/", "fr-fr/", "it-it/", "de-de/", "es-es/", "nl-nl/",
                                           "ru-ru/", "ko-kr/", "ja-jp/", "hu-hu/", "pt-pt/", "ar-sa/"};
    if (language < 0 || language >= static_cast<int>(sizeof(kFolders) / sizeof(kFolders[0])))
        return std::string();
    return kFolders[language];
}

void logLine(const char* function, const char* text)
{
    // The text goes in as an argument, not as the format, so a percent sign in it prints as it is.
    engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s", function, text);
}

} // namespace

GameApp::GameApp() = default;

// Defined here, where GLView is a complete type: the header only declares it, and the unique_ptr
// member needs the full type to delete the view.
GameApp::~GameApp() = default;

void GameApp::initGLContextAttrs()
{
    engine::GLContextAttributes attributes;
    attributes.redBits = 8;
    attributes.greenBits = 8;
    attributes.blueBits = 8;
    attributes.alphaBits = 8;
    attributes.depthBits = 24;
    attributes.stencilBits = 8;
    engine::Application::setGLContextAttributes(attributes);
}

bool GameApp::applicationDidFinishLaunching()
{
    // The screen comes first because scenes are laid out in the design resolution, and the
    // language comes before the splash so that its files are looked up in the language folder too.
    setUpScreen();
    setUpLanguage();
    setUpAdSwitch();

    engine::Director* director = engine::Director::getInstance();
    director->setAnimationInterval(kFrameSeconds);
    engine::Scene* splash = Splash::createScene();
    if (splash)
        director->runWithScene(splash);

    // The bridge starts after the splash is asked for: its install-run settings feed the start-up ads.
    VKUtils::start();
    VKUtils::randomize();
    VKUtils::setZentorNativeAndroidVersion(kNativeVersion);
    m_timer.sessionStart();
    Common::loadCommonEffect();
    listenForMoreGameEvents();

    logLine(__func__, "-- APP TARGET Google --");
    return true;
}

void GameApp::setUpScreen()
{
    engine::Director* director = engine::Director::getInstance();
    if (!director->hasView())
        m_view = engine::GLView::createWindow(kWindowName, director->getFrameSize());

    // Asked before the design resolution exists, so it measures the frame. The widened window that FixedHeight
    // gives is wider still, so the answer would not change if asked again.
    const bool isWide = Common::isWideScreenDevice();
    const engine::Size design(engine::Director::kDesignWidth, engine::Director::kDesignHeight);
    // FixedHeight keeps the design height and lets the width grow with the frame, so a wide screen
    // shows more at the sides. NoBorder fills the frame and cuts off what does not fit.
    director->setDesignResolutionSize(design, isWide ? engine::ResolutionPolicy::FixedHeight
                                                     : engine::ResolutionPolicy::NoBorder);
    const engine::Size reference = isWide ? design : director->getVisibleSize();
    // The window size is the design size as the view reports it: widened under FixedHeight.
    const engine::Size window = director->getWinSize();
    // If the design were 1000 wide and FixedHeight widened the window to 1250, the width factor
    // would be 1000 / 1250 = 0.8 and the height factor would stay 1.
    TO_SCALE_WIDTH = reference.width / window.width;
    TO_SCALE_HEIGHT = reference.height / window.height;
}

void GameApp::setUpLanguage()
{
    ConfigLanguageSetting* language = ConfigLanguageSetting::instance();
    // This also overwrites the stored choice, so a language picked in an earlier run does not
    // survive a launch.
    language->setCurLanguage(kLaunchLanguage);
    const std::string folder = languageFolder(language->getCurLanguage());
    // In front of the other paths, a file in the language folder wins over one of the same name
    // elsewhere. With no folder the search paths stay as they are.
    if (!folder.empty())
        engine::FileUtils::getInstance().addSearchPath(folder, true);
}

void GameApp::setUpAdSwitch()
{
    // Each later rule overrides the earlier ones.
    bool isDisabled = false;
    const std::string store = VKUtils::getPlatformStoreName();
    if (store == "China_Telecom" || store == "review")
        isDisabled = true;
    if (store == "XIAOMI")
        isDisabled = false;
    // Coming last, this rule can undo the first: the store "review" ends with ads on when the new
    // rule holds, unless the channel is "HUAWEI", where they stay off.
    if (VKUtils::isUseNewAndroidAdRule() && VKUtils::getZentorChannel() != "HUAWEI")
        isDisabled = false;
    VKUtils::setAdsDisabled(isDisabled);
}

void GameApp::listenForMoreGameEvents()
{
    VKUtils::setMoreGameEventCallbackEnabled();
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "qjMoreGameEvent", [](engine::EventCustom* event) {
            // The cast checks nothing, so whoever sends this event must pass an engine::Value or
            // null as user data. Null and values that are not strings are dropped, and an unknown
            // text plays no sound.
            const auto* value = static_cast<const engine::Value*>(event->getUserData());
            if (!value || value->getType() != engine::Value::Type::String)
                return;
            const std::string& text = value->asString();
            if (text == "show")
                Common::sound.play("Common:popup");
            else if (text == "close")
                Common::sound.play("Common:close");
            else if (text == "selected")
                Common::sound.play("Common:button");
        });
}

void GameApp::applicationDidEnterBackground()
{
    engine::Director::getInstance()->stopAnimation();
    VKUtils::pauseSound3x();
    // Wall time, because scheduler time stands still while the frame loop is stopped and could not
    // measure the absence.
    m_backgroundTime = VKUtils::millisecond();
}

void GameApp::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
    VKUtils::resumeSound();

    // Exactly 60000 ms already counts as a long absence; 59999 does not.
    const int64_t awayMs = VKUtils::millisecond() - m_backgroundTime;
    if (awayMs >= kSessionResumeMs)
    {
        if (VKUtils::getPlatformStoreName() == "GOOGLE_PLAY")
            VKUtils::showChartboostOnAppResume(true, false, 1);
        // The timer counts scheduler time, which runs again since startAnimation above, so the
        // delay begins at the return and not at the background entry.
        m_timer.sessionResume();
        VKUtils::onAppResume(true);
    }
    else
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "%s: %s %d", __func__, "session resume less than:",
                           static_cast<int>(kSessionResumeMs));
        VKUtils::onAppResume(false);
    }
}
