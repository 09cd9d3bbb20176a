#pragma once

#include <cstdint>
#include <ctime>

namespace engine
{

// The one time source of the engine: the wall clock, a monotonic clock and local time.
// Real by default; tests switch it to virtual time and advance it with the frames. Safe on any thread.
class Clock
{
public:
    // Milliseconds since the Unix epoch.
    static int64_t wallMilliseconds();
    // Milliseconds since an arbitrary start; never goes back.
    static int64_t monotonicMilliseconds();
    // Local broken-down time of the wall clock (the virtual clock counts as UTC).
    static std::tm localTime();

    // Virtual mode: time stands still at the given wall time until advanced.
    static void useVirtualTime(int64_t wallStartMs);
    static void useRealTime();
    static bool isVirtual();
    // Moves both virtual clocks forward; ignored in real mode.
    static void advanceVirtual(double seconds);
};

} // namespace engine
