/*
 * Tests the test harness itself: touch positions, the driven clocks, seeded random numbers, node
 * lookup and how frames wait for loader threads. TestEngine runs frames when step is called, so a
 * test decides what happens inside a frame and what between two. FakeLoader supplies a real second
 * thread: it registers a wait with LoaderRegistry and posts its jobs to MainThreadQueue, which
 * makes the frame a result lands in predictable enough to check exactly.
 */
#include "platform/testing/TestEngine.h"

#include "platform/base/LoaderRegistry.h"
#include "platform/base/MainThreadQueue.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Random.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/EventListenerTouchAllAtOnce.h"
#include "platform/events/EventListenerTouchOneByOne.h"
#include "platform/events/EventTouch.h"
#include "platform/events/Touch.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/scheduler/Scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace engine;

namespace
{

// A loader thread made like the engine's: it waits while the workers are held, then hands each job to the
// main-thread queue, so the job runs at the end of the tick after the loader took it.
class FakeLoader
{
public:
    static constexpr const char* kName = "FakeLoader";

    FakeLoader()
    {
        LoaderRegistry::add(kName, [this](int timeoutMs) { return waitUntilIdle(timeoutMs); });
    }

    ~FakeLoader()
    {
        // Unregistering comes first, so that no new wait is looked up on an object that is going
        // away. The flag is set under the mutex so that the thread cannot miss it between its
        // check and its sleep, and the join keeps the members alive until run has returned.
        LoaderRegistry::remove(kName);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_isStopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void request(std::function<void()> job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    // Idle means that the jobs have been posted to the main-thread queue, not that they have run.
    // The result is false if that takes longer than timeoutMs.
    bool waitUntilIdle(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this]() { return m_jobs.empty() && m_workingCount == 0; });
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            m_wake.wait(lock, [this]() { return m_isStopping || !m_jobs.empty(); });
            // Stopping wins over waiting jobs: those still queued are dropped without being
            // posted.
            if (m_isStopping)
                return;
            // The mutex is free while the workers are held. Otherwise a request made during the
            // hold would block its caller until the hold ends.
            lock.unlock();
            MainThreadQueue::waitWhileWorkersHeld();
            lock.lock();
            if (m_jobs.empty())
                continue;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Covers the moment when the job is in neither queue. Without the count, waitUntilIdle
            // could find m_jobs empty and report idle before the job has been posted.
            ++m_workingCount;
            lock.unlock();
            MainThreadQueue::getInstance().post(std::move(job));
            lock.lock();
            --m_workingCount;
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    int m_workingCount = 0;
    bool m_isStopping = false;
    // Last: starts once the members it uses exist.
    std::thread m_thread{[this]() { run(); }};
};

} // namespace

TEST(TestEngine, TouchesArriveAtTheirWorldPointsUnderEveryDesignPolicy)
{
    const struct
    {
        const char* label;
        Size frame;
        ResolutionPolicy policy;
    } cases[] = {
        {"no border, 16:9", Size(1920, 1080), ResolutionPolicy::NoBorder},
        {"no border, 4:3", Size(1024, 768), ResolutionPolicy::NoBorder},
        {"fixed height, 2:1", Size(3072, 1536), ResolutionPolicy::FixedHeight},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestEngine engine(c.frame);
        Director::getInstance()->setDesignResolutionSize(Size(Director::kDesignWidth, Director::kDesignHeight),
                                                         c.policy);
        engine.runScene(Scene::create());
        Vec2 began, ended;
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&](Touch* touch, EventTouch*) {
            began = touch->getLocation();
            return true;
        };
        listener->onTouchEnded = [&](Touch* touch, EventTouch*) { ended = touch->getLocation(); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

        // The points have to come back unchanged in each frame shape, so the way to the screen and
        // the way back must agree on scale and offset. The tolerance is for rounding.
        engine.drag(Vec2(300, 200), Vec2(600, 100), 3);
        EXPECT_NEAR(began.x, 300.0f, 0.01f);
        EXPECT_NEAR(began.y, 200.0f, 0.01f);
        EXPECT_NEAR(ended.x, 600.0f, 0.01f);
        EXPECT_NEAR(ended.y, 100.0f, 0.01f);
    }
}

TEST(TestEngine, ClocksAdvanceWithTheFramesAndRandomSourcesAreSeeded)
{
    int first = 0;
    {
        TestEngine engine;
        const long long wall = Clock::wallMilliseconds();
        const long long monotonic = Clock::monotonicMilliseconds();
        EXPECT_EQ(wall, TestEngine::kStartWallMs);
        first = Random::randomInt(0, 1000000);
        // A step is a sixtieth of a second, about 16.67 ms, so fractions have to carry over: cut
        // to 16 ms each, 60 steps would make 960.
        engine.step(60);
        EXPECT_EQ(Clock::wallMilliseconds() - wall, 1000);
        EXPECT_EQ(Clock::monotonicMilliseconds() - monotonic, 1000);
        const std::tm local = Clock::localTime();
        EXPECT_EQ(local.tm_year + 1900, 2026);
        EXPECT_EQ(local.tm_sec, 1);
        // Time passes in the background even though no frame runs.
        engine.enterBackground();
        // wall is still the reading from the start, so these steps have to add a second 1000 to
        // the first.
        engine.step(60);
        engine.enterForeground();
        EXPECT_EQ(Clock::wallMilliseconds() - wall, 2000);
    }
    // The first harness ended with the block above. Its draw also came before any frame had run,
    // so equal seeds must give an equal number here.
    TestEngine again;
    EXPECT_EQ(Random::randomInt(0, 1000000), first) << "every harness starts from the same seeds";
    EXPECT_EQ(Random::deviceSeed(), Random::deviceSeed());
}

TEST(TestEngine, OneEventCarriesSeveralFingersAndNodesAreFoundByName)
{
    TestEngine engine;
    Scene* scene = Scene::create();
    engine.runScene(scene);
    Node* holder = Node::create();
    Node* deep = Node::create();
    deep->setName("deep");
    holder->addChild(deep);
    scene->addChild(holder);
    EXPECT_EQ(TestEngine::findNode(scene, "deep"), deep);
    EXPECT_EQ(TestEngine::findNode(scene, "none"), nullptr);

    std::vector<size_t> touchesPerEvent;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& touches, EventTouch*) {
        touchesPerEvent.push_back(touches.size());
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    engine.touchesBegan({{0, Vec2(10, 10)}, {1, Vec2(20, 20)}});
    // A single entry of 2 means one event with both fingers; an event for each finger would give
    // {1, 1}.
    EXPECT_EQ(touchesPerEvent, (std::vector<size_t>{2}));
}

TEST(TestEngine, LoaderResultsLandInTheFrameAfterTheyWereAskedFor)
{
    TestEngine engine;
    engine.runScene(Scene::create());
    FakeLoader loader;
    constexpr int kFrames = 40;
    int frame = 0;
    // (frame asked in, frame the result ran in); asked between frames counts as asked in the frame after.
    std::vector<std::pair<int, int>> askedInFrame;
    std::vector<std::pair<int, int>> askedBetweenFrames;
    int target = 0;
    // The address of target just identifies the callback for unschedule; its value is never read.
    // With an interval of 0 the callback runs in each frame.
    Director::getInstance()->getScheduler()->schedule(
        [&](float) {
            // Copied now, because frame has moved on by the time the job runs; the job reads frame
            // by reference to note where it landed. A request made during frame 5 gives (5, 6),
            // one made just before step 6 gives (6, 6).
            const int asked = frame;
            loader.request([&, asked]() { askedInFrame.push_back({asked, frame}); });
        },
        &target, 0.0f, false, "ask");
    for (frame = 1; frame <= kFrames; ++frame)
    {
        if (frame % 2 == 0)
        {
            const int asked = frame;
            loader.request([&, asked]() { askedBetweenFrames.push_back({asked, frame}); });
        }
        engine.step();
    }
    // Stops the asking first, or the extra step would add a request beyond kFrames. frame is 41 by
    // then, so what frame 40 asked for still counts as landing one frame later.
    Director::getInstance()->getScheduler()->unschedule("ask", &target);
    // Runs what the last frame asked for, which holds references to this test's locals.
    engine.step();

    ASSERT_EQ(askedInFrame.size(), static_cast<size_t>(kFrames));
    for (const auto& result : askedInFrame)
        EXPECT_EQ(result.second, result.first + 1) << "asked in frame " << result.first;
    ASSERT_EQ(askedBetweenFrames.size(), static_cast<size_t>(kFrames / 2));
    for (const auto& result : askedBetweenFrames)
        EXPECT_EQ(result.second, result.first) << "asked before frame " << result.first;
}

TEST(TestEngine, FramesWaitForTheLoadersUnlessTurnedOff)
{
    struct Case
    {
        const char* label;
        bool isWaiting;
        bool isInBackground;
        int waits;
    };
    // Three steps make six waits, so a frame waits twice. With waiting turned off, or in the
    // background where no frame runs, the count has to stay at 0.
    const Case cases[] = {
        {"waiting", true, false, 6},
        {"turned off", false, false, 0},
        {"in the background, no frames", true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestEngine engine;
        engine.setWaitsForLoaders(c.isWaiting);
        int waits = 0;
        // Returning true reports idle at once. The lambda holds a reference to waits, so it has to
        // be removed before the round ends.
        LoaderRegistry::add("counted", [&waits](int) {
            ++waits;
            return true;
        });
        if (c.isInBackground)
            engine.enterBackground();
        engine.step(3);
        if (c.isInBackground)
            engine.enterForeground();
        LoaderRegistry::remove("counted");
        EXPECT_EQ(waits, c.waits);
    }
}
