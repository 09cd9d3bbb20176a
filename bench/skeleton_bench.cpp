/*
 * Times skeletal animation with Google Benchmark in three ways: playing the sample asset, playing
 * a rig generated as JSON text, and loading the sample on a worker thread. Each benchmark first
 * installs a stub texture loader, so atlas pages resolve to one shared object and no picture is
 * decoded. The data then passes from atlas to attachment loader to JSON reader to SkeletonData,
 * which the skeleton instances share while each keeps its own animation state and draw list. The
 * atlas, loader and data must outlive the instances built on them. A benchmark whose data fails to
 * load reports an error instead of a time.
 */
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
    // The parts are joined without a separator, so VELLI_ASSETS has to end in a slash.
    return std::string(VELLI_ASSETS) + "skeleton/sample/sample" + extension;
}

// Keeps the atlas and the loader alive as long as the data read through them. Members are
// destroyed in reverse order, so the data goes first, then the loader, then the atlas it was built
// on; keep the declarations in this order.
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
    // Leaves data null as well, so callers need to test only data to detect either failure.
    if (!loaded.atlas)
        return loaded;
    loaded.loader = std::make_unique<engine::AttachmentLoader>(*loaded.atlas);
    // The reader is needed only while parsing and ends with this function; the loader it refers to
    // moves out with the result.
    engine::SkeletonJson reader(*loaded.loader);
    loaded.data = engine::SkeletonFileLoader::loadSkeletonData(reader, samplePath(".json"));
    return loaded;
}

void installTextures()
{
    // Created once and never deleted, because the installed loader may be called at any later
    // time. Being static, it is also usable in the lambda without a capture.
    static BenchTexture* texture = new BenchTexture();
    engine::AtlasTextures::setLoader([](const std::string&) {
        // Each call hands out one more reference, so a release by the receiver cannot destroy the
        // shared object.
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
    // The animation state is built on the skeleton, so it is declared after it and destroyed
    // before it.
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
        // A mix is set for one direction, from the first name to the second, so both are needed.
        // At 60 frames a second, 0.2 s makes a cross-fade of 12 frames.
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
            // True at frames 0, 60, up to 540, which is ten swaps in 600 frames. An even number
            // returns both tracks to where they began, so every iteration starts with the same
            // animation on each track.
            const bool swap = frame % 60 == 0;
            for (Instance& instance : instances)
            {
                if (swap)
                {
                    // Read once before track 0 changes, so that both tracks act on the same answer
                    // and keep playing opposite animations. The entry is used unchecked and relies
                    // on the setup having filled track 0.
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

// A rig written here: three arms of 20 bones (60 in all), a two-bone IK on the ends of two arms, a weighted
// mesh of 32 vertices over the first arm with a deform key and a swing on every bone.
std::string rigJson()
{
    // The root comes first, so each later bone can start with a comma and every parent precedes
    // its children. Bone indices follow from this order: root is 0, the arms take 1 to 60, goal0
    // is 61 and goal1 is 62.
    std::string bones = R"({"name": "root"})";
    std::string swing;
    for (int arm = 0; arm < 3; ++arm)
    {
        for (int i = 0; i < 20; ++i)
        {
            const std::string name = "b" + std::to_string(arm) + "_" + std::to_string(i);
            const std::string parent = i == 0 ? "root" : "b" + std::to_string(arm) + "_" + std::to_string(i - 1);
            // The arms leave the root at 0, 120 and 240 degrees; each further bone bends 3 degrees
            // from its parent.
            const int rotation = i == 0 ? arm * 120 : 3;
            bones += R"(, {"name": ")" + name + R"(", "parent": ")" + parent +
                     R"(", "length": 8, "x": 8, "rotation": )" + std::to_string(rotation) + "}";
            swing += std::string(swing.empty() ? "" : ", ") + "\"" + name + R"(": {"rotate": [{"time": 0},
                {"time": 0.5, "angle": 10, "curve": 0.25, "c3": 0.75}, {"time": 1}]})";
        }
    }
    bones += R"(, {"name": "goal0", "parent": "root", "x": 60, "y": 40},
        {"name": "goal1", "parent": "root", "x": -60, "y": 40})";
    std::string vertices, uvs, triangles, deform;
    for (int v = 0; v < 32; ++v)
    {
        const std::string sep = v == 0 ? "" : ", ";
        // Indices 1 to 20 are the first arm, and vertices 20 to 31 start again at bone 1. The
        // second influence is the next bone, except that bone 20, the arm's last, pairs with 19.
        // Vertex 0 gives "2, 1, 0, 4, 0.5, 2, -8, 4, 0.5": two bones, then index, x, y and weight
        // for each.
        const int bone = 1 + v % 20;
        vertices += sep + "2, " + std::to_string(bone) + ", 0, 4, 0.5, " + std::to_string(bone == 20 ? 19 : bone + 1) +
                    ", -8, 4, 0.5";
        // The vertices form a grid of 8 columns and 4 rows: vertex 13 is column 5, row 1, giving
        // 0.625 and 0.25.
        uvs += sep + std::to_string((v % 8) / 8.0f) + ", " + std::to_string((v / 8) / 4.0f);
        // A weighted mesh takes one x, y offset per influence, so two bones need four numbers per
        // vertex, 128 in all.
        deform += sep + "1, 1, 1, 1";
        // Overlapping strips of three stop at vertex 29, making 30 triangles without an index past
        // 31.
        if (v + 2 < 32)
            triangles += sep + std::to_string(v) + ", " + std::to_string(v + 1) + ", " + std::to_string(v + 2);
    }
    return std::string(R"({"skeleton": {"spine": "3.8.99"}, "bones": [)") + bones + R"(],
        "slots": [{"name": "skin", "bone": "root", "attachment": "mesh"},
            {"name": "clip", "bone": "root", "attachment": "clip"}],
        "ik": [{"name": "reach0", "bones": ["b0_18", "b0_19"], "target": "goal0"},
               {"name": "reach1", "order": 1, "bones": ["b1_18", "b1_19"], "target": "goal1", "bendPositive": false}],
        "skins": [{"name": "default", "attachments": {
            "skin": {"mesh": {"type": "mesh", "path": "body", "uvs": [)" + uvs + R"(], "triangles": [)" + triangles +
           R"(], "vertices": [)" + vertices + R"(], "hull": 8}},
            "clip": {"clip": {"type": "clipping", "end": "skin", "vertexCount": 3,
                "vertices": [-50, -50, 50, -50, 0, 80]}}}}],
        "animations": {"swing": {"bones": {)" + swing + R"(},
            "deform": {"default": {"skin": {"mesh": [{"time": 0}, {"time": 1, "vertices": [)" + deform + "]}]}}}}}}";
}

// The rig above, 50 of them: each frame poses (animation, two IKs, deform) and builds the draw list of each.
void BM_SkeletonRigUpdateAndDraw(benchmark::State& state)
{
    installTextures();
    // The region name has to match the mesh's path, "body", for the attachment to find its
    // picture.
    auto atlas = engine::Atlas::createFromText("rig.png\nsize: 128,32\nbody\n  xy: 0, 0\n  size: 32, 32\n", "");
    engine::AttachmentLoader loader(*atlas);
    engine::SkeletonJson reader(loader);
    const std::string json = rigJson();
    std::unique_ptr<engine::SkeletonData> data = reader.readSkeletonData(json.data(), json.size());
    // 63 is the root, 3 times 20 arm bones and the two goals. The check keeps a partly read rig
    // from being timed as if it were whole.
    if (!data || data->getBones().size() != 63 || data->getIkConstraints().size() != 2)
    {
        state.SkipWithError("rig did not load");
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
        instance.skeleton = std::make_unique<engine::Skeleton>(*data);
        instance.animation = std::make_unique<engine::AnimationState>(*instance.skeleton);
        instance.animation->setAnimation(0, "swing", true);
    }
    const engine::Color4F white(1, 1, 1, 1);
    for (auto _ : state)
    {
        for (Instance& instance : instances)
        {
            instance.animation->update(1.0f / 60.0f);
            instance.drawList.build(*instance.skeleton, white);
            benchmark::DoNotOptimize(instance.drawList.getVertices().data());
        }
    }
    // One iteration is a frame of 50 skeletons; this is the time per skeleton.
    state.counters["per_skeleton"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSkeletons,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SkeletonRigUpdateAndDraw)->Unit(benchmark::kMicrosecond);

// Reading the sample's atlas and JSON files and building its data on a worker thread.
void BM_SkeletonLoadOnWorker(benchmark::State& state)
{
    installTextures();
    for (auto _ : state)
    {
        Loaded loaded;
        // The reference capture holds because join comes before loaded is read or leaves scope.
        std::thread worker([&loaded]() { loaded = loadSample(); });
        worker.join();
        if (!loaded.data)
        {
            state.SkipWithError("sample skeleton missing: run tools/assets/gen_skeletons.py");
            return;
        }
        // Loaded is destroyed at the end of each pass, so the time covers starting the thread and
        // freeing the data as well as loading.
        benchmark::DoNotOptimize(loaded.data.get());
    }
}
// Real time is needed because the main thread spends the load waiting in join, and its CPU time
// would leave out the worker's.
BENCHMARK(BM_SkeletonLoadOnWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
