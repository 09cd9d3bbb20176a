/*
 * Covers three duties around the application object: turning locale names into language numbers,
 * announcing moves to the background and foreground, and holding sounds in place in between. The
 * last two are driven through TestEngine, which plays the part of the host.
 */
#include "platform/app/Application.h"

#include "platform/audio/AudioEngine.h"
#include "platform/events/EventCustom.h"
#include "platform/events/EventDispatcher.h"
#include "platform/scene/Director.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

TEST(Application, DeviceLanguageFromLocaleNames)
{
    // Territory, encoding and modifier do not stop a match, as "nl_NL.UTF-8@euro" shows. Names
    // without a known language, the empty one included, fall back to 0, the number that
    // "en_US.UTF-8" also gives.
    const struct
    {
        const char* locale;
        int language;
    } cases[] = {
        {"zh_CN.UTF-8", 1}, {"fr_FR", 2}, {"de", 4}, {"nl_NL.UTF-8@euro", 6}, {"ar_SA", 12}, {"en_US.UTF-8", 0},
        {"C", 0}, {"POSIX", 0}, {"", 0}, {"xx_YY", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(Application::languageFromLocaleName(c.locale), c.language);
    }
}

TEST(Application, HostLifeCycleCallsTheHooksAndPostsTheForegroundEvent)
{
    struct RecordingApp : Application
    {
        // Must be set before the engine sends its first notification, as the hooks write through
        // it unchecked.
        std::vector<std::string>* calls;
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override { calls->push_back("background"); }
        void applicationWillEnterForeground() override { calls->push_back("foreground"); }
    };
    TestEngine engine;
    std::vector<std::string> calls;
    auto* listener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "event_come_to_foreground", [&](EventCustom*) { calls.push_back("event"); });
    ASSERT_NE(listener, nullptr);
    engine.enterForeground();
    EXPECT_EQ(calls, (std::vector<std::string>{"event"})) << "no application object: only the event";

    calls.clear();
    // Constructing the object is enough for the engine to find it. Its foreground hook must then
    // run before the event reaches the listeners.
    RecordingApp app;
    app.calls = &calls;
    engine.enterBackground();
    engine.enterForeground();
    EXPECT_EQ(calls, (std::vector<std::string>{"background", "foreground", "event"}));
}

TEST(Application, SoundsHoldTheirPlaceWhileInTheBackground)
{
    TestEngine engine;
    const std::string tone = std::string(VELLI_TEST_DATA) + "/platform/audio/data/tone500ms.wav";
    const int id = AudioEngine::getInstance().play(tone, false, 1.0f, false);
    ASSERT_GT(id, 0);
    engine.step(6);
    const float before = AudioEngine::getInstance().getCurrentTime(id);
    EXPECT_GT(before, 0.0f);
    engine.enterBackground();
    engine.step(6);
    // Steps taken in the background must not advance the sound, and after the return it has to
    // move on from this same position.
    EXPECT_FLOAT_EQ(AudioEngine::getInstance().getCurrentTime(id), before);
    engine.enterForeground();
    engine.step(6);
    EXPECT_GT(AudioEngine::getInstance().getCurrentTime(id), before);
}
