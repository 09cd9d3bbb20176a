// For bench/ only: the set-up and the timed frame that the sprite-drawing benchmarks share.
#pragma once

#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace spritebench
{

// The sample assets as the root, a headless GL view of the design size and the sample sprite sheet
// ("render/sheet.plist": frames "red.png", "green.png" and "arrow.png") loaded. Null, with the state skipped
// and the reason given, when there is no GL context or no sheet. Call with a TestEngine alive.
inline std::unique_ptr<engine::GLView> makeSheetView(benchmark::State& state)
{
    engine::FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
    std::unique_ptr<engine::GLView> view =
        engine::GLView::createHeadless(engine::Size(engine::Director::kDesignWidth, engine::Director::kDesignHeight));
    if (!view)
    {
        state.SkipWithError("no headless GL context");
        return nullptr;
    }
    if (!engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("render/sheet.plist"))
    {
        state.SkipWithError("no sprite sheet");
        return nullptr;
    }
    return view;
}

// Times, each iteration, visiting the scene and rendering the queue (sorting, batching, the draw calls); the
// clear at the start of the frame waits on the driver, so it stays outside the timing. Reports the frame's
// draw calls as "draw_calls".
inline void timeFrames(benchmark::State& state, engine::GLView& view, engine::Scene* scene)
{
    engine::Renderer* renderer = view.getRenderer();
    unsigned int drawCalls = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        renderer->beginFrame();
        state.ResumeTiming();
        scene->visit(renderer, engine::AffineTransform::IDENTITY, true);
        renderer->render();
        drawCalls = renderer->getDrawCalls();
    }
    state.counters["draw_calls"] = drawCalls;
}

} // namespace spritebench
