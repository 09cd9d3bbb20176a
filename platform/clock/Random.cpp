/*
 * Keeps two separate random streams, a 48-bit linear congruential one and a Mersenne Twister, so
 * draws from one never shift the other. Seeds for further generators come from the system's device
 * or from a fixed value that replaces it.
 */
#include "platform/clock/Random.h"

#include <atomic>
#include <cmath>

namespace engine
{

namespace
{

// X(n+1) = (a * X(n) + c) mod 2^48, seeded as (seed << 16) | 0x330E.
constexpr uint64_t kLcgMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kLcgIncrement = 0xB;
constexpr uint64_t kLcgMask = (1ULL << 48) - 1;
uint64_t g_lcgState = (0x1234ABCD330EULL) & kLcgMask;

uint64_t nextLcg()
{
    // The product may wrap at 2^64, but the low 48 bits kept by the mask stay exact.
    g_lcgState = (kLcgMultiplier * g_lcgState + kLcgIncrement) & kLcgMask;
    return g_lcgState;
}

std::atomic<bool> g_hasFixedDeviceSeed{false};
std::atomic<uint32_t> g_fixedDeviceSeed{0};

} // namespace

void Random::seed48(long seed)
{
    // Only the low 32 bits of the seed count; seed 1 gives state 0x1330E.
    g_lcgState = ((static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 16) | 0x330EULL) & kLcgMask;
}

long Random::lrand48()
{
    return static_cast<long>(nextLcg() >> 17);
}

double Random::drand48()
{
    return static_cast<double>(nextLcg()) / static_cast<double>(1ULL << 48);
}

std::mt19937& Random::engineGenerator()
{
    static std::mt19937 generator(5489u);
    return generator;
}

void Random::seedEngine(uint32_t seed)
{
    engineGenerator().seed(seed);
}

int Random::randomInt(int min, int max)
{
    // An empty or one-value range takes no draw, so the sequence does not move on.
    if (max <= min)
        return min;
    std::uniform_int_distribution<int> distribution(min, max);
    return distribution(engineGenerator());
}

float Random::random01()
{
    const uint32_t draw = static_cast<uint32_t>(engineGenerator()());
    const float value = static_cast<float>(static_cast<double>(draw) / 4294967296.0);
    // Draws close to 2^32 round up to 1.0f in float; keep the range half-open.
    return value < 1.0f ? value : 0.99999994f;
}

uint32_t Random::deviceSeed()
{
    if (g_hasFixedDeviceSeed.load())
        return g_fixedDeviceSeed.load();
    std::random_device device;
    return device();
}

void Random::setDeviceSeed(uint32_t seed)
{
    g_fixedDeviceSeed.store(seed);
    // Raised after the value is stored, so a reader that sees the flag gets the seed.
    g_hasFixedDeviceSeed.store(true);
}

void Random::useRealDevice()
{
    g_hasFixedDeviceSeed.store(false);
}

} // namespace engine
