#include "platform/audio/AudioEngine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// The sample assets sit beside bench/ in the source tree.
std::string assetPath(const char* name)
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../assets/" + name;
}

// One frame of 1/60 s with 16 looping sounds: 735 stereo frames mixed per sound. "core_percent" is the CPU
// time per second of mixed audio in percent, i.e. the share of one core the mixing costs at 44.1 kHz.
void BM_MixSixteenSounds(benchmark::State& state)
{
    engine::AudioEngine audio;
    for (int i = 0; i < 16; ++i)
    {
        if (audio.play(assetPath("sounds/common/button1.wav"), true, 0.5f) == engine::AudioEngine::kInvalidId)
        {
            state.SkipWithError("sample sound missing");
            return;
        }
    }
    constexpr float kFrame = 1.0f / 60.0f;
    for (auto _ : state)
        audio.update(kFrame);
    state.counters["core_percent"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrame / 100.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixSixteenSounds);

} // namespace
