/*
 * Keeps a process-wide list of named wait callbacks, guarded by one mutex, and steps frames around
 * them. runFrame waits for the listed loaders, holds the worker threads while the frame callback
 * runs, releases them and waits again. The release has to precede the second wait, because a held
 * worker cannot take the jobs that the frame queued.
 */
#include "platform/base/LoaderRegistry.h"

#include "platform/base/MainThreadQueue.h"
#include "platform/log/Log.h"

#include <mutex>
#include <utility>
#include <vector>

namespace engine
{

namespace
{

struct Entry
{
    std::string name;
    LoaderRegistry::WaitUntilIdle waitUntilIdle;
};

constexpr const char* kLogTag = "engine";

std::mutex g_mutex;

// Never destroyed: loaders held in function-local statics may still add or remove themselves at exit.
std::vector<Entry>& entries()
{
    static auto* list = new std::vector<Entry>();
    return *list;
}

} // namespace

void LoaderRegistry::add(const std::string& name, WaitUntilIdle waitUntilIdle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (Entry& entry : entries())
    {
        if (entry.name == name)
        {
            // Keeps the entry's place, and so its turn in the waiting order.
            entry.waitUntilIdle = std::move(waitUntilIdle);
            return;
        }
    }
    entries().push_back({name, std::move(waitUntilIdle)});
}

void LoaderRegistry::remove(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<Entry>& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (it->name == name)
        {
            list.erase(it);
            return;
        }
    }
}

bool LoaderRegistry::waitUntilIdle(int timeoutMs)
{
    // Waited on a copy: a loader's wait may take seconds and must not block an add from another loader.
    std::vector<Entry> list;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        list = entries();
    }
    bool isIdle = true;
    for (const Entry& entry : list)
    {
        // An entry with an empty callback counts as idle. The timeout is not shared: three busy
        // loaders at 5000 ms each can take 15 seconds.
        if (entry.waitUntilIdle && !entry.waitUntilIdle(timeoutMs))
        {
            Log::print(LogPriority::Warn, kLogTag,
                       "LoaderRegistry: %s still busy after %d ms; its results land in a later frame",
                       entry.name.c_str(), timeoutMs);
            isIdle = false;
        }
    }
    return isIdle;
}

bool LoaderRegistry::runFrame(const std::function<void()>& frame, int timeoutMs)
{
    // The frame runs even if this wait fails; the failure only shows in the returned value,
    // whatever the second wait says.
    const bool isIdleBefore = waitUntilIdle(timeoutMs);
    MainThreadQueue::setWorkersHeld(true);
    if (frame)
        frame();
    MainThreadQueue::setWorkersHeld(false);
    const bool isIdleAfter = waitUntilIdle(timeoutMs);
    return isIdleBefore && isIdleAfter;
}

} // namespace engine
