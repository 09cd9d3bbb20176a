// For bench/ only: the set-up and the timed frame that the sprite-drawing benchmarks share.
#pragma once

#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/testing/TestEngine.h"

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

// On a fresh engine with the sheet view: count sprites made by makeSprite(frameName) (null skips the state)
// from the sheet's three frames in turn, laid out in rows of columns with step apart and turned by 0 to 60
// degrees, then timed with timeFrames.
template <class MakeSprite>
void timeSpriteGrid(benchmark::State& state, int count, int columns, const engine::Vec2& step, MakeSprite makeSprite)
{
    engine::TestEngine engine;
    std::unique_ptr<engine::GLView> view = makeSheetView(state);
    if (!view)
        return;
    engine::Scene* scene = engine::Scene::create();
    scene->retain();
    const char* frames[3] = {"red.png", "green.png", "arrow.png"};
    for (int i = 0; i < count; ++i)
    {
        engine::Node* sprite = makeSprite(frames[i % 3]);
        if (!sprite)
        {
            state.SkipWithError("no sprite frame");
            scene->release();
            return;
        }
        sprite->setPosition(static_cast<float>(i % columns) * step.x, static_cast<float>(i / columns) * step.y);
        sprite->setRotation(static_cast<float>(i % 7) * 10.0f);
        scene->addChild(sprite);
    }
    timeFrames(state, *view, scene);
    scene->release();
}

} // namespace spritebench
