#include "framework/layout/VKLayerJsonPreload.h"

#include "framework/layout/VKLayerJsonPreloadScan.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "platform/base/LoaderRegistry.h"
#include "platform/base/MainThreadQueue.h"
#include "platform/events/EventDispatcher.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"
#include "platform/scheduler/Scheduler.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

// A result's road: a worker parses the request into it and puts it on the result queue; the main thread's
// poll takes at most one per frame, queues its nested layouts and loads its pictures; once they are all
// loaded, a result with skeletons goes back to a worker inside a skeleton-building request and returns
// through the result queue once more. The two queues are the only hand-over between the threads, and each
// lock is taken alone, so no lock order can deadlock.

namespace
{

constexpr const char* kLogTag = "VKUtils";
constexpr const char* kPollKey = "onCheckPreloadTimer";
constexpr const char* kAllLoadedKey = "onAsyncLoadImageAllCompleted";
// Read once, by the constructor.
int workerCount = 2;

engine::Scheduler* scheduler()
{
    return engine::Director::getInstance()->getScheduler();
}

} // namespace

void PreloadJsonResourceInfo::addImage(const std::string& path)
{
    if (engine::FileUtils::getInstance().isFileExist(path))
        images.insert(path);
}

VKLayerJsonPreload* VKLayerJsonPreload::getInstance()
{
    // Never destroyed: the workers wait on its members until the process ends.
    static VKLayerJsonPreload* instance = new VKLayerJsonPreload();
    return instance;
}

void VKLayerJsonPreload::setWorkerCount(int count)
{
    workerCount = std::max(1, count);
}

VKLayerJsonPreload::VKLayerJsonPreload()
{
    for (int i = 0; i < workerCount; ++i)
        std::thread([this]() { parseJsonThreadRun(); }).detach();
    // The instance is never destroyed, so the entry never outlives it.
    engine::LoaderRegistry::add("VKLayerJsonPreload", [this](int timeoutMs) { return waitForWorkers(timeoutMs); });
}

void VKLayerJsonPreload::asyncPreload(const std::string& file, void* userData, const Callback& callback)
{
    startRequest(file, std::string(), userData, callback, {file});
}

void VKLayerJsonPreload::asyncPreloadSpine(const std::string& jsonFile, const std::string& atlasFile,
                                           void* userData, const Callback& callback)
{
    startRequest(jsonFile, atlasFile, userData, callback, {});
}

void VKLayerJsonPreload::startRequest(const std::string& file, const std::string& atlas, void* userData,
                                      const Callback& callback, std::vector<std::string> nestingChain)
{
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kStartNotification, userData);
    auto request = std::make_unique<PreloadInfo>();
    request->file = file;
    request->atlas = atlas;
    request->callback = callback;
    request->userData = userData;
    request->nestingChain = std::move(nestingChain);
    asyncPreload(std::move(request));
}

void VKLayerJsonPreload::asyncPreload(std::unique_ptr<PreloadInfo> request)
{
    {
        // Appended and signalled under the lock an idle worker waits with, so no wake-up is lost.
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requests.push_back(std::move(request));
        m_requestSignal.notify_one();
    }
    if (m_taskCount++ == 0)
        scheduler()->schedule([this](float) { onCheckPreloadTimer(); }, this, 0.0f, false, kPollKey);
}

bool VKLayerJsonPreload::waitUntilIdle(int timeoutMs)
{
    return waitForWorkers(timeoutMs) && engine::TextureCache::getInstance()->waitForLoader(timeoutMs);
}

bool VKLayerJsonPreload::waitForWorkers(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_requestMutex);
    const auto isIdle = [this]() { return m_requests.empty() && m_workingCount == 0; };
    return m_idleSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), isIdle);
}

void VKLayerJsonPreload::parseJsonThreadRun()
{
    std::unique_lock<std::mutex> lock(m_requestMutex);
    for (;;)
    {
        m_requestSignal.wait(lock, [this]() { return !m_requests.empty(); });
        lock.unlock();
        engine::MainThreadQueue::waitWhileWorkersHeld();
        lock.lock();
        if (m_requests.empty())
            continue;
        std::unique_ptr<PreloadInfo> request = std::move(m_requests.front());
        m_requests.pop_front();
        ++m_workingCount;
        lock.unlock();

        std::unique_ptr<PreloadJsonResourceInfo> output = handleRequest(std::move(request));
        {
            std::lock_guard<std::mutex> resultLock(m_resultMutex);
            m_results.push_back(std::move(output));
        }

        lock.lock();
        --m_workingCount;
        if (m_requests.empty() && m_workingCount == 0)
            m_idleSignal.notify_all();
    }
}

std::unique_ptr<PreloadJsonResourceInfo> VKLayerJsonPreload::handleRequest(std::unique_ptr<PreloadInfo> request)
{
    // A skeleton-building request: the result's atlas pages are in the texture cache by now.
    if (request->result)
    {
        std::unique_ptr<PreloadJsonResourceInfo> result = std::move(request->result);
        for (const auto& skeleton : result->skeletons)
            VKSkeletonDataCache::getInstance()->addSkeletonData(skeleton.first, skeleton.second);
        result->isSkeletonsBuilt = true;
        return result;
    }

    auto result = std::make_unique<PreloadJsonResourceInfo>();
    const std::string file = request->file;
    const std::string atlas = request->atlas;
    result->request = std::move(request);
    if (!atlas.empty())
    {
        parseAtlasFile(atlas, *result);
        result->skeletons.emplace(file, atlas);
    }
    else
    {
        VKLayerJsonPreloadScan::scanLayoutFile(file, *result);
    }
    return result;
}

bool VKLayerJsonPreload::parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo& result)
{
    const std::string text = engine::FileUtils::getInstance().getStringFromFile(atlasFile);
    const std::string folder = atlasFile.substr(0, atlasFile.rfind('/') + 1);
    // Pages start after an empty line; the first line counts as following a non-empty one, and text after
    // the last line feed is not looked at.
    bool isAfterEmptyLine = false;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
    {
        size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r')
            --length;
        if (length > 0 && isAfterEmptyLine)
            result.addImage(folder + text.substr(start, length));
        isAfterEmptyLine = length == 0;
        start = end + 1;
    }
    return true;
}

void VKLayerJsonPreload::onCheckPreloadTimer()
{
    if (m_isBusy)
        return;
    std::unique_ptr<PreloadJsonResourceInfo> result;
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        if (m_results.empty())
            return;
        result = std::move(m_results.front());
        m_results.pop_front();
    }

    queueNestedLayouts(*result);
    if (result->isSkeletonsBuilt)
    {
        doCallback(std::move(result));
    }
    else
    {
        m_loadedCount = 0;
        m_isBusy = true;
        m_current = std::move(result);
        if (m_current->images.empty())
        {
            onAsyncLoadImageCallback(nullptr);
        }
        else
        {
            // A picture already cached calls back inside addImageAsync; that only schedules the next step
            // for the next tick, so the set stays as it is while it is walked.
            for (const std::string& image : m_current->images)
            {
                engine::TextureCache::getInstance()->addImageAsync(
                    image, [this](engine::Texture2D* texture) { onAsyncLoadImageCallback(texture); });
            }
        }
    }

    if (--m_taskCount == 0)
        scheduler()->unschedule(kPollKey, this);
}

void VKLayerJsonPreload::queueNestedLayouts(PreloadJsonResourceInfo& result)
{
    const std::vector<std::string>& chain = result.request->nestingChain;
    for (const std::string& nested : result.nestedLayouts)
    {
        if (std::find(chain.begin(), chain.end(), nested) != chain.end())
        {
            engine::Log::print(engine::LogPriority::Debug, kLogTag, "%s: %s %s", "onCheckPreloadTimer",
                               "nested layout already on its chain, not queued:", nested.c_str());
            continue;
        }
        std::vector<std::string> nestedChain = chain;
        nestedChain.push_back(nested);
        startRequest(nested, std::string(), nullptr, nullptr, std::move(nestedChain));
    }
    result.nestedLayouts.clear();
}

void VKLayerJsonPreload::onAsyncLoadImageCallback(engine::Texture2D* texture)
{
    if (!m_current)
        return;
    // A failed picture counts as loaded. With no pictures the single call still counts one, hence >=.
    if (++m_loadedCount >= m_current->images.size())
        scheduler()->scheduleOnce([this](float) { onAsyncLoadImageAllCompleted(); }, this, 0.0f, kAllLoadedKey);
}

void VKLayerJsonPreload::onAsyncLoadImageAllCompleted()
{
    std::unique_ptr<PreloadJsonResourceInfo> result = std::move(m_current);
    m_isBusy = false;
    if (result->skeletons.empty())
    {
        doCallback(std::move(result));
        return;
    }
    // Built by a worker; no notification of its own.
    auto build = std::make_unique<PreloadInfo>();
    build->result = std::move(result);
    asyncPreload(std::move(build));
}

void VKLayerJsonPreload::doCallback(std::unique_ptr<PreloadJsonResourceInfo> result)
{
    const PreloadInfo& request = *result->request;
    if (request.callback)
        request.callback(request.file, request.userData);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kCompleteNotification,
                                                                                request.userData);
}
