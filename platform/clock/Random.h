#pragma once

#include <cstdint>
#include <random>

namespace engine
{

// The engine's random sources. Main thread only unless noted.
class Random
{
public:
    // The 48-bit linear congruential generator of srand48/lrand48: same sequence for the same seed.
    static void seed48(long seed);
    // Non-negative 31-bit result, as lrand48.
    static long lrand48();
    // Uniform in [0, 1), as drand48.
    static double drand48();

    // The engine's generator: a 32-bit Mersenne Twister.
    static void seedEngine(uint32_t seed);
    // Uniform over [min, max] inclusive; answers min when max < min.
    static int randomInt(int min, int max);
    // One 32-bit draw divided by 2^32: in [0, 1).
    static float random01();
    static std::mt19937& engineGenerator();

    // Seed for the one-shot generators that would read the system's random device.
    // Real device by default; a fixed value after setDeviceSeed, for tests. Safe on any thread.
    static uint32_t deviceSeed();
    static void setDeviceSeed(uint32_t seed);
    static void useRealDevice();
};

} // namespace engine
