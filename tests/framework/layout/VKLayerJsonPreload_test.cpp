#include "framework/layout/VKLayerJsonPreload.h"

#include "framework/skeleton/VKSkeletonData.h"
#include "framework/skeleton/VKSkeletonDataCache.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/files/FileUtils.h"
#include "platform/render/TextureCache.h"
#include "platform/scene/Director.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace
{

constexpr int kWaitMs = 10000;
// Far more frames than any test needs; only a fault makes a test reach it.
constexpr int kMaxFrames = 600;

// The preloader on the headless engine, whose texture cache gives atlas pages their textures: loaded on the
// main thread, only looked up on a worker, where a miss fails the skeleton build with a log line.
class VKLayerJsonPreloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<TestEngine>();
        FileUtils::getInstance().setSearchPaths({std::string(VELLI_TEST_DATA) + "/framework/data/preload/"});
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        events->addCustomEventListener(VKLayerJsonPreload::kStartNotification,
                                       [this](EventCustom* event) { m_starts.push_back(event->getUserData()); });
        events->addCustomEventListener(VKLayerJsonPreload::kCompleteNotification, [this](EventCustom* event) {
            m_completes.push_back(event->getUserData());
            m_completeFrames.push_back(m_frame);
        });
    }

    void TearDown() override
    {
        // A failed test may leave work in flight; it must not reach the next test's engine.
        finishAll();
        VKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        TextureCache::getInstance()->removeAllTextures();
        m_engine.reset();
    }

    // One frame, after letting the workers and the picture loader finish what they hold, so that what
    // happens in each frame does not depend on thread timing.
    bool frame()
    {
        const bool isIdle = preloader()->waitUntilIdle(kWaitMs);
        EXPECT_TRUE(isIdle) << "a worker or the picture loader is stuck";
        ++m_frame;
        m_engine->step();
        return isIdle;
    }

    // Frames until every Start has its Complete.
    void finishAll()
    {
        for (int i = 0; i < kMaxFrames && (m_completes.size() < m_starts.size() || preloader()->getTaskCount() > 0);
             ++i)
        {
            if (!frame())
                break;
        }
        EXPECT_EQ(m_completes.size(), m_starts.size());
    }

    static VKLayerJsonPreload* preloader() { return VKLayerJsonPreload::getInstance(); }

    int failedAtlasBuilds() const { return m_engine->countLogLines("create spine atlas failed"); }

    static bool isCached(const std::string& picture)
    {
        return TextureCache::getInstance()->getTextureForKey(picture) != nullptr;
    }

    std::unique_ptr<TestEngine> m_engine;
    std::vector<void*> m_starts;
    std::vector<void*> m_completes;
    std::vector<int> m_completeFrames;
    int m_frame = 0;
};

TEST_F(VKLayerJsonPreloadTest, LayoutWithoutPicturesCompletesOneFrameAfterItsResultIsTaken)
{
    struct Case
    {
        const char* label;
        const char* file;
    };
    const Case cases[] = {
        {"names nothing", "empty2x.json"},
        {"missing", "nowhere.json"},
        {"not JSON", "broken.json"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_starts.clear();
        m_completes.clear();
        m_completeFrames.clear();
        int owner = 0;
        std::vector<std::string> calls;
        preloader()->asyncPreload(c.file, &owner, [&](const std::string& file, void* userData) {
            calls.push_back(file);
            EXPECT_EQ(userData, &owner);
            EXPECT_TRUE(m_completes.empty()) << "the callback runs before Complete";
        });
        ASSERT_EQ(m_starts, std::vector<void*>{&owner});
        EXPECT_EQ(preloader()->getTaskCount(), 1);

        const int taken = m_frame + 1;
        frame();
        EXPECT_EQ(preloader()->getTaskCount(), 0);
        EXPECT_TRUE(calls.empty());
        frame();
        EXPECT_EQ(calls, std::vector<std::string>{c.file});
        EXPECT_EQ(m_completes, std::vector<void*>{&owner});
        EXPECT_EQ(m_completeFrames, std::vector<int>{taken + 1});
    }
}

TEST_F(VKLayerJsonPreloadTest, NestedLayoutsAreRequestsOfTheirOwn)
{
    int owner = 0;
    bool isOuterDone = false;
    preloader()->asyncPreload("scene2x.json", &owner, [&](const std::string&, void*) {
        isOuterDone = true;
        // The scene's own pictures and skeleton are ready by its callback.
        EXPECT_TRUE(isCached("pics/a.png"));
        EXPECT_TRUE(isCached("font/digits.png"));
        EXPECT_TRUE(isCached("spine/hero2.png"));
        EXPECT_NE(VKSkeletonDataCache::getInstance()->getSkeletonData("spine/hero.json"), nullptr);
    });
    finishAll();

    EXPECT_TRUE(isOuterDone);
    EXPECT_EQ(m_starts, (std::vector<void*>{&owner, nullptr, nullptr}));
    EXPECT_EQ(std::count(m_completes.begin(), m_completes.end(), &owner), 1);
    EXPECT_EQ(std::count(m_completes.begin(), m_completes.end(), nullptr), 2);
    EXPECT_TRUE(isCached("pics/n1.png"));
    EXPECT_TRUE(isCached("pics/n2.png"));
    EXPECT_FALSE(isCached("pics/lo.png"));
    EXPECT_EQ(failedAtlasBuilds(), 0);
}

TEST_F(VKLayerJsonPreloadTest, EngineFramesAloneWaitForTheWorkersAndThePictureLoader)
{
    // One request with nested layouts, pictures and a skeleton, twice from empty caches: through the engine's
    // frames alone, then waiting by hand before each frame. Both complete in the same frames.
    std::vector<int> completeFrames[2];
    for (int run = 0; run < 2; ++run)
    {
        const bool isWaitingByHand = run == 1;
        SCOPED_TRACE(isWaitingByHand ? "waiting by hand" : "engine frames alone");
        VKSkeletonDataCache::getInstance()->removeAllSkeletonData();
        TextureCache::getInstance()->removeAllTextures();
        m_starts.clear();
        m_completes.clear();
        m_completeFrames.clear();
        m_frame = 0;
        preloader()->asyncPreload("scene2x.json", nullptr);
        for (int i = 0; i < kMaxFrames && (m_completes.size() < m_starts.size() || preloader()->getTaskCount() > 0);
             ++i)
        {
            if (isWaitingByHand)
            {
                ASSERT_TRUE(frame());
                continue;
            }
            ++m_frame;
            m_engine->step();
        }
        EXPECT_EQ(m_completes.size(), 3u);
        completeFrames[run] = m_completeFrames;
    }
    EXPECT_EQ(completeFrames[0], completeFrames[1]);
}

TEST_F(VKLayerJsonPreloadTest, LayoutNestedInItselfIsQueuedOnce)
{
    struct Case
    {
        const char* label;
        const char* file;
        size_t starts;
    };
    const Case cases[] = {
        {"itself", "self_nest.json", 1},
        {"through another", "cycle_a.json", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_starts.clear();
        m_completes.clear();
        m_engine->clearLog();
        preloader()->asyncPreload(c.file, nullptr);
        finishAll();
        EXPECT_EQ(m_starts.size(), c.starts);
        EXPECT_EQ(m_engine->countLogLines("nested layout already on its chain"), 1);
    }
}

TEST_F(VKLayerJsonPreloadTest, SkeletonIsBuiltAfterItsPagesAreLoaded)
{
    int owner = 0;
    std::vector<int> taskCounts = {preloader()->getTaskCount()};
    bool wasCachedAtComplete = false;
    Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        VKLayerJsonPreload::kCompleteNotification, [&](EventCustom*) {
            wasCachedAtComplete = VKSkeletonDataCache::getInstance()->getSkeletonData("spine/hero.json") != nullptr;
        });
    // The cache's way in: the callback gets both files.
    std::vector<std::string> calls;
    VKSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        "spine/hero.json", "spine/hero.atlas", &owner,
        [&](const std::string& json, const std::string& atlas, void* userData) {
            calls.push_back(json + " " + atlas);
            EXPECT_EQ(userData, &owner);
        });
    taskCounts.push_back(preloader()->getTaskCount());
    for (int i = 0; i < kMaxFrames && m_completes.empty() && frame(); ++i)
    {
        if (taskCounts.back() != preloader()->getTaskCount())
            taskCounts.push_back(preloader()->getTaskCount());
    }

    EXPECT_EQ(calls, std::vector<std::string>{"spine/hero.json spine/hero.atlas"});
    EXPECT_EQ(m_starts, std::vector<void*>{&owner});
    EXPECT_EQ(m_completes, std::vector<void*>{&owner});
    EXPECT_TRUE(wasCachedAtComplete);
    EXPECT_EQ(failedAtlasBuilds(), 0);
    // Queued, pictures loading outside the count, built inside it, done.
    EXPECT_EQ(taskCounts, (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST_F(VKLayerJsonPreloadTest, SkeletonWhosePageWasNotPreloadedCompletesAndBuildsLaterOnTheMainThread)
{
    // The first line of this atlas is a page name, which the scan does not take, so the worker finds that
    // page uncached and leaves the build to the main thread.
    int owner = 0;
    preloader()->asyncPreloadSpine("spine/hero_first_line.json", "spine/first_line.atlas", &owner);
    finishAll();

    EXPECT_EQ(m_completes, std::vector<void*>{&owner});
    EXPECT_FALSE(isCached("spine/hero.png"));
    EXPECT_EQ(failedAtlasBuilds(), 1);
    EXPECT_TRUE(m_engine->hasLogLine("create spine atlas failed: spine/hero_first_line.json, spine/first_line.atlas"));
    EXPECT_EQ(VKSkeletonDataCache::getInstance()->getSkeletonData("spine/hero_first_line.json"), nullptr);
    EXPECT_NE(VKSkeletonDataCache::getInstance()->addSkeletonData("spine/hero_first_line.json",
                                                                  "spine/first_line.atlas"),
              nullptr);
}

TEST_F(VKLayerJsonPreloadTest, ResultsAreTakenOneAtATime)
{
    // Both are parsed before the first frame; the second waits while the first finishes.
    int first = 0;
    int second = 0;
    preloader()->asyncPreload("empty2x.json", &first);
    preloader()->asyncPreload("empty2x.json", &second);
    EXPECT_EQ(preloader()->getTaskCount(), 2);
    finishAll();

    ASSERT_EQ(m_completes.size(), 2u);
    EXPECT_EQ(std::set<void*>(m_completes.begin(), m_completes.end()), (std::set<void*>{&first, &second}));
    // Frame 1 takes one, frame 2 finishes it (the poll finds the preloader busy), frame 3 takes the other.
    EXPECT_EQ(m_completeFrames, (std::vector<int>{2, 4}));
}

TEST_F(VKLayerJsonPreloadTest, AtlasPagesFollowAnEmptyLine)
{
    struct Case
    {
        const char* label;
        std::string text;
        std::set<std::string> pages;
    };
    const std::string region = "body\n  xy: 0, 0\n  size: 16, 16\n";
    const Case cases[] = {
        {"leading empty line: every page", "\np1.png\nsize: 32,32\n" + region + "\np2.png\n" + region,
         {"p1.png", "p2.png"}},
        {"first line is never a page", "p1.png\nsize: 32,32\n" + region + "\np2.png\n" + region, {"p2.png"}},
        {"CRLF line ends", "\r\np1.png\r\nsize: 32,32\r\n\r\np2.png\r\n", {"p1.png", "p2.png"}},
        {"no line feed after the last line", "\np1.png\n\np2.png", {"p1.png"}},
        {"page file missing", "\np1.png\n\nmissing.png\n", {"p1.png"}},
        {"empty", "", {}},
    };
    const std::string folder = m_engine->scratchFolder();
    for (const char* page : {"p1.png", "p2.png"})
        std::ofstream(folder + page) << "x";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::ofstream(folder + "test.atlas", std::ios::binary | std::ios::trunc) << c.text;
        PreloadJsonResourceInfo result;
        EXPECT_TRUE(VKLayerJsonPreload::parseAtlasFile(folder + "test.atlas", result));
        std::set<std::string> expected;
        for (const std::string& page : c.pages)
            expected.insert(folder + page);
        EXPECT_EQ(result.images, expected);
    }

    PreloadJsonResourceInfo result;
    EXPECT_TRUE(VKLayerJsonPreload::parseAtlasFile(folder + "nowhere.atlas", result));
    EXPECT_TRUE(result.images.empty());
}

TEST_F(VKLayerJsonPreloadTest, ManyMixedRequestsEachCompleteOnce)
{
    // Mostly for the thread sanitizer: both workers, the picture loader and the skeleton cache at once, and
    // the frames beside them.
    m_engine->setWaitsForLoaders(false);
    const char* layouts[] = {"scene2x.json", "scene1x.json", "ui1x/sheet1x.json", "nowhere.json",
                             "cycle_a.json", "empty2x.json", "broken.json"};
    constexpr int kRequests = 40;
    int owners[kRequests] = {};
    int callbacks = 0;
    for (int i = 0; i < kRequests; ++i)
    {
        if (i % 5 == 4)
        {
            preloader()->asyncPreloadSpine("spine/hero.json", "spine/hero.atlas", &owners[i],
                                           [&](const std::string&, void*) { ++callbacks; });
        }
        else
        {
            preloader()->asyncPreload(layouts[i % 7], &owners[i], [&](const std::string&, void*) { ++callbacks; });
        }
        // A few requests arrive while earlier ones are in flight.
        if (i % 8 == 0)
            m_engine->step();
    }
    finishAll();

    EXPECT_EQ(callbacks, kRequests);
    for (int& owner : owners)
        EXPECT_EQ(std::count(m_completes.begin(), m_completes.end(), &owner), 1);
    EXPECT_EQ(preloader()->getTaskCount(), 0);
    EXPECT_EQ(failedAtlasBuilds(), 0);
}

} // namespace
