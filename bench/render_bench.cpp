#include "SpriteBenchSupport.h"

#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/nodes/Sprite.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace engine;

// 5,000 sprites of one sheet: the time of a frame's visit and render, and how many draw calls it takes
// (consecutive sprites of one texture, program and blend share one).
void BM_FiveThousandSpritesOfOneSheet(benchmark::State& state)
{
    spritebench::timeSpriteGrid(state, 5000, 100, Vec2(13.0f, 15.0f),
        [](const char* frame) { return Sprite::createWithSpriteFrameName(frame); });
}
BENCHMARK(BM_FiveThousandSpritesOfOneSheet)->Unit(benchmark::kMillisecond);

// A 2048 x 2048 PNG decoded on the loader thread while the main loop keeps stepping: wall time until the
// callback, and how many frames the main loop ran meanwhile.
void BM_LargePngDecodedWhileTheLoopSteps(benchmark::State& state)
{
    TestEngine engine;
    std::unique_ptr<GLView> view = GLView::createHeadless(Size(64, 64));
    if (!view)
    {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int side = 2048;
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>((i * 2654435761u) >> 13); // busy pixels, so the file is not trivial
    Image* image = Image::create();
    const std::string path = FileUtils::getInstance().getTemporaryPath() + "bench_2048.png";
    if (!image->initWithRawData(rgba.data(), side, side, false) || !image->saveToFile(path, false))
    {
        state.SkipWithError("can't write the picture");
        return;
    }
    long frames = 0;
    long iterations = 0;
    for (auto _ : state)
    {
        bool isDone = false;
        TextureCache::getInstance()->addImageAsync(path, [&isDone](Texture2D*) { isDone = true; });
        while (!isDone)
        {
            engine.step();
            ++frames;
        }
        TextureCache::getInstance()->removeTextureForKey(path);
        ++iterations;
    }
    state.counters["frames_per_load"] = iterations ? static_cast<double>(frames) / iterations : 0.0;
}
BENCHMARK(BM_LargePngDecodedWhileTheLoopSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
