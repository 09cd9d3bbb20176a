#include "framework/skeleton/VKSkeletonDataCache.h"

#include "framework/layout/VKLayerJsonPreload.h"
#include "framework/skeleton/VKSkeletonData.h"
#include "platform/base/MainThreadQueue.h"
#include "platform/base/Ref.h"
#include "platform/log/Log.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/skeleton/SkeletonFileLoader.h"
#include "platform/skeleton/SkeletonJson.h"

#include <memory>
#include <thread>
#include <vector>

namespace
{

constexpr const char* kLogTag = "VKUtils";

// Off the main thread the texture side only looks pages up and never loads them, so a page the preloader
// did not load (or that was freed since) comes back without a texture. Such a skeleton would draw nothing
// for ever once stored; failing leaves the build to the main thread, where the page can still be loaded.
bool hasEveryPageTexture(const engine::Atlas& atlas)
{
    for (const auto& page : atlas.getPages())
    {
        if (!page->texture.texture)
            return false;
    }
    return true;
}

void releaseAll(const std::vector<VKSkeletonData*>& entries)
{
    for (VKSkeletonData* entry : entries)
        entry->release();
}

} // namespace

VKSkeletonDataCache* VKSkeletonDataCache::getInstance()
{
    // Never destroyed: workers that are never joined may still use it while the process exits.
    static VKSkeletonDataCache* instance = new VKSkeletonDataCache();
    return instance;
}

VKSkeletonData* VKSkeletonDataCache::getSkeletonData(const std::string& jsonFile)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(jsonFile);
    return found == m_entries.end() ? nullptr : found->second;
}

VKSkeletonData* VKSkeletonDataCache::addSkeletonData(const std::string& jsonFile, const std::string& atlasFile)
{
    if (VKSkeletonData* cached = getSkeletonData(jsonFile))
        return cached;

    // The slow part runs outside the lock, so lookups from the main thread never wait for a worker's load.
    std::unique_ptr<engine::Atlas> atlas = engine::SkeletonFileLoader::loadAtlas(atlasFile);
    if (atlas && !engine::MainThreadQueue::isMainThread() && !hasEveryPageTexture(*atlas))
        atlas.reset();
    if (!atlas)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "create spine atlas failed: %s, %s", jsonFile.c_str(),
                           atlasFile.c_str());
        return nullptr;
    }
    auto loader = std::make_unique<engine::AttachmentLoader>(*atlas);
    engine::SkeletonJson reader(*loader);
    std::unique_ptr<engine::SkeletonData> data = engine::SkeletonFileLoader::loadSkeletonData(reader, jsonFile);
    // The reader may report a problem and still answer usable data (an attachment left out).
    if (!reader.getError().empty())
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "create spine read skeleton data file error: %s, %s, %s",
                           reader.getError().c_str(), jsonFile.c_str(), atlasFile.c_str());
    }
    if (!data)
    {
        engine::Log::print(engine::LogPriority::Debug, kLogTag, "create spine data failed: %s, %s", jsonFile.c_str(),
                           atlasFile.c_str());
        return nullptr;
    }

    VKSkeletonData* made = VKSkeletonData::createRetained(std::move(data), std::move(atlas), std::move(loader));
    if (!made)
        return nullptr;
    VKSkeletonData* stored = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stored = m_entries.emplace(jsonFile, made).first->second;
    }
    // Another thread stored the same skeleton meanwhile: keep theirs.
    if (stored != made)
        made->release();
    return stored;
}

void VKSkeletonDataCache::addSkeletonDataAsync(const std::string& jsonFile, const std::string& atlasFile,
                                               void* userData, const AsyncCallback& callback)
{
    VKLayerJsonPreload::Callback done;
    if (callback)
    {
        done = [callback, atlasFile](const std::string& file, void* data) { callback(file, atlasFile, data); };
    }
    VKLayerJsonPreload::getInstance()->asyncPreloadSpine(jsonFile, atlasFile, userData, done);
}

void VKSkeletonDataCache::removeSkeletonData(const std::string& jsonFile)
{
    VKSkeletonData* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_entries.find(jsonFile);
        if (found == m_entries.end())
            return;
        removed = found->second;
        m_entries.erase(found);
    }
    // Released outside the lock: freeing an atlas releases its page textures, which takes the texture
    // cache's lock, and that lock is never taken while another is held.
    removed->release();
}

void VKSkeletonDataCache::removeUnusedSkeletonData()
{
    std::vector<VKSkeletonData*> removed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto entry = m_entries.begin(); entry != m_entries.end();)
        {
            // Count 1: only the cache holds it. Nodes retain only on the main thread, which is where the game
            // calls this, so the count cannot rise between this test and the release.
            if (entry->second->getReferenceCount() == 1)
            {
                removed.push_back(entry->second);
                entry = m_entries.erase(entry);
            }
            else
            {
                ++entry;
            }
        }
    }
    releaseAll(removed);
}

void VKSkeletonDataCache::removeAllSkeletonData()
{
    std::vector<VKSkeletonData*> removed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_entries)
            removed.push_back(entry.second);
        m_entries.clear();
    }
    releaseAll(removed);
}
