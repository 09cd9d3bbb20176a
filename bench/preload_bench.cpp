#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "platform/files/FileUtils.h"
#include "platform/json/JsonItem.h"
#include "platform/log/Log.h"
#include "platform/render/Image.h"
#include "platform/render/TextureCache.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The preloader's workers start once per process, so each worker count runs in a process of its own: run
// without --workers, the program runs itself once with --workers=1 and once with --workers=2 (passing the
// other arguments on, five repetitions unless told otherwise), reads the medians back and logs the speed-up,
// paced and unpaced.

namespace
{

using namespace engine;

constexpr int kLayouts = 8;
constexpr int kSpritesPerLayout = 1200;
constexpr int kPictures = 24;
constexpr int kPictureSide = 128;
constexpr int kSkeletons = 6;
constexpr const char* kWorkersFlag = "--workers=";

int workerCount = 0;

// A scene's worth of files in folder: kLayouts 2.x layouts of kSpritesPerLayout sprites each, naming the
// kPictures pictures between them, and kSkeletons copies of the test skeleton, each in a folder of its own.
bool writeScene(const std::string& folder)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(kPictureSide) * kPictureSide * 4);
    for (int p = 0; p < kPictures; ++p)
    {
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = static_cast<uint8_t>(((i + p * 97u) * 2654435761u) >> 13);
        Image* image = Image::create();
        if (!image->initWithRawData(rgba.data(), kPictureSide, kPictureSide, false) ||
            !image->saveToFile(folder + "pic" + std::to_string(p) + ".png", false))
            return false;
    }
    for (int l = 0; l < kLayouts; ++l)
    {
        std::string children;
        for (int s = 0; s < kSpritesPerLayout; ++s)
        {
            children += std::string(s ? ",\n" : "") + "{\"ctype\": \"SpriteObjectData\", \"Name\": \"s" +
                        std::to_string(s) + "\", \"FileData\": {\"Type\": \"Normal\", \"Path\": \"pic" +
                        std::to_string((l * 3 + s) % kPictures) + ".png\", \"Plist\": \"\"}, \"Position\": {\"X\": " +
                        std::to_string(s % 40 * 30) + ", \"Y\": " + std::to_string(s / 40 * 20) + "}}";
        }
        std::ofstream out(folder + "layout" + std::to_string(l) + ".json", std::ios::binary);
        out << "{\"Version\": \"2.3.2.3\", \"Content\": {\"Content\": {\"ObjectData\": {\"ctype\": "
               "\"LayerObjectData\", \"Name\": \"root\", \"Children\": [\n"
            << children << "]}}}}";
        if (!out.good())
            return false;
    }
    const std::string fixture = std::string(VELLI_SOURCE_ROOT) + "tests/framework/data/preload/spine/";
    std::error_code error;
    for (int k = 0; k < kSkeletons; ++k)
    {
        const std::string skeleton = folder + "hero" + std::to_string(k) + "/";
        std::filesystem::create_directories(skeleton, error);
        for (const char* file : {"hero.json", "hero.atlas", "hero.png"})
        {
            if (!std::filesystem::copy_file(fixture + file, skeleton + file, error))
                return false;
        }
    }
    return true;
}

// Wall time from the requests to the last callback, the main loop stepping meanwhile (the workers parse and
// build, the texture cache's loader decodes, the main thread hands over and runs the callbacks). The caches
// are emptied between iterations, outside the timing. isPaced paces the loop at 60 frames a second, as a
// player's device does (the main loop hands over one result per frame); otherwise it steps as fast as it
// goes. step_ms is the main thread's own time in the steps (handing over, uploading, callbacks); the rest
// of a paced run is frames spent waiting for the workers' results.
void BM_PreloadScene(benchmark::State& state, bool isPaced)
{
    constexpr std::chrono::microseconds kFrame(16667);
    TestEngine engine;
    const std::string folder = engine.scratchFolder();
    if (!writeScene(folder))
    {
        state.SkipWithError("can't write the scene's files");
        return;
    }
    FileUtils::getInstance().setSearchPaths({folder});
    VKLayerJsonPreload* preloader = VKLayerJsonPreload::getInstance();
    long frames = 0;
    double stepSeconds = 0.0;
    for (auto _ : state)
    {
        int pending = kLayouts + kSkeletons;
        auto done = [&pending](const std::string&, void*) { --pending; };
        for (int l = 0; l < kLayouts; ++l)
            preloader->asyncPreload("layout" + std::to_string(l) + ".json", nullptr, done);
        for (int k = 0; k < kSkeletons; ++k)
        {
            const std::string skeleton = "hero" + std::to_string(k) + "/hero";
            preloader->asyncPreloadSpine(skeleton + ".json", skeleton + ".atlas", nullptr, done);
        }
        auto nextFrame = std::chrono::steady_clock::now();
        while (pending > 0)
        {
            const auto stepStart = std::chrono::steady_clock::now();
            engine.step();
            stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
            ++frames;
            if (isPaced)
            {
                nextFrame += kFrame;
                std::this_thread::sleep_until(nextFrame);
            }
        }
        state.PauseTiming();
        if (!preloader->waitUntilIdle(10000))
            state.SkipWithError("the preloader is stuck");
        engine.step();
        VKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        TextureCache::getInstance()->removeAllTextures();
        state.ResumeTiming();
    }
    state.counters["workers"] = workerCount;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["frames"] = iterations > 0.0 ? static_cast<double>(frames) / iterations : 0.0;
    state.counters["step_ms"] = iterations > 0.0 ? stepSeconds * 1e3 / iterations : 0.0;
}

// The median real_time of the benchmark whose run name holds `part`, in its own unit; 0 when it cannot be
// read.
double medianTimeIn(const std::string& path, const std::string& part)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<JsonItem> root = JsonItem::parse(text.data(), text.size());
    const JsonItem* benchmarks = root ? root->find("benchmarks") : nullptr;
    if (!benchmarks)
        return 0.0;
    for (const JsonItem& result : benchmarks->getChildren())
    {
        const std::string name = result.getString("run_name", "");
        const bool isMedian = std::strcmp(result.getString("aggregate_name", ""), "median") == 0;
        if (isMedian && name.find(part) != std::string::npos)
            return result.getFloat("real_time", 0.0f);
    }
    return 0.0;
}

int runBothCounts(int argc, char** argv)
{
    std::string passOn = " --benchmark_repetitions=5";
    for (int i = 1; i < argc; ++i)
        passOn += std::string(" '") + argv[i] + "'";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    test::TemporaryFolder results;
    // [workers - 1][paced]
    double times[2][2] = {};
    for (int workers = 1; workers <= 2; ++workers)
    {
        const std::string out = results.path() + "workers" + std::to_string(workers) + ".json";
        const std::string command = "'" + self + "' " + kWorkersFlag + std::to_string(workers) + passOn +
                                    " --benchmark_out_format=json --benchmark_out='" + out + "'";
        if (std::system(command.c_str()) != 0)
            return 1;
        times[workers - 1][0] = medianTimeIn(out, "/unpaced/");
        times[workers - 1][1] = medianTimeIn(out, "/paced/");
    }
    for (int paced = 0; paced <= 1; ++paced)
    {
        if (times[0][paced] <= 0.0 || times[1][paced] <= 0.0)
        {
            Log::print(LogPriority::Error, "preload_bench", "no timings to compare");
            return 1;
        }
        Log::print(LogPriority::Info, "preload_bench",
                   "%s: one worker %.1f ms, two workers %.1f ms (medians): speed-up %.2f",
                   paced ? "paced at 60 fps" : "unpaced", times[0][paced], times[1][paced],
                   times[0][paced] / times[1][paced]);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kWorkersFlag, std::strlen(kWorkersFlag)) == 0)
            workerCount = std::atoi(argv[i] + std::strlen(kWorkersFlag));
    }
    if (workerCount <= 0)
        return runBothCounts(argc, argv);
    VKLayerJsonPreload::setWorkerCount(workerCount);
    for (const bool isPaced : {false, true})
    {
        const std::string name = "BM_PreloadScene/workers:" + std::to_string(workerCount) +
                                 (isPaced ? "/paced" : "/unpaced/");
        benchmark::RegisterBenchmark(name.c_str(), BM_PreloadScene, isPaced)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
