/*
 * Checks that named loaders are waited for in the order they were added, that a busy one is logged
 * without holding up the rest, and that a frame runs between two such waits. The registrations
 * live in static state shared by both tests, so each test removes what it added before it ends.
 * Most checks compare a list of notes, which shows both who was called and in what order.
 */
#include "platform/base/LoaderRegistry.h"

#include "platform/base/MainThreadQueue.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{

// A loader that answers at once and notes each wait as "<name>:<timeoutMs>".
LoaderRegistry::WaitUntilIdle noting(std::vector<std::string>& waits, const std::string& name, bool isIdle)
{
    // The list is captured by reference, so a loader must be removed, or not waited on again, once
    // the caller's vector is gone. Name and answer are copied.
    return [&waits, name, isIdle](int timeoutMs) {
        waits.push_back(name + ":" + std::to_string(timeoutMs));
        return isIdle;
    };
}

} // namespace

TEST(LoaderRegistry, WaitsForEveryLoaderInOrderAndLogsTheOnesStillBusy)
{
    TestEngine engine;
    std::vector<std::string> waits;
    LoaderRegistry::add("first", noting(waits, "first", true));
    LoaderRegistry::add("stuck", noting(waits, "stuck", false));
    LoaderRegistry::add("last", noting(waits, "last", true));

    // One busy loader is enough to make the whole answer false; each gets the full 250 ms, not a
    // share of it.
    EXPECT_FALSE(LoaderRegistry::waitUntilIdle(250));
    EXPECT_EQ(waits, (std::vector<std::string>{"first:250", "stuck:250", "last:250"}))
        << "a busy loader does not stop the wait for the ones after it";
    EXPECT_EQ(engine.countLogLines("still busy"), 1);
    EXPECT_TRUE(engine.hasLogLine("LoaderRegistry: stuck still busy after 250 ms; its results land in a later frame"));

    // Added again under its name: replaced where it stands.
    waits.clear();
    engine.clearLog();
    LoaderRegistry::add("stuck", noting(waits, "again", true));
    EXPECT_TRUE(LoaderRegistry::waitUntilIdle(10));
    EXPECT_EQ(waits, (std::vector<std::string>{"first:10", "again:10", "last:10"}));
    EXPECT_EQ(engine.countLogLines("still busy"), 0);

    waits.clear();
    LoaderRegistry::remove("stuck");
    // Removing a name that is not registered must change nothing.
    LoaderRegistry::remove("never added");
    EXPECT_TRUE(LoaderRegistry::waitUntilIdle(10));
    EXPECT_EQ(waits, (std::vector<std::string>{"first:10", "last:10"}));

    LoaderRegistry::remove("first");
    LoaderRegistry::remove("last");
    waits.clear();
    // With no loaders left there is nothing to wait for, so the answer is true.
    EXPECT_TRUE(LoaderRegistry::waitUntilIdle(10));
    EXPECT_TRUE(waits.empty());
}

TEST(LoaderRegistry, FrameRunsBetweenTwoWaitsAndLeavesTheWorkersFree)
{
    TestEngine engine;
    struct Case
    {
        const char* label;
        bool isIdle;
        bool expected;
        int busyLines;
    };
    // A stuck loader is logged twice because it is asked once before the frame and once after it.
    // The frame still runs in between.
    const Case cases[] = {
        {"loader idle", true, true, 0},
        {"loader stuck", false, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine.clearLog();
        std::vector<std::string> events;
        LoaderRegistry::add("loader", noting(events, "wait", c.isIdle));
        EXPECT_EQ(LoaderRegistry::runFrame([&events]() { events.push_back("frame"); }, 40), c.expected);
        EXPECT_EQ(events, (std::vector<std::string>{"wait:40", "frame", "wait:40"}));
        EXPECT_EQ(engine.countLogLines("LoaderRegistry: loader still busy after 40 ms"), c.busyLines);
        // Returns at once only when the frame released its hold.
        MainThreadQueue::waitWhileWorkersHeld();
        // The loader refers to this round's events, so it has to go before they do.
        LoaderRegistry::remove("loader");
    }
}
