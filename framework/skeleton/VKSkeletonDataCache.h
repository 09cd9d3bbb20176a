#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

class VKSkeletonData;

// The process-wide cache of parsed skeletons, one entry per skeleton json file name, so every node of one
// skeleton shares one copy. The preloader's worker threads fill it, the main thread looks entries up and
// builds nodes on them, and between scenes the entries that no node uses any more are freed.
//
// Threads: one lock guards the map; every operation is safe on any thread. Loading runs outside the lock,
// so two threads asking for the same missing skeleton may both load it; the first to store wins and the
// other copy is released. Off the main thread an atlas page must already have its texture (the preloader
// loads the pages first): a page without one fails the build, which the main thread's own build retries.
//
// Ownership: the cache holds one reference to each entry and answers entries without adding one. A caller
// on the main thread retains the entry at once (by building a node on it), before any remove can run
// there; a worker only stores entries and never keeps one.
class VKSkeletonDataCache
{
public:
    using AsyncCallback =
        std::function<void(const std::string& jsonFile, const std::string& atlasFile, void* userData)>;

    // Made on first use, on any thread; never destroyed.
    static VKSkeletonDataCache* getInstance();

    // The entry for the json name exactly as passed (no path resolution: "a//b.json" and "a/b.json" are
    // two entries); null when absent. Borrowed.
    [[nodiscard]] VKSkeletonData* getSkeletonData(const std::string& jsonFile);
    // The cached entry when there is one (the atlas name is then not read); otherwise loads both files,
    // stores the result and answers it. Borrowed. Null, one log line (tag "VKUtils") and nothing stored
    // when the atlas or the json cannot be loaded, so a later call tries again.
    VKSkeletonData* addSkeletonData(const std::string& jsonFile, const std::string& atlasFile);
    // Main thread only. Loads the pair in the background (the layout preloader, which posts its start and
    // complete notifications with the user data) and then, on the main thread, calls the callback when set.
    // The callback also comes when the build failed: look the entry up, or build the node, which retries.
    void addSkeletonDataAsync(const std::string& jsonFile, const std::string& atlasFile, void* userData,
                              const AsyncCallback& callback);

    // Releases and forgets that entry; nothing when absent.
    void removeSkeletonData(const std::string& jsonFile);
    // Releases and forgets every entry that only the cache holds (no node uses it).
    void removeUnusedSkeletonData();
    void removeAllSkeletonData();

private:
    VKSkeletonDataCache() = default;

    std::mutex m_mutex;
    std::map<std::string, VKSkeletonData*> m_entries;
};
