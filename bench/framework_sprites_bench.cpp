#include "framework/nodes/VKSprite.h"
#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using namespace engine;

// 2,000 framework sprites of one sheet on the headless EGL context: the time of visiting the tree and
// rendering the queue (sorting, batching, the draw calls), and how many draw calls the frame takes. The clear
// at the start of the frame waits on the driver, so it stays outside the timing.
void BM_TwoThousandFrameworkSpritesOfOneSheet(benchmark::State& state)
{
    TestEngine engine;
    FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
    std::unique_ptr<GLView> view = GLView::createHeadless(Size(Director::kDesignWidth, Director::kDesignHeight));
    if (!view)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/sheet.plist"))
    {
        state.SkipWithError("no sprite sheet");
        return;
    }
    Scene* scene = Scene::create();
    scene->retain();
    const char* frames[3] = {"red.png", "green.png", "arrow.png"};
    for (int i = 0; i < 2000; ++i)
    {
        VKSprite* sprite = VKSprite::createWithSpriteFrameName(frames[i % 3]);
        if (!sprite)
        {
            state.SkipWithError("no sprite frame");
            scene->release();
            return;
        }
        sprite->setPosition(static_cast<float>(i % 50) * 27.0f, static_cast<float>(i / 50) * 19.0f);
        sprite->setRotation(static_cast<float>(i % 7) * 10.0f);
        scene->addChild(sprite);
    }
    Renderer* renderer = view->getRenderer();
    unsigned int drawCalls = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        renderer->beginFrame();
        state.ResumeTiming();
        scene->visit(renderer, AffineTransform::IDENTITY, true);
        renderer->render();
        drawCalls = renderer->getDrawCalls();
    }
    state.counters["draw_calls"] = drawCalls;
    scene->release();
}
BENCHMARK(BM_TwoThousandFrameworkSpritesOfOneSheet)->Unit(benchmark::kMillisecond);

} // namespace
