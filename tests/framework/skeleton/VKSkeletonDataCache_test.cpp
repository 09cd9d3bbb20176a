/*
 * Checks a shared cache that builds skeleton data from a json name and an atlas name and keeps it
 * under the json name. The fixture swaps the atlas texture loader for a fake, redirects file
 * lookup to test data and captures the log. Tests then judge the cache by returned pointers,
 * reference counts and logged lines; the count on one fake texture shows whether a failed, removed
 * or duplicate build gave its atlas back. The cache outlives a single test, so teardown must empty
 * it while the fake loader and texture still exist. The last two tests call the cache from worker
 * threads.
 */
#include "framework/skeleton/VKSkeletonDataCache.h"

#include "framework/skeleton/VKSkeletonData.h"
#include "platform/base/AutoreleasePool.h"
#include "platform/base/Ref.h"
#include "platform/files/FileUtils.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AtlasTextures.h"
#include "platform/skeleton/SkeletonData.h"
#include "platform/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace
{

const std::string kFixtureJson = "platform/skeleton/data/fixture.json";
const std::string kFixtureAtlas = "platform/skeleton/data/fixture.atlas";
const std::string kSampleJson = "skeleton/sample/sample.json";
const std::string kSampleAtlas = "skeleton/sample/sample.atlas";

class FakeTexture : public Ref
{
};

// Stands in for a skeleton node: keeps the entry it was built on for its life.
class FakeNode : public Ref
{
public:
    static FakeNode* create(VKSkeletonData* data)
    {
        // The creation reference goes to the autorelease pool, so a node nobody retains dies at
        // the next drain and gives up its entry then.
        auto* node = new FakeNode(data);
        node->autorelease();
        return node;
    }

private:
    explicit FakeNode(VKSkeletonData* data) : m_data(data) { m_data->retain(); }
    ~FakeNode() override { m_data->release(); }
    VKSkeletonData* m_data;
};

// The texture side as it behaves for atlas pages: a page already in the texture cache is answered on any
// thread; a missing one is loaded on the main thread only, and off it answered without a texture. Every
// page shares one fake texture, so its reference count tells how many atlases are alive.
class PageTextures
{
public:
    PageTextures() : m_mainThread(std::this_thread::get_id()), m_texture(new FakeTexture())
    {
        // The lambda captures this, so the loader must be taken out before the object dies. It
        // also runs on worker threads, hence the lock around the set and the counter.
        AtlasTextures::setLoader([this](const std::string& path) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_cached.count(path))
            {
                // An off-thread miss leaves the set and the counter untouched, so a later
                // main-thread request for the same page still counts as its first load.
                if (std::this_thread::get_id() != m_mainThread)
                    return SkeletonTexture();
                m_cached.insert(path);
                ++m_loadCount;
            }
            // Each answer with a texture carries its own reference, which the atlas gives back
            // when it is destroyed.
            m_texture->retain();
            return SkeletonTexture{m_texture, 64, 64, true};
        });
    }
    ~PageTextures()
    {
        // Detached before the texture is released, because the loader would otherwise reach into a
        // dead object.
        AtlasTextures::setLoader(nullptr);
        m_texture->release();
    }

    // Puts a page file into the texture cache, as the preloader does before a worker builds the skeleton.
    void preload(const std::string& pageFile)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The set is compared with the path the loader receives, so the name is resolved to a full
        // path first. Call this after SetUp has set the search paths.
        m_cached.insert(FileUtils::getInstance().fullPathForFilename(pageFile));
    }
    int loadCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_loadCount;
    }
    // References held by atlases, besides this object's own.
    int atlasReferences() const { return m_texture->getReferenceCount() - 1; }

private:
    std::thread::id m_mainThread;
    // Starts with this object's own reference, which atlasReferences() subtracts: a count of 3
    // means two are held by atlases.
    FakeTexture* m_texture;
    std::mutex m_mutex;
    std::set<std::string> m_cached;
    // Raised only by main-thread misses; preloaded pages do not count.
    int m_loadCount = 0;
};

class VKSkeletonDataCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Root and search paths live in a singleton, so the old values are saved here and put back
        // in TearDown for later tests.
        m_oldRoot = m_files.getAssetRoot();
        m_oldPaths = m_files.getSearchPaths();
        m_files.setAssetRoot(std::string(VELLI_TEST_DATA) + "/");
        m_files.setSearchPaths({"", std::string(VELLI_ASSETS) + "/"});
    }
    void TearDown() override
    {
        // Entries go first, then the drain destroys pooled nodes that still hold some of them.
        // Both must happen before m_textures is destroyed, as dying atlases release its texture.
        m_cache->removeAllSkeletonData();
        AutoreleasePool::getInstance().drain();
        m_files.setAssetRoot(m_oldRoot);
        m_files.setSearchPaths(m_oldPaths);
    }

    // The cache's own lines, without the tag.
    std::vector<std::string> cacheLines() const
    {
        const std::string tag = "VKUtils: ";
        std::vector<std::string> lines;
        for (const std::string& line : m_log.lines())
        {
            // With position 0, rfind can match only at the start of the line, so a tag further in
            // does not count.
            if (line.rfind(tag, 0) == 0)
                lines.push_back(line.substr(tag.size()));
        }
        return lines;
    }

    FileUtils& m_files = FileUtils::getInstance();
    std::string m_oldRoot;
    std::vector<std::string> m_oldPaths;
    PageTextures m_textures;
    test::LogCapture m_log;
    VKSkeletonDataCache* m_cache = VKSkeletonDataCache::getInstance();
};

} // namespace

TEST_F(VKSkeletonDataCacheTest, OneEntryPerJsonNameAsPassed)
{
    VKSkeletonData* data = m_cache->addSkeletonData(kFixtureJson, kFixtureAtlas);
    ASSERT_NE(data, nullptr);
    // The single reference is the cache's own. Callers get a borrowed pointer and must retain it
    // to outlast a removal.
    EXPECT_EQ(data->getReferenceCount(), 1);
    ASSERT_NE(data->getSkeletonData(), nullptr);
    EXPECT_NE(data->getSkeletonData()->findAnimation("walk"), nullptr);
    EXPECT_EQ(data->getAtlas()->getPages().size(), 1u);
    EXPECT_EQ(m_cache->getSkeletonData(kFixtureJson), data);
    EXPECT_EQ(m_cache->getSkeletonData(kFixtureJson)->getReferenceCount(), 1);

    // The second atlas name is never read: a missing file would log and load no page.
    EXPECT_EQ(m_cache->addSkeletonData(kFixtureJson, "framework/data/missing.atlas"), data);
    EXPECT_EQ(m_textures.loadCount(), 1);
    EXPECT_EQ(m_textures.atlasReferences(), 1);
    EXPECT_EQ(cacheLines().size(), 0u);

    // The extra slash still reaches the same file, but the key is the text as passed. A second
    // entry with its own atlas appears, taking the atlas references from 1 to 2.
    VKSkeletonData* doubled = m_cache->addSkeletonData("platform/skeleton/data//fixture.json", kFixtureAtlas);
    ASSERT_NE(doubled, nullptr);
    EXPECT_NE(doubled, data);
    EXPECT_EQ(m_cache->getSkeletonData(kFixtureJson), data);
    EXPECT_EQ(m_textures.atlasReferences(), 2);
}

TEST_F(VKSkeletonDataCacheTest, FailuresLogTheirLineStoreNothingAndRetry)
{
    struct Case
    {
        const char* label;
        std::string json;
        std::string atlas;
        // False when the build stops at the atlas, which leaves one log line; true when the json
        // reader runs and fails, which leaves two.
        bool isJsonRead;
    };
    const std::string broken = "framework/data/broken.json";
    const Case cases[] = {
        // A broken json that were read would add its own two lines.
        {"missing atlas", broken, "framework/data/missing.atlas", false},
        {"broken json", broken, kFixtureAtlas, true},
        {"missing json", "framework/data/missing.json", kFixtureAtlas, true},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.label);
        const std::string names = each.json + ", " + each.atlas;
        // The second attempt must log the same lines again, showing that a failure is not
        // remembered.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            m_log.clear();
            EXPECT_EQ(m_cache->addSkeletonData(each.json, each.atlas), nullptr);
            EXPECT_EQ(m_cache->getSkeletonData(each.json), nullptr);
            const std::vector<std::string> lines = cacheLines();
            if (!each.isJsonRead)
            {
                EXPECT_EQ(lines, std::vector<std::string>{"create spine atlas failed: " + names});
                continue;
            }
            // The read error line starts with the reader's own text.
            ASSERT_EQ(lines.size(), 2u);
            const std::string prefix = "create spine read skeleton data file error: ";
            EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
            // The 2 is the comma and space before the names. For broken.json the prefix has 44
            // characters and the names 64, so the line must exceed 110, which proves the reader's
            // text is not empty.
            EXPECT_GT(lines[0].size(), prefix.size() + names.size() + 2);
            EXPECT_EQ(lines[0].substr(lines[0].size() - names.size() - 2), ", " + names) << lines[0];
            EXPECT_EQ(lines[1], "create spine data failed: " + names);
        }
    }
    // Two of the cases build a good atlas before the json fails, so zero here shows that the
    // failure path releases it.
    EXPECT_EQ(m_textures.atlasReferences(), 0);
}

TEST_F(VKSkeletonDataCacheTest, DataTheReaderComplainsAboutIsStillStored)
{
    const std::string json = "framework/data/missing_region.json";
    VKSkeletonData* data = m_cache->addSkeletonData(json, kFixtureAtlas);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(m_cache->getSkeletonData(json), data);
    // One line instead of two: the reader's complaint is logged, but data was produced, so the
    // build does not count as failed.
    ASSERT_EQ(cacheLines().size(), 1u);
    EXPECT_EQ(m_log.count("create spine read skeleton data file error: "), 1u);
    EXPECT_EQ(m_log.count(", " + json + ", " + kFixtureAtlas), 1u);
    EXPECT_EQ(m_log.count("create spine data failed"), 0u);
}

TEST_F(VKSkeletonDataCacheTest, RemovalsFreeOnlyWhatTheyShould)
{
    // Weak pointers watch the entries without adding to their counts, and turn false once the data
    // is destroyed.
    WeakPtr<VKSkeletonData> fixture = m_cache->addSkeletonData(kFixtureJson, kFixtureAtlas);
    WeakPtr<VKSkeletonData> sample = m_cache->addSkeletonData(kSampleJson, kSampleAtlas);
    ASSERT_TRUE(fixture && sample);
    FakeNode::create(fixture.get());
    FakeNode* kept = FakeNode::create(sample.get());
    // This extra reference carries the node through the drain below; the fixture's node has only
    // the pool's.
    kept->retain();
    EXPECT_EQ(fixture->getReferenceCount(), 2);

    // Before the pool drains, the node built this frame still holds its entry.
    m_cache->removeUnusedSkeletonData();
    EXPECT_TRUE(fixture);
    AutoreleasePool::getInstance().drain();
    // The drain took the fixture from 2 references to the cache's 1, which makes it unused. The
    // sample is still at 2 and stays.
    m_cache->removeUnusedSkeletonData();
    EXPECT_FALSE(fixture);
    EXPECT_EQ(m_cache->getSkeletonData(kFixtureJson), nullptr);
    EXPECT_EQ(m_cache->getSkeletonData(kSampleJson), sample.get());
    EXPECT_EQ(m_textures.atlasReferences(), 1);

    // Removing an unknown name must be harmless.
    m_cache->removeSkeletonData("never/added.json");
    m_cache->addSkeletonData(kFixtureJson, kFixtureAtlas);
    m_cache->removeSkeletonData(kFixtureJson);
    EXPECT_EQ(m_cache->getSkeletonData(kFixtureJson), nullptr);
    EXPECT_EQ(m_textures.atlasReferences(), 1);

    // Removing everything forgets entries in use too; the node's reference keeps the data alive.
    m_cache->removeAllSkeletonData();
    EXPECT_EQ(m_cache->getSkeletonData(kSampleJson), nullptr);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->getReferenceCount(), 1);
    // The last reference falls in a chain: the node releases the entry, the entry its atlas, and
    // the atlas the texture.
    kept->release();
    EXPECT_FALSE(sample);
    EXPECT_EQ(m_textures.atlasReferences(), 0);
}

TEST_F(VKSkeletonDataCacheTest, WorkerBuildWithAnUncachedPageFailsAndTheMainThreadRetries)
{
    VKSkeletonData* fromWorker = nullptr;
    std::thread worker([&]() { fromWorker = m_cache->addSkeletonData(kFixtureJson, kFixtureAtlas); });
    // Joining before the read makes the worker's write to fromWorker visible here.
    worker.join();
    EXPECT_EQ(fromWorker, nullptr);
    EXPECT_EQ(m_textures.loadCount(), 0);
    EXPECT_EQ(m_log.count("VKUtils: create spine atlas failed: " + kFixtureJson + ", " + kFixtureAtlas), 1u);
    EXPECT_EQ(cacheLines().size(), 1u);
    EXPECT_EQ(m_cache->getSkeletonData(kFixtureJson), nullptr);
    EXPECT_EQ(m_textures.atlasReferences(), 0);

    // Succeeds with one load, so the failed worker attempt neither blocked the name nor marked the
    // page as cached.
    EXPECT_NE(m_cache->addSkeletonData(kFixtureJson, kFixtureAtlas), nullptr);
    EXPECT_EQ(m_textures.loadCount(), 1);
}

// Two workers build the same skeletons at once, in opposite orders, while the main thread looks them up;
// each name ends with one stored entry and every losing copy is released.
TEST_F(VKSkeletonDataCacheTest, TwoWorkersAddWhileTheMainThreadLooksUp)
{
    // Four names make four entries although only two page files are involved; the third is the
    // first file under another key.
    const std::vector<std::pair<std::string, std::string>> skeletons = {
        {kFixtureJson, kFixtureAtlas},
        {kSampleJson, kSampleAtlas},
        {"platform/skeleton/data//fixture.json", kFixtureAtlas},
        {"framework/data/missing_region.json", kFixtureAtlas},
    };
    m_textures.preload("platform/skeleton/data/fixture.png");
    m_textures.preload("skeleton/sample/sample.png");

    // How the threads interleave varies from run to run, so the race is repeated, each round from
    // an empty cache.
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        // One list per worker, so they need no lock; they are read only after both joins.
        std::vector<VKSkeletonData*> answers[2];
        std::atomic<int> ready{0};
        std::atomic<int> finished{0};
        auto build = [&](int index) {
            ++ready;
            // Neither worker starts until both have arrived, so their builds overlap.
            while (ready.load() < 2)
                std::this_thread::yield();
            for (size_t i = 0; i < skeletons.size(); ++i)
            {
                // Worker 0 goes 0, 1, 2, 3 and worker 1 goes 3, 2, 1, 0, so they tend to collide
                // around the middle names.
                const auto& skeleton = skeletons[index == 0 ? i : skeletons.size() - 1 - i];
                answers[index].push_back(m_cache->addSkeletonData(skeleton.first, skeleton.second));
            }
            ++finished;
        };
        std::thread first(build, 0);
        std::thread second(build, 1);
        while (finished.load() < 2)
        {
            // An entry is visible only once it is whole.
            for (const auto& skeleton : skeletons)
            {
                // The borrowed pointer can be used without a retain because nothing is removed
                // until both workers have joined.
                if (VKSkeletonData* data = m_cache->getSkeletonData(skeleton.first))
                {
                    EXPECT_FALSE(data->getSkeletonData()->getBones().empty());
                }
            }
            std::this_thread::yield();
        }
        first.join();
        second.join();

        for (size_t i = 0; i < skeletons.size(); ++i)
        {
            VKSkeletonData* stored = m_cache->getSkeletonData(skeletons[i].first);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(answers[0][i], stored);
            // The second list was filled backwards: with four names, name 0 is at index 3. A
            // worker that loses the race must get the stored entry, not its own copy.
            EXPECT_EQ(answers[1][skeletons.size() - 1 - i], stored);
            EXPECT_EQ(stored->getReferenceCount(), 1);
        }
        // A losing copy that was not released would push this above four.
        EXPECT_EQ(m_textures.atlasReferences(), static_cast<int>(skeletons.size()));
        EXPECT_EQ(m_textures.loadCount(), 0);
        m_cache->removeUnusedSkeletonData();
        EXPECT_EQ(m_textures.atlasReferences(), 0);
    }
    EXPECT_EQ(m_log.count("create spine atlas failed"), 0u);
}
