#include "SpriteBenchSupport.h"

#include "framework/nodes/VKSprite.h"
#include "platform/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using namespace engine;

// 2,000 framework sprites of one sheet on the headless EGL context: the time of a frame's visit and render,
// and how many draw calls it takes.
void BM_TwoThousandFrameworkSpritesOfOneSheet(benchmark::State& state)
{
    TestEngine engine;
    std::unique_ptr<GLView> view = spritebench::makeSheetView(state);
    if (!view)
        return;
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
    spritebench::timeFrames(state, *view, scene);
    scene->release();
}
BENCHMARK(BM_TwoThousandFrameworkSpritesOfOneSheet)->Unit(benchmark::kMillisecond);

} // namespace
