#include "framework/layout/VKLayerJson.h"
#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/SkeletonNode.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/GL.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{

using namespace engine;

std::string assetRoot()
{
    return VELLI_ASSETS;
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A busy frame of the game: 2,000 sprites of one sheet, 20 walking skeletons, 5 emitters and a layout
// playing its timeline, stepped as the main loop steps (update, visit, render, flush). The frame's
// main-thread CPU time is split into the time inside GL calls (the software driver) and our own share;
// draw_calls is what the frame issued. All three are CPU time of the main thread (the driver's own drawing
// threads are not counted).
void BM_BusyFrame(benchmark::State& state)
{
    TestEngine engine;
    FileUtils::getInstance().setAssetRoot(assetRoot());
    std::unique_ptr<GLView> view = GLView::createHeadless(Size(Director::kDesignWidth, Director::kDesignHeight));
    if (!view || !SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/sheet.plist"))
    {
        state.SkipWithError("no headless GL context or no sprite sheet");
        return;
    }
    Scene* scene = Scene::create();
    const char* frames[3] = {"red.png", "green.png", "arrow.png"};
    for (int i = 0; i < 2000; ++i)
    {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frames[i % 3]);
        sprite->setPosition(static_cast<float>(i % 80) * 17.0f, static_cast<float>(i / 80) * 30.0f);
        scene->addChild(sprite);
    }
    for (int i = 0; i < 20; ++i)
    {
        SkeletonNode* skeleton = SkeletonNode::createWithFile("skeleton/sample/sample.json", "skeleton/sample/sample.atlas");
        if (!skeleton)
        {
            state.SkipWithError("sample skeleton missing");
            return;
        }
        skeleton->setPosition(60.0f + static_cast<float>(i) * 60.0f, 300.0f);
        skeleton->setAnimation(0, "aniWalk", true);
        scene->addChild(skeleton);
    }
    for (int i = 0; i < 5; ++i)
    {
        ParticleSystem* emitter = ParticleSystem::create("particles/spark.plist");
        if (!emitter)
        {
            state.SkipWithError("particles missing");
            return;
        }
        emitter->setPosition(200.0f + static_cast<float>(i) * 200.0f, 500.0f);
        scene->addChild(emitter);
    }
    VKLayerJson* layout = VKLayerJson::create("game/json/p021_finish.json");
    if (!layout || !layout->playAnimation("finishIdle", true, true, nullptr, nullptr))
    {
        state.SkipWithError("layout or its timeline missing");
        return;
    }
    scene->addChild(layout);
    engine.runScene(scene);
    engine.step(30);

    double frameSeconds = 0.0;
    double driverSeconds = 0.0;
    GLCallTimer::setEnabled(true);
    for (auto _ : state)
    {
        GLCallTimer::reset();
        const double start = threadSeconds();
        engine.step();
        frameSeconds += threadSeconds() - start;
        driverSeconds += GLCallTimer::getSeconds();
    }
    GLCallTimer::setEnabled(false);
    const double frameCount = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frameSeconds * 1e3 / frameCount;
    state.counters["driver_ms"] = driverSeconds * 1e3 / frameCount;
    state.counters["own_ms"] = (frameSeconds - driverSeconds) * 1e3 / frameCount;
    state.counters["draw_calls"] = view->getRenderer()->getDrawCalls();
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMillisecond);

} // namespace
