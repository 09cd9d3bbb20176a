#include "game/mainmap/P101.h"

#include "game/core/GameManager.h"
#include "game/mainmap/HallCar.h"
#include "game/mainmap/HallVelli.h"
#include "game/mainmap/ModelManager.h"
#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/nodes/ParallaxNode.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

using namespace engine;

// One frame of the main map on the sample assets with Velli walking (the camera following her), the car
// driving and the seven friends about: the time of the main-loop step (updates, actions, the parallax visit
// and the draw submission) and the draw calls of that frame. Arguments: window width at 768 high.
void BM_MainMapFrame(benchmark::State& state)
{
    const Size frame(static_cast<float>(state.range(0)), 768.0f);
    TestEngine engine(frame);
    FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
    std::unique_ptr<GLView> view = GLView::createHeadless(frame);
    if (!view)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    GameManager::getInstance()->setIsfirstInHall(false);
    auto* map = static_cast<P101*>(P101::createSceneNode(nullptr));
    Scene* scene = Scene::create();
    scene->addChild(map);
    engine.runScene(scene);
    if (!map->getVelli() || !map->getCar())
    {
        std::string why = "the map was not built";
        for (const TestEngine::LogLine& line : engine.logLines())
            why += "; " + line.text;
        state.SkipWithError(why.substr(0, 600).c_str());
        return;
    }
    // Two far points of the left bank, the walkers going back and forth between them.
    const Vec2 ends[2] = {Vec2(120, 120), Vec2(880, 140)};
    int leg = 0;
    Renderer* renderer = view->getRenderer();
    unsigned int drawCalls = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!map->getVelli()->isMoving())
        {
            leg = 1 - leg;
            const Vec2 tap = map->getParallaxNode()->convertToWorldSpace(ends[leg]);
            engine.tap(tap);
        }
        if (!map->getCar()->isMoving())
            map->getCar()->findPath(ends[1 - leg] + Vec2(0, 80), nullptr);
        state.ResumeTiming();
        engine.step();
        drawCalls = renderer->getDrawCalls();
    }
    state.counters["draw_calls"] = drawCalls;
    engine.runScene(Scene::create());
    engine.step();
    GameManager::destroy();
    ModelManager::destroy();
}
BENCHMARK(BM_MainMapFrame)->Arg(1363)->Arg(1536)->Unit(benchmark::kMicrosecond);

} // namespace
