/*
 * Starts the game on a desktop and runs it either through its own frame loop or as an automatic
 * tool run. The options are settled first, partly from a replayed script. Clock, random seeds,
 * store and file paths follow, before the game object and its view exist. A tool run then hands
 * control to a PlayDriver, which steps the frames, while an ordinary run calls Director::mainLoop
 * until time is up or the game ends. The exit status is 0 for success, 1 for a failed run and 2
 * for bad arguments or an unusable script.
 */
#include "game/core/GameApp.h"
#include "game/core/GameNumber.h"
#include "game/core/Loading.h"
#include "game/core/Monkey.h"
#include "game/core/PlayDriver.h"
#include "platform/base/Ref.h"
#include "platform/clock/Random.h"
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace
{

// Filled by parseOptions, then adjusted by takeRunFromScript and main before anything else reads
// it. An empty path or folder means that the feature was not asked for.
struct Options
{
    std::string assets = "assets";
    int width = static_cast<int>(engine::Director::kDesignWidth);
    int height = static_cast<int>(engine::Director::kDesignHeight);
    // Set by --size or by the size line of a script; while it is false, main shrinks the frame of
    // a tool run.
    bool isSizeGiven = false;
    // Negative: until the window closes (headless: five seconds).
    double seconds = -1.0;
    bool isVirtualTime = false;
    bool isWindow = false;
    std::string screenshotPath;
    // Counted in the loop's elapsed seconds; 0 takes the picture right after the first frame.
    double screenshotAt = 0.0;
    // Above 0: switch to this game number at once, through the loading scene.
    int scene = 0;
    // The tools: a script to play, a monkey run, a picture of every scene. Each runs headless on the
    // virtual clock, from a fresh in-memory store.
    std::string playPath;
    // Events for each scene, not for the whole run. 0 means no monkey run, which is why the parser
    // demands at least 1.
    long monkeyEvents = 0;
    unsigned long seed = 1;
    // Tells an explicit "--seed 1" from the default 1, so that a script's seed line replaces only
    // the default.
    bool isSeedGiven = false;
    std::string galleryFolder;
    std::string logPath = "velli-play.log";
    bool isListingScenes = false;

    // If several tools are asked for, main serves the listing first, then runTool prefers the
    // script, the monkey and the gallery in that order.
    bool isTool() const
    {
        return !playPath.empty() || monkeyEvents > 0 || !galleryFolder.empty() || isListingScenes;
    }
};

// 2026-01-01 00:00:00 UTC: tool runs start the virtual clock here, so a replay sees the same dates.
constexpr long long kToolStartWallMs = 1767225600000LL;
constexpr int kChecksumEverySteps = 5;
// Length of the Wait step between entering a gallery scene and taking its picture.
constexpr double kGalleryOpeningSeconds = 3.0;
// The tools draw every frame the game draws, but at an eighth of the design size unless told otherwise: the
// software rasteriser's cost grows with the pixels, and the checksums only compare runs with each other. The
// gallery keeps the full size, its pictures are for looking at.
constexpr float kToolFrameScale = 0.125f;

// For "640x360" the first strtol stops at the x and the second at the terminator, giving 640 and
// 360. The outputs are written only after both numbers pass, so a failure leaves the caller's size
// as it was.
bool parseSize(const char* text, int* width, int* height)
{
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X'))
        return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    // Trailing text such as "640x360p" is refused, and each side must lie between 1 and 16384.
    if (end == rest || *end != '\0' || w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Options are applied from left to right, so a repeated one overwrites the earlier value. On false
// the options may be partly filled; main then prints the usage and exits.
bool parseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        // Null for the last argument. An option that needs a value then matches no branch and ends
        // in the final else, so a trailing "--scene" is an error.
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
            options->isSizeGiven = true;
            ++i;
        }
        else if (std::strcmp(arg, "--seconds") == 0 && value)
        {
            char* end = nullptr;
            options->seconds = std::strtod(value, &end);
            // A negative time is refused because a negative value is the internal mark for running
            // without a limit.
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
            // 0 is not accepted, since it stands for no scene being requested.
            if (end == value || *end != '\0' || number < 1 || number > 99)
                return false;
            options->scene = static_cast<int>(number);
            ++i;
        }
        else if (std::strcmp(arg, "--play") == 0 && value)
        {
            options->playPath = value;
            ++i;
        }
        else if (std::strcmp(arg, "--monkey") == 0 && value)
        {
            char* end = nullptr;
            options->monkeyEvents = std::strtol(value, &end, 10);
            if (end == value || *end != '\0' || options->monkeyEvents < 1)
                return false;
            ++i;
        }
        else if (std::strcmp(arg, "--seed") == 0 && value)
        {
            char* end = nullptr;
            options->seed = std::strtoul(value, &end, 10);
            options->isSeedGiven = true;
            if (end == value || *end != '\0')
                return false;
            ++i;
        }
        else if (std::strcmp(arg, "--gallery") == 0 && value)
        {
            options->galleryFolder = value;
            if (options->galleryFolder.back() != '/')
                options->galleryFolder += '/';
            ++i;
        }
        else if (std::strcmp(arg, "--list-scenes") == 0)
        {
            options->isListingScenes = true;
        }
        else if (std::strcmp(arg, "--log") == 0 && value)
        {
            options->logPath = value;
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

// logHeader writes these two prefixes and takeRunFromScript searches for them, so both must use
// the same text or a log no longer replays with its own seed and size.
constexpr const char* kSeedLine = "# seed ";
constexpr const char* kSizeLine = "# size ";

// The value after a "# ..." line's prefix at the start of a line of the script; empty when there is none.
std::string scriptValue(const std::string& script, const char* prefix)
{
    const size_t at = script.find(prefix);
    if (at == std::string::npos || (at > 0 && script[at - 1] != '\n'))
        return std::string();
    // For "# seed 7" and a newline, the prefix is 7 characters long, so begin is 7, end is 8 and
    // the result is "7". On a last line without a newline, everything up to the end of the script
    // is taken.
    const size_t begin = at + std::strlen(prefix);
    const size_t end = script.find('\n', begin);
    return script.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// A log replays with the seed and the frame size it was made with: its "# seed N" and "# size WxH" lines,
// unless --seed or --size say otherwise.
void takeRunFromScript(Options* options)
{
    if (options->playPath.empty())
        return;
    // An empty script changes nothing here; runPlay reads the same path again later and reports
    // the failure.
    const std::string script = engine::FileUtils::getInstance().getStringFromFile(options->playPath);
    const std::string seedText = scriptValue(script, kSeedLine);
    if (!options->isSeedGiven && !seedText.empty())
    {
        char* end = nullptr;
        const unsigned long seed = std::strtoul(seedText.c_str(), &end, 10);
        // Text without leading digits keeps the present seed instead of stopping the run.
        if (end != seedText.c_str())
            options->seed = seed;
    }
    // parseSize writes nothing on failure, so a malformed size line leaves isSizeGiven false and
    // main picks the reduced tool size.
    const std::string sizeText = scriptValue(script, kSizeLine);
    if (!options->isSizeGiven && !sizeText.empty() &&
        parseSize(sizeText.c_str(), &options->width, &options->height))
        options->isSizeGiven = true;
}

// Must be called once seed and size are final, as it records the values in force. "--monkey 200
// --seed 7 --size 320x180" gives the lines "# monkey 200 events a scene", "# seed 7" and "# size
// 320x180".
std::string logHeader(const Options& options)
{
    std::string header;
    if (!options.playPath.empty())
        header = "# play " + options.playPath + "\n";
    else if (options.monkeyEvents > 0)
        header = "# monkey " + std::to_string(options.monkeyEvents) + " events a scene\n";
    else
        header = "# gallery " + options.galleryFolder + "\n";
    return header + kSeedLine + std::to_string(options.seed) + "\n" + kSizeLine + std::to_string(options.width) +
           "x" + std::to_string(options.height) + "\n";
}

// Each step goes to the log as it runs, so a run that crashes still leaves the steps that led there.
class StreamedLog
{
public:
    // Mode "w" empties an existing log. If the file cannot be opened, m_file stays null, the
    // writes do nothing and the run goes on.
    StreamedLog(const std::string& path, const std::string& header) : m_file(std::fopen(path.c_str(), "w"))
    {
        if (m_file)
            write(header);
    }
    ~StreamedLog() { close(); }
    // A copy would hold the same FILE pointer and close it a second time.
    StreamedLog(const StreamedLog&) = delete;
    StreamedLog& operator=(const StreamedLog&) = delete;

    void write(const std::string& text)
    {
        if (!m_file)
            return;
        std::fwrite(text.data(), 1, text.size(), m_file);
        // Without the flush, the last lines would still sit in the process's own buffer and be
        // lost in a crash.
        std::fflush(m_file);
    }
    // Clearing the pointer lets runTool close the log early and the destructor call this again
    // without closing twice.
    void close()
    {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
    }

private:
    // Owned by this object; null when opening failed or after close.
    std::FILE* m_file;
};

// The whole log, once the run has ended: the streamed steps again, then the scenes and the checksums.
bool writeLog(const std::string& path, const Options& options, const PlayDriver& driver)
{
    // This replaces the streamed file at the same path, so the header and steps have to be written
    // again in full.
    std::string text = logHeader(options);
    for (const std::string& line : driver.eventLog())
        text += line + "\n";
    text += "# scenes";
    for (int scene : driver.sceneSequence())
        text += " " + std::to_string(scene);
    text += "\n";
    for (const auto& sum : driver.checksums())
    {
        // The longest line fits: 11 characters of prefix, up to 20 digits for a 64-bit unsigned
        // long, a space, 8 hex digits, the newline and the terminator make 42.
        char line[64];
        std::snprintf(line, sizeof(line), "# checksum %lu %08x\n", sum.first, static_cast<unsigned>(sum.second));
        text += line;
    }
    if (!engine::FileUtils::getInstance().writeStringToFile(text, path))
    {
        engine::Log::print(engine::LogPriority::Error, "velli", "cannot write the log %s", path.c_str());
        return false;
    }
    return true;
}

// The whole script is parsed before its first step runs, so a malformed one plays nothing and
// returns 2. A step that fails during play returns 1.
int runPlay(const Options& options, PlayDriver* driver)
{
    const std::string script = engine::FileUtils::getInstance().getStringFromFile(options.playPath);
    std::vector<PlayDriver::Step> steps;
    if (script.empty() || !PlayDriver::parse(script, &steps))
    {
        engine::Log::print(engine::LogPriority::Error, "velli", "no play script in %s", options.playPath.c_str());
        return 2;
    }
    const bool isPassed = driver->run(steps);
    if (!isPassed)
    {
        engine::Log::print(engine::LogPriority::Error, "velli", "play failed: %s", driver->failure().c_str());
        return 1;
    }
    ENGINE_LOG("velli: played %zu steps", steps.size());
    return 0;
}

// Plays the scene given by --scene, or else every registered one. A failed scene is counted and
// logged, and the next is still tried unless a scene switch is stuck.
int runMonkey(const Options& options, PlayDriver* driver)
{
    // Tracking covers just the monkey's play. The break below leaves the loop and not the
    // function, so tracking is switched off on that way out too.
    engine::Ref::setLiveTracking(true);
    Monkey monkey(driver, options.seed);
    const std::vector<int> scenes = options.scene > 0 ? std::vector<int>{options.scene} : Monkey::registeredScenes();
    int failures = 0;
    for (int scene : scenes)
    {
        if (monkey.playScene(scene, static_cast<int>(options.monkeyEvents)))
            continue;
        ++failures;
        engine::Log::print(engine::LogPriority::Error, "velli", "monkey seed %lu scene %d: %s", options.seed, scene,
                           monkey.failure().c_str());
        // The next scene starts from home; a switch that never ends stops the run.
        if (Loading::s_isLoading)
            break;
    }
    engine::Ref::setLiveTracking(false);
    ENGINE_LOG("velli: monkey played %zu scenes, %d failed, %zu steps, %lu frames, longest frame %.1f ms",
               scenes.size(), failures, driver->eventLog().size(), driver->frameCount(), driver->longestFrameMs());
    return failures == 0 ? 0 : 1;
}

// Each scene takes three driver steps: enter it, let it play, take its picture. The first step
// that fails skips the rest for that scene, and the loop carries on with the next one.
int runGallery(const Options& options, PlayDriver* driver)
{
    int failures = 0;
    for (int scene : Monkey::registeredScenes())
    {
        PlayDriver::Step enter;
        enter.kind = PlayDriver::Step::Kind::Goto;
        enter.number = scene;
        PlayDriver::Step opening;
        opening.kind = PlayDriver::Step::Kind::Wait;
        opening.seconds = kGalleryOpeningSeconds;
        PlayDriver::Step shot;
        shot.kind = PlayDriver::Step::Kind::Screenshot;
        // The folder already ends in a slash from parsing, so scene 7 in "out" is saved as
        // "out/7.png".
        shot.value = options.galleryFolder + std::to_string(scene) + ".png";
        if (!driver->runStep(enter) || !driver->runStep(opening) || !driver->runStep(shot))
        {
            ++failures;
            engine::Log::print(engine::LogPriority::Error, "velli", "gallery scene %d: %s", scene,
                               driver->failure().c_str());
        }
    }
    return failures == 0 ? 0 : 1;
}

// Connects the driver to the view and the log, runs one tool and returns its exit status. The view
// may be null because main continues without one; screenshots then report failure and the checksum
// reader returns no pixels.
int runTool(const Options& options, engine::GLView* view)
{
    PlayDriver driver;
    driver.setScreenshotFunction(
        [view](const std::string& path) { return view != nullptr && view->saveFrameToPng(path); });
    driver.setChecksumEverySteps(kChecksumEverySteps, [view]() {
        return view ? view->readFramePixels() : std::vector<uint8_t>();
    });
    if (!options.galleryFolder.empty())
    {
        std::error_code error;
        std::filesystem::create_directories(options.galleryFolder, error);
        driver.setExpectShotFolder(options.galleryFolder);
    }
    // Opened before the first frame, so the file exists with its seed and size even if the game
    // crashes while starting.
    StreamedLog stream(options.logPath, logHeader(options));
    driver.setStepFunction([&stream](const std::string& line) { stream.write(line + "\n"); });
    // The splash becomes the running scene in the first frame.
    driver.frame();
    int result = 1;
    // The random runs and the gallery start where a player does: at home, once the splash has gone.
    PlayDriver::Step home;
    // This step comes before the monkey and the gallery only. A script begins straight after the
    // first frame and has to bring its own waiting steps.
    home.kind = PlayDriver::Step::Kind::ExpectScene;
    home.number = GameNumberHome;
    if (!options.playPath.empty())
        result = runPlay(options, &driver);
    else if (!driver.runStep(home))
        result = 1;
    else if (options.monkeyEvents > 0)
        result = runMonkey(options, &driver);
    else
        result = runGallery(options, &driver);
    // The step function refers to the local stream, which is destroyed before the driver because
    // it was declared later. It is detached first, and the stream is closed before writeLog writes
    // to the same path.
    driver.setStepFunction(nullptr);
    stream.close();
    writeLog(options.logPath, options, driver);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, &options))
    {
        engine::Log::print(engine::LogPriority::Error, "velli",
                           "usage: velli [--window | --headless] [--assets DIR] [--size WxH] [--seconds S] "
                           "[--virtual-time] [--screenshot FILE.png [--at S]] [--scene N] "
                           "[--play FILE | --monkey N [--seed S] | --gallery DIR | --list-scenes] [--log FILE]");
        return 2;
    }
    // Listing needs no assets, view or game object, so it returns before any of them is set up.
    if (options.isListingScenes)
    {
        for (int scene : Monkey::registeredScenes())
            std::printf("%d\n", scene);
        return 0;
    }
    // Comes before takeRunFromScript, which already reads a file through FileUtils.
    engine::FileUtils::getInstance().setAssetRoot(options.assets);
    std::string toolFolder;
    if (options.isTool())
    {
        takeRunFromScript(&options);
        // With an eighth of the design size, a design width of 1280 would become 160. A size from
        // the command line or the script is kept.
        if (!options.isSizeGiven && options.galleryFolder.empty())
        {
            options.width = static_cast<int>(engine::Director::kDesignWidth * kToolFrameScale);
            options.height = static_cast<int>(engine::Director::kDesignHeight * kToolFrameScale);
        }
        // The software GL driver's drawing threads cost more to hand each small frame to than they save, and
        // tool runs go side by side; one set by the caller is kept.
        setenv("LP_NUM_THREADS", "0", 0);
        // A tool run draws headless even when --window was given.
        options.isWindow = false;
        engine::Clock::useVirtualTime(kToolStartWallMs);
        // The seeding has to follow takeRunFromScript, or a replay would use the default seed
        // instead of the one in its log. One number feeds all three generators.
        engine::Random::seed48(static_cast<long>(options.seed));
        engine::Random::seedEngine(static_cast<uint32_t>(options.seed));
        engine::Random::setDeviceSeed(static_cast<uint32_t>(options.seed));
        engine::KeyValueStore::getInstance().useMemory();
        // Files the game writes go to a fresh folder, so every run starts as a first one.
        char folder[] = "/tmp/velli-tool-XXXXXX";
        // mkdtemp replaces the X characters in place, so folder must be a writable array and not a
        // literal. If it fails, toolFolder stays empty and the removal after the run is skipped.
        if (mkdtemp(folder))
        {
            toolFolder = folder;
            engine::FileUtils::getInstance().setWritablePath(toolFolder + "/writable/");
            engine::FileUtils::getInstance().setTemporaryPath(toolFolder + "/tmp/");
        }
    }
    else if (options.isVirtualTime)
    {
        // Only the starting moment comes from the real clock; after that the frame loop moves the
        // time on.
        engine::Clock::useVirtualTime(engine::Clock::wallMilliseconds());
    }

    // setCurrent is given the address of this local, so it must outlive the game's use of it.
    // Being declared before app, it is destroyed after it.
    engine::DesktopPlatformSide platformSide;
    platformSide.loadSettings("platformSide.plist");
    engine::PlatformSide::setCurrent(&platformSide);
    GameApp app;
    app.initGLContextAttrs();
    engine::Director* director = engine::Director::getInstance();
    const engine::Size frame(static_cast<float>(options.width), static_cast<float>(options.height));
    std::unique_ptr<engine::GLView> view = options.isWindow ? engine::GLView::createWindow(GameApp::kWindowName, frame)
                                                            : engine::GLView::createHeadless(frame);
    // A missing view does not stop the run: the Director is told the frame size directly, and
    // later uses of view check for null.
    if (!view)
    {
        engine::Log::print(engine::LogPriority::Error, "velli", "no %s view; running without drawing",
                           options.isWindow ? "window" : "headless");
        director->setFrameSize(frame);
    }
    app.applicationDidFinishLaunching();
    if (options.isTool())
    {
        const int result = runTool(options, view.get());
        engine::PlatformSide::setCurrent(nullptr);
        engine::AudioEngine::getInstance().useDevice(engine::AudioEngine::Device::Null);
        if (!toolFolder.empty())
        {
            std::error_code error;
            std::filesystem::remove_all(toolFolder, error);
        }
        return result;
    }
    // The splash becomes the running scene in the first frame; the switch needs one to leave.
    bool isSceneRequested = options.scene <= 0;

    // The SDL sound device is tried only for a run with a window; the earlier conditions keep a
    // headless run from reaching the call.
    if (view && view->getWindow() && !engine::AudioEngine::getInstance().useDevice(engine::AudioEngine::Device::Sdl))
        engine::Log::print(engine::LogPriority::Error, "velli", "no sound device; playing silently");

    // A window runs until it is closed unless a run time is given; a headless run for five seconds.
    const double seconds = options.seconds >= 0.0 ? options.seconds : (view && view->getWindow() ? -1.0 : 5.0);
    // With no path given the picture counts as taken, which turns off both screenshot checks
    // below.
    bool isScreenshotTaken = options.screenshotPath.empty();
    double elapsed = 0.0;
    // last is when the previous frame woke and gives the measured dt; next is when the coming
    // frame is due and paces the sleep.
    auto last = std::chrono::steady_clock::now();
    auto next = last;
    while ((seconds < 0.0 || elapsed < seconds) && !director->hasEnded())
    {
        const double interval = director->getAnimationInterval();
        double dt = interval;
        if (options.isVirtualTime)
        {
            // Virtual time does not sleep, and dt is exactly the interval, so frames run as fast
            // as they can be computed with the same time steps in every run.
            engine::Clock::advanceVirtual(interval);
        }
        else
        {
            // The due time grows from the previous due time, not from now, so a slightly late
            // frame is followed by a shorter sleep. At 1/60 s each step is 16666 microseconds.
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
        // The events are polled here only while the Director is not animating; a false result ends
        // the loop.
        if (window && !director->isAnimating() && !window->pollEvents())
            break;
        director->mainLoop(static_cast<float>(dt));
        if (!isSceneRequested)
        {
            isSceneRequested = true;
            Loading::gotoScene(options.scene, nullptr);
        }
        // The small margin absorbs rounding: sixty additions of 1/60 can end just below 1, which
        // would delay "--at 1" by a frame. Testing after mainLoop means that the picture shows the
        // frame just run.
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
    // Reached when the loop stops too early, as with "--seconds 2 --at 3", or when a headless run
    // with the default five seconds is given "--at 6".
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
