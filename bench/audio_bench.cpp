#include "platform/audio/AudioEngine.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

namespace
{

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The sample assets of the source tree.
std::string assetPath(const char* name)
{
    return std::string(VELLI_ASSETS) + name;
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
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
        audio.update(kFrame);
    const double mixedSeconds = static_cast<double>(state.iterations()) * kFrame;
    // A plain number, not a rate: a rate counter would print with a unit of seconds.
    state.counters["core_percent"] = mixedSeconds > 0.0 ? 100.0 * (threadCpuSeconds() - cpuStart) / mixedSeconds : 0.0;
}
BENCHMARK(BM_MixSixteenSounds);

} // namespace
