#pragma once

#include <functional>
#include <string>

namespace engine
{

// The background loaders of the run (threads that take jobs from the main thread and hand results back),
// listed so that frame steppers above them can make a run replay frame for frame without naming them: a
// frame run through runFrame holds the loader threads while it runs and afterwards waits until every loader
// is idle, so whatever a frame asked for is ready, in full, for the next frame, however fast the machine.
// Process-wide; entries live until removed. add and remove are safe on any thread, the waits are main thread
// only.
class LoaderRegistry
{
public:
    // Blocks until the loader has no job queued or running and has handed over every result (at most
    // timeoutMs of real time); answers whether it became idle. Called on the main thread with the loader
    // threads released; it must not run main-thread work itself.
    using WaitUntilIdle = std::function<bool(int timeoutMs)>;

    // Real time a frame waits for each loader before it goes on without it.
    static constexpr int kFrameWaitMs = 5000;

    // Listed under name; a second add under the same name replaces the first entry in place.
    static void add(const std::string& name, WaitUntilIdle waitUntilIdle);
    // Nothing happens when the name is not listed.
    static void remove(const std::string& name);

    // Waits for each loader in the order added, each at most timeoutMs. A loader that stays busy logs one
    // warning naming it and the wait, and the others are still waited for. Answers whether all became idle.
    static bool waitUntilIdle(int timeoutMs);
    // Waits for the loaders, runs frame with the loader threads held (MainThreadQueue::setWorkersHeld), releases
    // them and waits again. The first wait settles work asked for between frames (input handlers), the second
    // what the frame asked for. Releases a hold taken by anyone else. Answers whether both waits succeeded.
    static bool runFrame(const std::function<void()>& frame, int timeoutMs = kFrameWaitMs);
};

} // namespace engine
