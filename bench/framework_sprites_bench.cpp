#include "SpriteBenchSupport.h"

#include "framework/nodes/VKSprite.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace engine;

// 2,000 framework sprites of one sheet on the headless EGL context: the time of a frame's visit and render,
// and how many draw calls it takes.
void BM_TwoThousandFrameworkSpritesOfOneSheet(benchmark::State& state)
{
    spritebench::timeSpriteGrid(state, 2000, 50, Vec2(27.0f, 19.0f),
        [](const char* frame) { return VKSprite::createWithSpriteFrameName(frame); });
}
BENCHMARK(BM_TwoThousandFrameworkSpritesOfOneSheet)->Unit(benchmark::kMillisecond);

} // namespace
