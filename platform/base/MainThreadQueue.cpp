/*
 * Passes work from any thread to the main thread and lets loader threads be held back. post
 * appends to a locked list that runPending takes and runs. The hold is separate: one process-wide
 * flag with its own mutex and condition variable.
 */
#include "platform/base/MainThreadQueue.h"

#include <condition_variable>
#include <thread>

namespace engine
{

namespace
{

// Recorded during static initialisation, which runs on the program's first thread.
const std::thread::id kMainThreadId = std::this_thread::get_id();

std::mutex g_holdMutex;
std::condition_variable g_released;
bool g_isHeld = false;

} // namespace

void MainThreadQueue::setWorkersHeld(bool isHeld)
{
    {
        std::lock_guard<std::mutex> lock(g_holdMutex);
        g_isHeld = isHeld;
    }
    if (!isHeld)
        g_released.notify_all();
}

void MainThreadQueue::waitWhileWorkersHeld()
{
    std::unique_lock<std::mutex> lock(g_holdMutex);
    // The condition is checked again on each wake-up, so a spurious one does not let a worker
    // through.
    g_released.wait(lock, []() { return !g_isHeld; });
}

bool MainThreadQueue::isMainThread()
{
    return std::this_thread::get_id() == kMainThreadId;
}

MainThreadQueue& MainThreadQueue::getInstance()
{
    static MainThreadQueue* queue = new MainThreadQueue();
    return *queue;
}

void MainThreadQueue::post(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.push_back(std::move(work));
}

void MainThreadQueue::runPending()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out so that items run without the lock; an item can then call post without
        // deadlock.
        work.swap(m_pending);
    }
    for (auto& item : work)
        item();
}

bool MainThreadQueue::isEmpty() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.empty();
}

} // namespace engine
