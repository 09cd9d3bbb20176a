/*
 * Tests the base types the rest of the engine builds on: rectangles and points, reference counting
 * with weak handles, the gate that holds worker threads, and random numbers. The lifetime tests
 * use a small counted object that raises a flag when it is destroyed, and they drain the
 * autorelease pool by hand to choose the moment of its end. Live tracking and the worker hold are
 * global switches, so each test that turns one on turns it off again.
 */
#include "platform/base/AutoreleasePool.h"
#include "platform/base/Geometry.h"
#include "platform/base/MainThreadQueue.h"
#include "platform/base/Ref.h"
#include "platform/clock/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace engine;

namespace
{

// Reports its own destruction through a flag owned by the test, which has to outlive the object.
class Probe : public Ref
{
public:
    explicit Probe(bool* destroyed) : m_destroyed(destroyed) {}
    ~Probe() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

} // namespace

TEST(Rect, EdgesCountForContainsAndIntersects)
{
    const Rect r(0, 0, 10, 10);
    struct Case
    {
        const char* label;
        Vec2 point;
        bool inside;
    } points[] = {
        {"corner", {0, 0}, true}, {"far corner", {10, 10}, true}, {"edge", {10, 5}, true},
        {"just past", {10.001f, 5}, false}, {"below", {5, -0.001f}, false},
    };
    for (const auto& c : points)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(r.containsPoint(c.point), c.inside);
    }
    EXPECT_TRUE(r.intersectsRect(Rect(10, 10, 5, 5))) << "touching corners intersect";
    EXPECT_FALSE(r.intersectsRect(Rect(10.01f, 0, 5, 5)));
    // The union spans x from -5 to 10 and y from 0 to 22, hence a width of 15 and a height of 22.
    EXPECT_EQ(r.unionWithRect(Rect(-5, 2, 1, 20)), Rect(-5, 0, 15, 22));
}

TEST(Rect, TransformedBoxIsTheBoundOfTheCorners)
{
    AffineTransform rotate90;
    rotate90.a = 0;
    rotate90.b = 1;
    rotate90.c = -1;
    rotate90.d = 0;
    // These coefficients map (x, y) to (-y, x). The 10 by 4 box therefore covers x from -4 to 0
    // and y from 0 to 10, and its width and height change places.
    const Rect box = rotate90.apply(Rect(0, 0, 10, 4));
    EXPECT_NEAR(box.origin.x, -4.0f, 1e-5f);
    EXPECT_NEAR(box.size.width, 4.0f, 1e-5f);
    EXPECT_NEAR(box.size.height, 10.0f, 1e-5f);
}

TEST(Vec2, NormalizingZeroStaysZero)
{
    Vec2 v(0, 0);
    v.normalize();
    EXPECT_EQ(v, Vec2(0, 0));
    // 1e-30 squared is too small for a float and becomes 0, so a vector that isn't zero can still
    // have a computed length of zero.
    EXPECT_FALSE(std::isnan(Vec2(1e-30f, 0).getNormalized().x));
}

TEST(Vec2, PointFromText)
{
    EXPECT_EQ(pointFromString("{12.5,-3}"), Vec2(12.5f, -3.0f));
    EXPECT_EQ(pointFromString("{ 1 , 2 }"), Vec2(1.0f, 2.0f));
    // Text that can't be parsed gives the zero point, which a caller can't tell apart from a real
    // {0,0}.
    EXPECT_EQ(pointFromString("nonsense"), Vec2(0.0f, 0.0f));
    EXPECT_EQ(rectFromString("{{1,2},{3,4}}"), Rect(1, 2, 3, 4));
}

TEST(Ref, AutoreleasedObjectLivesUntilTheDrainAndWeakHandleReadsNullAfter)
{
    bool destroyed = false;
    auto* probe = new Probe(&destroyed);
    // Hands the reference from new over to the pool. The weak handles hold none, so the drain
    // below destroys the object.
    probe->autorelease();
    WeakPtr<Probe> weak(probe);
    WeakPtr<Probe> copy = weak;
    EXPECT_EQ(copy.get(), probe);
    AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
}

// A moved handle takes the watch over: the source reads null, the target reads the object until it goes, and
// handles moved while a vector grows still see it go. A leaked or doubly freed watch shows under the sanitizers.
TEST(Ref, MovedWeakHandleWatchesInPlaceOfItsSource)
{
    bool firstGone = false;
    bool secondGone = false;
    auto* first = new Probe(&firstGone);
    auto* second = new Probe(&secondGone);
    first->autorelease();
    second->autorelease();

    WeakPtr<Probe> source(first);
    WeakPtr<Probe> moved(std::move(source));
    EXPECT_EQ(source.get(), nullptr);
    EXPECT_EQ(moved.get(), first);

    WeakPtr<Probe> target(second);
    // The target gives up its watch on second and takes over the one on first, leaving moved
    // empty.
    target = std::move(moved);
    EXPECT_EQ(target.get(), first);
    EXPECT_EQ(moved.get(), nullptr);
    WeakPtr<Probe>& self = target;
    // self is another name for target, so this moves a handle onto itself, and the watch must
    // survive it.
    target = std::move(self);
    EXPECT_EQ(target.get(), first);

    // Growing the vector relocates handles that are already watching, so the drain has to reach
    // them at their new addresses.
    std::vector<WeakPtr<Probe>> handles;
    for (int i = 0; i < 100; ++i)
        handles.emplace_back(i % 2 ? first : second);
    AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(target.get(), nullptr);
    for (const WeakPtr<Probe>& handle : handles)
        EXPECT_EQ(handle.get(), nullptr);
}

TEST(Ref, LiveTrackingCountsByDynamicKindOnlyWhileOn)
{
    bool destroyed = false;
    auto* before = new Probe(&destroyed);
    Ref::setLiveTracking(true);
    EXPECT_TRUE(Ref::liveCountsByKind().empty()) << "objects made before tracking are not listed";
    auto* first = new Probe(&destroyed);
    auto* second = new Probe(&destroyed);
    const std::string kind = typeid(*first).name();
    EXPECT_EQ(Ref::liveCountsByKind()[kind], 2);
    first->release();
    // This object was made before tracking began, so its release must not lower the count: only
    // first's release takes it from 2 to 1.
    before->release();
    EXPECT_EQ(Ref::liveCountsByKind()[kind], 1);
    Ref::setLiveTracking(false);
    EXPECT_TRUE(Ref::liveCountsByKind().empty());
    second->release();
}

// Only what was made inside the span and is still alive counts: older objects and later ones do not.
TEST(Ref, LiveCountsOfASpanCountOnlyWhatWasMadeInItAndLives)
{
    bool destroyed = false;
    Ref::setLiveTracking(true);
    auto* older = new Probe(&destroyed);
    // The span is half open, from up to but not including to. kept gets the serial from and gone
    // gets from + 1, so to - from is 2, while older and later fall outside.
    const unsigned long long from = Ref::nextLiveSerial();
    auto* kept = new Probe(&destroyed);
    auto* gone = new Probe(&destroyed);
    const unsigned long long to = Ref::nextLiveSerial();
    auto* later = new Probe(&destroyed);
    gone->release();
    const std::string kind = typeid(*kept).name();
    EXPECT_EQ(to - from, 2u);
    EXPECT_EQ(Ref::liveCountsByKindMadeIn(from, to)[kind], 1);
    EXPECT_EQ(Ref::liveCountsByKindMadeIn(from, from + 1)[kind], 1);
    EXPECT_TRUE(Ref::liveCountsByKindMadeIn(from + 1, to).empty()) << "the one made last in the span is gone";
    // Without a span, older, kept and later all count; only gone has been destroyed.
    EXPECT_EQ(Ref::liveCountsByKind()[kind], 3);
    kept->release();
    EXPECT_TRUE(Ref::liveCountsByKindMadeIn(from, to).empty());
    Ref::setLiveTracking(false);
    older->release();
    later->release();
}

TEST(MainThreadQueue, HeldWorkersWaitUntilReleased)
{
    std::atomic<bool> hasPassed{false};
    MainThreadQueue::setWorkersHeld(true);
    std::thread worker([&hasPassed]() {
        MainThreadQueue::waitWhileWorkersHeld();
        hasPassed = true;
    });
    // Gives the worker time to reach the gate, so that the flag still being false means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(hasPassed);
    // Has to come before join, which would otherwise wait forever for a held worker.
    MainThreadQueue::setWorkersHeld(false);
    worker.join();
    EXPECT_TRUE(hasPassed);
    // With the hold lifted the call must return at once, even on this thread.
    MainThreadQueue::waitWhileWorkersHeld();
}

TEST(Random, Lcg48MatchesTheCLibrary)
{
    for (long seed : {0L, 1L, 42L, 123456789L})
    {
        SCOPED_TRACE(seed);
        // Both generators get the same seed and must then agree draw by draw, so a wrong step
        // shows within the five values compared.
        Random::seed48(seed);
        ::srand48(seed);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Random::lrand48(), ::lrand48());
    }
}

TEST(Random, EngineRangesAreInclusiveAndHalfOpen)
{
    Random::seedEngine(7);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 1000; ++i)
    {
        // Both ends of the range can be drawn, and sawMin and sawMax prove that each does turn up
        // within 1000 draws. random01 may return 0 but never 1.
        const int v = Random::randomInt(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        sawMin |= v == 1;
        sawMax |= v == 3;
        const float f = Random::random01();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
    EXPECT_TRUE(sawMin && sawMax);
    EXPECT_EQ(Random::randomInt(5, 5), 5);
}
