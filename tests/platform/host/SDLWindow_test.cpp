/*
 * Feeds window events to the life-cycle state of SDLWindow, without opening a window, and checks
 * which reports reach the handler. The state remembers whether the window is in the background and
 * reports only when an event changes that. The handler is optional, and the state moves on without
 * it.
 */
#include "platform/host/SDLWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine
{
namespace
{

using Event = SDLWindow::WindowEvent;

TEST(SDLWindow, OnlyARestoreAfterAMinimiseReturnsToTheForeground)
{
    const struct
    {
        const char* label;
        std::vector<Event> events;
        // The handler's arguments in order: true on going to the background, false on coming back.
        std::vector<bool> reported;
    } cases[] = {
        {"minimise then restore", {Event::Minimised, Event::Restored}, {true, false}},
        {"restore out of the maximised state", {Event::Restored}, {}},
        {"leaving the maximised state, then minimise and restore",
            {Event::Restored, Event::Minimised, Event::Restored}, {true, false}},
        {"restore again after returning", {Event::Minimised, Event::Restored, Event::Restored}, {true, false}},
        {"minimise reported twice", {Event::Minimised, Event::Minimised, Event::Restored}, {true, false}},
        {"two trips", {Event::Minimised, Event::Restored, Event::Minimised, Event::Restored},
            {true, false, true, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new state starts in the foreground, which is why a lone Restored reports nothing.
        SDLWindow::LifeCycle lifeCycle;
        std::vector<bool> reported;
        for (Event event : c.events)
            lifeCycle.onWindowEvent(event, [&reported](bool isBackground) { reported.push_back(isBackground); });
        EXPECT_EQ(reported, c.reported);
        // Every sequence above ends with Restored, so each must finish in the foreground.
        EXPECT_FALSE(lifeCycle.isInBackground());
    }
}

TEST(SDLWindow, LifeCycleFollowsEventsWithoutAHandler)
{
    SDLWindow::LifeCycle lifeCycle;
    lifeCycle.onWindowEvent(Event::Minimised, nullptr);
    EXPECT_TRUE(lifeCycle.isInBackground());
    lifeCycle.onWindowEvent(Event::Restored, nullptr);
    EXPECT_FALSE(lifeCycle.isInBackground());
}

} // namespace
} // namespace engine
