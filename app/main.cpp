#include "platform/clock/Clock.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/store/KeyValueStore.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{

struct Options
{
    std::string assets = "assets";
    int width = 1363;
    int height = 768;
    double seconds = 5.0;
    bool isVirtualTime = false;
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
                           "usage: velli [--assets DIR] [--size WxH] [--seconds S] [--virtual-time]");
        return 2;
    }
    if (options.isVirtualTime)
        engine::Clock::useVirtualTime(engine::Clock::wallMilliseconds());

    engine::FileUtils::getInstance().setAssetRoot(options.assets);
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(engine::Size(static_cast<float>(options.width), static_cast<float>(options.height)));
    director->runWithScene(engine::Scene::create());

    const double interval = director->getAnimationInterval();
    const auto frames = static_cast<long>(options.seconds / interval);
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; frame < frames && !director->hasEnded(); ++frame)
    {
        if (options.isVirtualTime)
        {
            engine::Clock::advanceVirtual(interval);
        }
        else
        {
            next += std::chrono::microseconds(static_cast<long>(interval * 1e6));
            std::this_thread::sleep_until(next);
        }
        director->mainLoop(static_cast<float>(interval));
    }
    engine::KeyValueStore::getInstance().flush();
    ENGINE_LOG("velli: ran %ld frames", static_cast<long>(director->getTotalFrames()));
    return 0;
}
