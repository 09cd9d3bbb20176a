/*
 * Answers the time from the system clocks or, in virtual mode, from two microsecond counters that
 * callers set and advance. One atomic flag picks the source on each read, and local time builds on
 * the wall clock.
 */
#include "platform/clock/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace engine
{

namespace
{

std::atomic<bool> g_isVirtual{false};
// Virtual time in microseconds, so that 1/60 s steps don't drift.
std::atomic<int64_t> g_virtualWallUs{0};
std::atomic<int64_t> g_virtualMonotonicUs{0};

} // namespace

int64_t Clock::wallMilliseconds()
{
    if (g_isVirtual.load())
        return g_virtualWallUs.load() / 1000;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t Clock::monotonicMilliseconds()
{
    if (g_isVirtual.load())
        return g_virtualMonotonicUs.load() / 1000;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::tm Clock::localTime()
{
    std::tm result{};
    const std::time_t seconds = static_cast<std::time_t>(wallMilliseconds() / 1000);
    // UTC in virtual mode makes the result independent of the machine's time zone.
    if (g_isVirtual.load())
        gmtime_r(&seconds, &result);
    else
        localtime_r(&seconds, &result);
    return result;
}

void Clock::useVirtualTime(int64_t wallStartMs)
{
    g_virtualWallUs.store(wallStartMs * 1000);
    g_virtualMonotonicUs.store(0);
    // Set last, so a thread that sees the mode turn on finds both counters ready.
    g_isVirtual.store(true);
}

void Clock::useRealTime()
{
    g_isVirtual.store(false);
}

bool Clock::isVirtual()
{
    return g_isVirtual.load();
}

void Clock::advanceVirtual(double seconds)
{
    if (!g_isVirtual.load() || seconds <= 0.0)
        return;
    // A 1/60 s step rounds to 16667 us, so 60 steps add 1000020 us.
    const int64_t us = static_cast<int64_t>(std::llround(seconds * 1e6));
    g_virtualWallUs.fetch_add(us);
    g_virtualMonotonicUs.fetch_add(us);
}

} // namespace engine
