#include "platform/base/Ref.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AtlasTextures.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonDrawList.h"
#include "platform/skeleton/SkeletonFileLoader.h"
#include "platform/skeleton/SkeletonJson.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int kSkeletons = 50;
constexpr int kFrames = 600;

class BenchTexture : public engine::Ref
{
public:
    BenchTexture() = default;
};

std::string samplePath(const char* extension)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/../assets/skeleton/sample/sample" + extension;
}

struct Loaded
{
    std::unique_ptr<engine::Atlas> atlas;
    std::unique_ptr<engine::AttachmentLoader> loader;
    std::unique_ptr<engine::SkeletonData> data;
};

Loaded loadSample()
{
    Loaded loaded;
    loaded.atlas = engine::SkeletonFileLoader::loadAtlas(samplePath(".atlas"));
    if (!loaded.atlas)
        return loaded;
    loaded.loader = std::make_unique<engine::AttachmentLoader>(*loaded.atlas);
    engine::SkeletonJson reader(*loaded.loader);
    loaded.data = engine::SkeletonFileLoader::loadSkeletonData(reader, samplePath(".json"));
    return loaded;
}

void installTextures()
{
    static BenchTexture* texture = new BenchTexture();
    engine::AtlasTextures::setLoader([](const std::string&) {
        texture->retain();
        return engine::SkeletonTexture{texture, 128, 32, true};
    });
}

// 50 skeletons of 20 bones and 15 slots, two looping tracks, each cross-fading between the two animations
// every second; every frame updates and builds the draw list of each.
void BM_SkeletonUpdateAndDraw(benchmark::State& state)
{
    installTextures();
    Loaded loaded = loadSample();
    if (!loaded.data)
    {
        state.SkipWithError("sample skeleton missing: run tools/assets/gen_skeletons.py");
        return;
    }
    struct Instance
    {
        std::unique_ptr<engine::Skeleton> skeleton;
        std::unique_ptr<engine::AnimationState> animation;
        engine::SkeletonDrawList drawList;
    };
    std::vector<Instance> instances(kSkeletons);
    for (Instance& instance : instances)
    {
        instance.skeleton = std::make_unique<engine::Skeleton>(*loaded.data);
        instance.animation = std::make_unique<engine::AnimationState>(*instance.skeleton);
        instance.animation->setMix("aniIdle", "aniWalk", 0.2f);
        instance.animation->setMix("aniWalk", "aniIdle", 0.2f);
        instance.animation->setAnimation(0, "aniIdle", true);
        instance.animation->setAnimation(1, "aniWalk", true);
    }
    const engine::Color4F white(1, 1, 1, 1);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const bool swap = frame % 60 == 0;
            for (Instance& instance : instances)
            {
                if (swap)
                {
                    const bool isIdle = instance.animation->getCurrent(0)->getAnimation().getName() == "aniIdle";
                    instance.animation->setAnimation(0, isIdle ? "aniWalk" : "aniIdle", true);
                    instance.animation->setAnimation(1, isIdle ? "aniIdle" : "aniWalk", true);
                }
                instance.animation->update(1.0f / 60.0f);
                instance.drawList.build(*instance.skeleton, white);
                benchmark::DoNotOptimize(instance.drawList.getVertices().data());
            }
        }
    }
    // Seconds of CPU per skeleton per frame.
    state.counters["per_skeleton_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSkeletons * kFrames,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SkeletonUpdateAndDraw)->Unit(benchmark::kMillisecond);

// Reading the sample's atlas and JSON files and building its data on a worker thread.
void BM_SkeletonLoadOnWorker(benchmark::State& state)
{
    installTextures();
    for (auto _ : state)
    {
        Loaded loaded;
        std::thread worker([&loaded]() { loaded = loadSample(); });
        worker.join();
        if (!loaded.data)
        {
            state.SkipWithError("sample skeleton missing: run tools/assets/gen_skeletons.py");
            return;
        }
        benchmark::DoNotOptimize(loaded.data.get());
    }
}
BENCHMARK(BM_SkeletonLoadOnWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
