#include "framework/nodes/VKLayer.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace engine;

constexpr int kColumns = 20;
constexpr int kRows = 15;
constexpr float kCellWidth = 60.0f;
constexpr float kCellHeight = 45.0f;

// One tap (down and up, dispatched at once) on a scene of 300 clickable framework layers in a grid, each with
// its own one-finger listener ordered by the scene graph: the hit tests, the listener sort, the touch record
// and the click callback. Argument 0 taps the layer added last (its listener is asked first), 1 the layer
// added first (asked last, after 299 misses).
void BM_TapOnThreeHundredFrameworkNodes(benchmark::State& state)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    long clicks = 0;
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        VKLayer* layer = VKLayer::create();
        layer->setContentSize(Size(kCellWidth - 4.0f, kCellHeight - 4.0f));
        layer->setPosition(static_cast<float>(i % kColumns) * kCellWidth, static_cast<float>(i / kColumns) * kCellHeight);
        layer->setOnClick([&clicks](Node*, VKTouchEvent*) { ++clicks; });
        layer->setClickAble(true);
        scene->addChild(layer);
    }
    engine.runScene(scene);
    const int cell = state.range(0) == 0 ? kColumns * kRows - 1 : 0;
    const Vec2 point(static_cast<float>(cell % kColumns) * kCellWidth + 10.0f,
                     static_cast<float>(cell / kColumns) * kCellHeight + 10.0f);
    for (auto _ : state)
    {
        engine.touchBegan(0, point);
        engine.touchEnded(0, point);
    }
    if (clicks != static_cast<long>(state.iterations()))
        state.SkipWithError("a tap did not click exactly once");
    state.counters["clicks_per_tap"] = state.iterations() ? static_cast<double>(clicks) / state.iterations() : 0.0;
}
BENCHMARK(BM_TapOnThreeHundredFrameworkNodes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
