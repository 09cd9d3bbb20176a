#include "game/core/GameApp.h"
#include "game/core/Loading.h"
#include "platform/audio/AudioEngine.h"
#include "platform/bridge/DesktopPlatformSide.h"
#include "platform/clock/Clock.h"
#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/host/SDLWindow.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/store/KeyValueStore.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace
{

struct Options
{
    std::string assets = "assets";
    int width = static_cast<int>(engine::Director::kDesignWidth);
    int height = static_cast<int>(engine::Director::kDesignHeight);
    // Negative: until the window closes (headless: five seconds).
    double seconds = -1.0;
    bool isVirtualTime = false;
    bool isWindow = false;
    std::string screenshotPath;
    double screenshotAt = 0.0;
    // Above 0: switch to this game number at once, through the loading scene.
    int scene = 0;
};

bool parseSize(const char* text, int* width, int* height)
{
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X'))
        return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool parseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--assets") == 0 && value)
        {
            options->assets = value;
            ++i;
        }
        else if (std::strcmp(arg, "--size") == 0 && value)
        {
            if (!parseSize(value, &options->width, &options->height))
                return false;
            ++i;
        }
        else if (std::strcmp(arg, "--seconds") == 0 && value)
        {
            char* end = nullptr;
            options->seconds = std::strtod(value, &end);
            if (end == value || options->seconds < 0.0)
                return false;
            ++i;
        }
        else if (std::strcmp(arg, "--virtual-time") == 0)
        {
            options->isVirtualTime = true;
        }
        else if (std::strcmp(arg, "--scene") == 0 && value)
        {
            char* end = nullptr;
            const long number = std::strtol(value, &end, 10);
            if (end == value || *end != '\0' || number < 1 || number > 99)
                return false;
            options->scene = static_cast<int>(number);
            ++i;
        }
        else if (std::strcmp(arg, "--window") == 0)
        {
            options->isWindow = true;
        }
        else if (std::strcmp(arg, "--headless") == 0)
        {
            options->isWindow = false;
        }
        else if (std::strcmp(arg, "--screenshot") == 0 && value)
        {
            options->screenshotPath = value;
            ++i;
        }
        else if (std::strcmp(arg, "--at") == 0 && value)
        {
            char* end = nullptr;
            options->screenshotAt = std::strtod(value, &end);
            if (end == value || options->screenshotAt < 0.0)
                return false;
            ++i;
        }
        else
        {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, &options))
    {
        engine::Log::print(engine::LogPriority::Error, "velli",
                           "usage: velli [--window | --headless] [--assets DIR] [--size WxH] [--seconds S] "
                           "[--virtual-time] [--screenshot FILE.png [--at S]] [--scene N]");
        return 2;
    }
    if (options.isVirtualTime)
        engine::Clock::useVirtualTime(engine::Clock::wallMilliseconds());

    engine::FileUtils::getInstance().setAssetRoot(options.assets);
    engine::DesktopPlatformSide platformSide;
    platformSide.loadSettings("platformSide.plist");
    engine::PlatformSide::setCurrent(&platformSide);
    GameApp app;
    app.initGLContextAttrs();
    engine::Director* director = engine::Director::getInstance();
    const engine::Size frame(static_cast<float>(options.width), static_cast<float>(options.height));
    std::unique_ptr<engine::GLView> view = options.isWindow ? engine::GLView::createWindow(GameApp::kWindowName, frame)
                                                            : engine::GLView::createHeadless(frame);
    if (!view)
    {
        engine::Log::print(engine::LogPriority::Error, "velli", "no %s view; running without drawing",
                           options.isWindow ? "window" : "headless");
        director->setFrameSize(frame);
    }
    app.applicationDidFinishLaunching();

    if (view && view->getWindow() && !engine::AudioEngine::getInstance().useDevice(engine::AudioEngine::Device::Sdl))
        engine::Log::print(engine::LogPriority::Error, "velli", "no sound device; playing silently");

    // A window runs until it is closed unless a run time is given; a headless run for five seconds.
    const double seconds = options.seconds >= 0.0 ? options.seconds : (view && view->getWindow() ? -1.0 : 5.0);
    bool isScreenshotTaken = options.screenshotPath.empty();
    double elapsed = 0.0;
    auto last = std::chrono::steady_clock::now();
    auto next = last;
    while ((seconds < 0.0 || elapsed < seconds) && !director->hasEnded())
    {
        const double interval = director->getAnimationInterval();
        double dt = interval;
        if (options.isVirtualTime)
        {
            engine::Clock::advanceVirtual(interval);
        }
        else
        {
            next += std::chrono::microseconds(static_cast<long>(interval * 1e6));
            std::this_thread::sleep_until(next);
            const auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            // After a stall the loop starts afresh rather than racing to catch up.
            if (now - next > std::chrono::milliseconds(250))
                next = now;
        }
        elapsed += dt;
        // In the background the frame loop stops, and with it the input pump that would see the window restored.
        engine::SDLWindow* window = view ? view->getWindow() : nullptr;
        if (window && !director->isAnimating() && !window->pollEvents())
            break;
        director->mainLoop(static_cast<float>(dt));
        // After the first frame, when the splash is running: a mini-game's curtain needs a scene to lie over.
        if (options.scene > 0 && director->getTotalFrames() == 1)
            Loading::gotoScene(options.scene, nullptr);
        if (!isScreenshotTaken && elapsed + 1e-9 >= options.screenshotAt)
        {
            isScreenshotTaken = true;
            if (!view || !view->saveFrameToPng(options.screenshotPath))
            {
                engine::Log::print(engine::LogPriority::Error, "velli", "screenshot failed: %s",
                                   options.screenshotPath.c_str());
                return 1;
            }
        }
    }
    if (!isScreenshotTaken)
    {
        engine::Log::print(engine::LogPriority::Error, "velli", "the run ended before the screenshot time");
        return 1;
    }
    engine::KeyValueStore::getInstance().flush();
    engine::AudioEngine::getInstance().useDevice(engine::AudioEngine::Device::Null);
    engine::PlatformSide::setCurrent(nullptr);
    ENGINE_LOG("velli: ran %ld frames", static_cast<long>(director->getTotalFrames()));
    return 0;
}
