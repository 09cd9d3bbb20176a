/*
 * Measures the CPU cost of one particle emitter, either updating alone (argument 0) or updating
 * and queuing its quads on a headless GL view (argument 1). The emitter is configured from a
 * dictionary built in code, and one system serves all iterations, being reset at the start of
 * each. Time is summed frame by frame and handed to the benchmark library by hand, which keeps the
 * reset and the GL work out of the result.
 */
#include "platform/clock/Random.h"
#include "platform/files/FileUtils.h"
#include "platform/host/GLView.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"
#include "platform/testing/TestEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{

// A gravity emitter of 100 particles living 1 s (100 per second), with every variance in use.
engine::ValueMap emitterOf100()
{
    using engine::Value;
    engine::ValueMap d;
    d["maxParticles"] = Value(100);
    d["duration"] = Value(-1.0);
    d["particleLifespan"] = Value(1.0);
    d["particleLifespanVariance"] = Value(0.2);
    d["angle"] = Value(90.0);
    d["angleVariance"] = Value(30.0);
    d["speed"] = Value(150.0);
    d["speedVariance"] = Value(30.0);
    d["gravityy"] = Value(-200.0);
    d["radialAcceleration"] = Value(10.0);
    d["radialAccelVariance"] = Value(5.0);
    d["tangentialAcceleration"] = Value(20.0);
    d["tangentialAccelVariance"] = Value(5.0);
    d["startParticleSize"] = Value(20.0);
    d["startParticleSizeVariance"] = Value(5.0);
    d["finishParticleSize"] = Value(5.0);
    d["rotationEnd"] = Value(180.0);
    d["rotationEndVariance"] = Value(90.0);
    d["startColorRed"] = Value(1.0);
    d["startColorAlpha"] = Value(1.0);
    d["startColorVarianceGreen"] = Value(0.2);
    d["finishColorBlue"] = Value(1.0);
    d["sourcePositionVariancex"] = Value(10.0);
    return d;
}

// 600 frames of 1/60 s: the simulation alone, then with what the draw does every frame (each particle's
// quad prepared and queued on the renderer). Only the update and the draw are timed; executing the queue
// (the GL work) runs between frames outside the timing.
void BM_Emitter100For600Frames(benchmark::State& state)
{
    const bool withDraw = state.range(0) != 0;
    engine::TestEngine engine;
    engine::FileUtils::getInstance().setAssetRoot(VELLI_ASSETS);
    std::unique_ptr<engine::GLView> view;
    engine::Texture2D* texture = nullptr;
    // Without drawing, view and texture stay null, and those nulls later switch off setTexture,
    // draw and render.
    if (withDraw)
    {
        view = engine::GLView::createHeadless(
            engine::Size(engine::Director::kDesignWidth, engine::Director::kDesignHeight));
        texture = view ? engine::TextureCache::getInstance()->addImage("render/white.png") : nullptr;
        if (!texture)
        {
            state.SkipWithError("no headless GL context or no picture");
            return;
        }
    }
    // Seeded once, before the loop, so runs start from the same random state while successive
    // iterations continue the sequence.
    engine::Random::seedEngine(1);
    engine::ParticleSystem* system = engine::ParticleSystem::createWithDictionary(emitterOf100(), "");
    // Held across the whole loop and balanced by the release at the end; the early return above
    // comes before it, so it leaves nothing retained.
    system->retain();
    if (texture)
        system->setTexture(texture);
    engine::Renderer* renderer = view ? view->getRenderer() : nullptr;
    for (auto _ : state)
    {
        system->resetSystem();
        double seconds = 0.0;
        for (int frame = 0; frame < 600; ++frame)
        {
            const auto start = std::chrono::steady_clock::now();
            system->update(1.0f / 60.0f);
            if (renderer)
                system->draw(renderer, engine::AffineTransform::IDENTITY, true);
            // The clock is read before render() below, so a frame adds only its update and draw.
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (renderer)
                renderer->render();
        }
        // The time covers all 600 frames: a reported 1200 us means 2 us per frame.
        state.SetIterationTime(seconds);
    }
    state.counters["particles_at_end"] = system->getParticleCount();
    system->release();
}
// UseManualTime makes the library report the SetIterationTime values instead of its own clock.
BENCHMARK(BM_Emitter100For600Frames)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
