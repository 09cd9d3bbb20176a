#include "platform/clock/Random.h"
#include "platform/nodes/ParticleSystem.h"

#include <benchmark/benchmark.h>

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

// 600 frames of 1/60 s: the simulation alone, then with the per-frame vertex preparation a draw does.
void BM_Emitter100For600Frames(benchmark::State& state)
{
    const bool withViews = state.range(0) != 0;
    engine::Random::seedEngine(1);
    engine::ParticleSystem* system = engine::ParticleSystem::createWithDictionary(emitterOf100(), "");
    system->retain();
    size_t seen = 0;
    for (auto _ : state)
    {
        system->resetSystem();
        for (int frame = 0; frame < 600; ++frame)
        {
            system->update(1.0f / 60.0f);
            if (withViews)
                seen += system->getParticleViews().size();
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["particles_at_end"] = system->getParticleCount();
    system->release();
}
BENCHMARK(BM_Emitter100For600Frames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
