#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace engine
{
class Texture2D;
}

struct PreloadInfo;

// What one file request found: the pictures to load, the skeletons to build and the nested layouts to
// queue. Filled on a worker; handed between threads only through the preloader's two queues, so one
// thread at a time owns it.
struct PreloadJsonResourceInfo
{
    // The request this answers.
    std::unique_ptr<PreloadInfo> request;
    // Ordered sets and maps: iterated in ascending byte order, each key once.
    std::set<std::string> images;
    // Skeleton json file -> atlas file; the first atlas named for a json stays.
    std::map<std::string, std::string> skeletons;
    std::set<std::string> nestedLayouts;
    bool isSkeletonsBuilt = false;

    // Adds the path only when the file exists (the search paths apply). Safe on any thread.
    void addImage(const std::string& path);
};

// One request: a layout file, a skeleton (json and atlas), or a result whose skeletons are to be built.
struct PreloadInfo
{
    // Runs on the main thread with the request's file and user data.
    using Callback = std::function<void(const std::string& file, void* userData)>;

    std::string file;
    // Empty for a layout.
    std::string atlas;
    Callback callback;
    // Opaque, never dereferenced.
    void* userData = nullptr;
    // Set only on a skeleton-building request, which carries the result until a worker has built it.
    std::unique_ptr<PreloadJsonResourceInfo> result;
    // The layout files this layout is nested in, outermost first, then its own file: a nested layout
    // already on its chain is not queued again, so a layout that nests itself cannot loop for ever.
    std::vector<std::string> nestingChain;
};

// Loads in the background what layouts and skeletons need, so that building a scene afterwards finds every
// picture in the texture cache and every skeleton in the skeleton data cache. A process-wide singleton.
//
// Threads: two worker threads, started on first use and never stopped, read and parse files and build
// skeleton data; the main thread loads the pictures through the texture cache's asynchronous loading,
// queues nested layouts and runs the callbacks. A skeleton is built only once its atlas pages are loaded, so
// the worker finds their textures already cached. The request lock and the result lock are never held
// together. Every public function is main thread only, except parseAtlasFile.
//
// Notifications (engine custom events, user data as payload): kStartNotification at once on every request
// the caller or a nested layout makes, and later exactly one kCompleteNotification for it, after its
// callback, also when its files are missing or its pictures or skeletons fail (what failed is tried again
// on the main thread when the scene builds the node). A nested layout is a request of its own with null user
// data and no callback; the outer request may complete before it.
class VKLayerJsonPreload
{
public:
    using Callback = PreloadInfo::Callback;

    static constexpr const char* kStartNotification = "AsyncPreloadStartNotification";
    static constexpr const char* kCompleteNotification = "AsyncPreloadCompleteNotification";

    // Made on first use; never destroyed (its workers are never joined). Lists its workers in the engine's
    // loader registry as "VKLayerJsonPreload", so frames stepped through it wait for them.
    static VKLayerJsonPreload* getInstance();
    // Worker threads the instance starts (default 2, at least 1). Only has effect before the first
    // getInstance(); later calls change nothing. For comparing worker counts, one count per process.
    static void setWorkerCount(int count);

    // A layout file of either export version. The callback, when set, gets (file, userData).
    void asyncPreload(const std::string& file, void* userData, const Callback& callback = nullptr);
    // One skeleton; the callback, when set, gets (jsonFile, userData).
    void asyncPreloadSpine(const std::string& jsonFile, const std::string& atlasFile, void* userData,
                           const Callback& callback = nullptr);
    // Requests queued and not yet taken back from the workers. Not an idle test: a result whose pictures
    // are loading has left the count, and comes back into it while its skeletons are built.
    int getTaskCount() const { return m_taskCount; }

    // For tests: blocks until no request is queued or being handled by a worker (at most timeoutMs), then
    // until the texture cache's loader has decoded everything (at most timeoutMs again). What they produced
    // is delivered by the next frames. Answers false on a time-out.
    bool waitUntilIdle(int timeoutMs);

    // Adds the page pictures of a skeleton atlas that exist to the result: a page name is a non-empty line
    // right after an empty one (so a first line never is), looked for in the atlas file's folder. A missing
    // atlas adds nothing. Safe on any thread; always true.
    static bool parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo& result);

private:
    VKLayerJsonPreload();
    // Until no request is queued or being handled by a worker; false on a time-out.
    bool waitForWorkers(int timeoutMs);

    // Posts the Start notification, then queues.
    void startRequest(const std::string& file, const std::string& atlas, void* userData, const Callback& callback,
                      std::vector<std::string> nestingChain);
    // Queues without a notification (also the skeleton-building requests).
    void asyncPreload(std::unique_ptr<PreloadInfo> request);

    // Worker side.
    void parseJsonThreadRun();
    static std::unique_ptr<PreloadJsonResourceInfo> handleRequest(std::unique_ptr<PreloadInfo> request);

    // Main-thread side.
    void onCheckPreloadTimer();
    void queueNestedLayouts(PreloadJsonResourceInfo& result);
    void onAsyncLoadImageCallback(engine::Texture2D* texture);
    void onAsyncLoadImageAllCompleted();
    static void doCallback(std::unique_ptr<PreloadJsonResourceInfo> result);

    std::mutex m_requestMutex;
    std::condition_variable m_requestSignal;
    std::deque<std::unique_ptr<PreloadInfo>> m_requests;
    // Requests a worker has taken and not yet put on the result queue; guarded by the request lock.
    int m_workingCount = 0;
    std::condition_variable m_idleSignal;

    std::mutex m_resultMutex;
    std::deque<std::unique_ptr<PreloadJsonResourceInfo>> m_results;

    // Main thread only.
    int m_taskCount = 0;
    bool m_isBusy = false;
    size_t m_loadedCount = 0;
    std::unique_ptr<PreloadJsonResourceInfo> m_current;
};
