#include "framework/nodes/VKLayer.h"
#include "platform/actions/MoveBy.h"
#include "platform/actions/RepeatForever.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace
{

using namespace engine;

enum Kind
{
    kPlain,
    kClickable,
    kRunningAction,
    kHoldingTimer,
};

enum Way
{
    kRemoveAllChildren,
    kLeaveWithParent,
};

enum Caches
{
    // Teardown right after the build, the tree as warm as its size lets it stay.
    kWarm,
    // A sweep of more memory than the last-level cache first, so every size starts from memory.
    kCold,
};

// Larger than this machine's last-level cache several times over.
constexpr size_t kSweepBytes = 64u << 20;

// Reads and writes one byte a cache line over a buffer larger than the caches.
void evictCaches()
{
    static std::vector<uint8_t> sweep(kSweepBytes, 1);
    for (size_t i = 0; i < sweep.size(); i += 64)
        sweep[i] = static_cast<uint8_t>(sweep[i] + 1);
    benchmark::DoNotOptimize(sweep.data());
    benchmark::ClobberMemory();
}

Node* makeNode(Kind kind)
{
    switch (kind)
    {
    case kClickable:
    {
        VKLayer* layer = VKLayer::create();
        layer->setContentSize(Size(40.0f, 40.0f));
        layer->setOnClick([](Node*, VKTouchEvent*) {});
        layer->setClickAble(true);
        return layer;
    }
    case kRunningAction:
    {
        Node* node = Node::create();
        node->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(10.0f, 0.0f))));
        return node;
    }
    case kHoldingTimer:
    {
        Node* node = Node::create();
        node->schedule([](float) {}, 0.1f, "tick");
        return node;
    }
    case kPlain:
        break;
    }
    return Node::create();
}

// Tearing down n children of a running node: either removeAllChildren on it, or the whole parent leaving the
// stage and being destroyed, the way a scene is replaced. Only the teardown is timed; ns_per_node is the
// figure to compare across sizes (it stays flat when teardown is linear). Warm, the small trees are torn
// down from the caches and the large ones from memory; cold, every size starts from memory, which leaves
// the algorithm's own growth.
// The timed part includes giving the memory back, as a real teardown does: the nodes, listeners and actions to
// the RefHeap's free lists, the parent's child list to the general allocator.
void BM_Teardown(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    const auto way = static_cast<Way>(state.range(1));
    const int count = static_cast<int>(state.range(2));
    const auto caches = static_cast<Caches>(state.range(3));
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    double seconds = 0.0;
    for (auto _ : state)
    {
        Node* parent = Node::create();
        scene->addChild(parent);
        for (int i = 0; i < count; ++i)
            parent->addChild(makeNode(kind));
        // Drains the autorelease pool, so the parent and the scene hold the only references.
        engine.step();
        if (caches == kCold)
            evictCaches();
        const auto start = std::chrono::steady_clock::now();
        if (way == kRemoveAllChildren)
            parent->removeAllChildren();
        parent->removeFromParent();
        const auto end = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        if (!scene->getChildren().empty())
            state.SkipWithError("the parent was not removed");
    }
    const double nodes = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.counters["ns_per_node"] = nodes > 0.0 ? seconds * 1e9 / nodes : 0.0;
}

void teardownArgs(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"kind", "way", "nodes", "cold"});
    for (int caches = kWarm; caches <= kCold; ++caches)
    {
        for (int kind = kPlain; kind <= kHoldingTimer; ++kind)
        {
            for (int way = kRemoveAllChildren; way <= kLeaveWithParent; ++way)
            {
                for (int count : {1000, 4000, 16000, 64000})
                    bench->Args({kind, way, count, caches});
            }
        }
    }
}
BENCHMARK(BM_Teardown)->Apply(teardownArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.2);

} // namespace
