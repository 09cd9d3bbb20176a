#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine
{

// Work handed to the main thread from any thread; the scheduler runs it at the end of each tick.
class MainThreadQueue
{
public:
    static MainThreadQueue& getInstance();

    // Safe on any thread. Work posted while the queue runs waits for the next run.
    void post(std::function<void()> work);
    // Main thread only: runs everything posted so far, in posting order.
    void runPending();
    bool isEmpty() const;
    // True on the thread that started the program (the engine's main thread). Safe on any thread.
    static bool isMainThread();

    // Off by default. While held, the loader threads wait before taking their next job, so no result lands
    // inside the frame that asked for it; for runs that must replay frame for frame. The holder must release
    // before waiting for the loaders to go idle. Safe on any thread.
    static void setWorkersHeld(bool isHeld);
    // Loader threads: returns at once unless held, then when released.
    static void waitWhileWorkersHeld();

private:
    MainThreadQueue() = default;
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_pending;
};

} // namespace engine
