/*
 * Checks the exchange between VKUtils and the platform side, along with the first-run flag and
 * delayed functions. Requests go out through the callaction functions and are recorded by the
 * desktop platform side; answers come back as a result, a message and an action number. An answer
 * is acted on at once, posted as a named event a little later, or queued for the one pending
 * callback, which gets it on the next frame. The tests therefore step the engine by counted frames
 * and look both before and after the expected one.
 */
#include "framework/services/VKUtils.h"

#include "VKUtilsTestSupport.h"
#include "framework/services/VKUtilsTimer.h"
#include "platform/audio/AudioEngine.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "platform/scheduler/Scheduler.h"
#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Answers = std::vector<std::string>;

// Builds a callback that notes "who:result:message". It holds the list by reference, so the list
// must outlive every call of the callback.
VKUtils::ActionCallback recordInto(Answers& answers, const std::string& who)
{
    return [&answers, who](int result, const std::string& message) {
        answers.push_back(who + ":" + std::to_string(result) + ":" + message);
    };
}

// One answer from the platform side and the events it must cause. The message may be null, and an
// empty list means that no event may appear.
struct NativeCase
{
    const char* label;
    int result;
    const char* message;
    int action;
    std::vector<std::string> events;
};

class VKUtilsBridge : public VKUtilsFixture
{
protected:
    // The base fixture has already reset VKUtils and installed the platform side when this runs,
    // so the start finds both in place.
    VKUtilsBridge() { VKUtils::start(); }

    // Sends each case with a callback pending: the events are seen after the given frames and not after
    // fewer, and the callback is never called.
    void expectEvents(const std::vector<NativeCase>& cases, int framesBefore, int framesAfter)
    {
        for (const NativeCase& c : cases)
        {
            SCOPED_TRACE(c.label);
            m_events.clear();
            Answers answers;
            // Any answer wrongly passed on would land in this list. The request also replaces the
            // callback of the previous case, whose own list no longer exists.
            VKUtils::callaction_void_callback(3, 0, "", recordInto(answers, "pending"));
            m_side.sendNativeCallback(c.result, c.message, c.action);
            if (framesBefore == 0)
            {
                // Looked at before any frame is stepped, which proves that the event was sent from
                // inside the native call.
                EXPECT_EQ(m_events, c.events) << "at once";
            }
            else
            {
                m_engine.step(framesBefore);
                EXPECT_TRUE(m_events.empty()) << "not before";
            }
            m_engine.step(framesAfter);
            // For events sent at once, this second look after more frames shows that they are not
            // sent again.
            EXPECT_EQ(m_events, c.events);
            EXPECT_TRUE(answers.empty());
        }
    }
};

} // namespace

TEST_F(VKUtilsBridge, OnlyTheLastCallbackGetsAnswersOnTheNextFrameInArrivalOrder)
{
    Answers answers;
    VKUtils::callaction_void_callback(3, 7, "first?", recordInto(answers, "first"));
    // The new request takes the place of the first callback, which then gets no answer, although
    // the two requests have different action numbers.
    VKUtils::callaction_void_callback(27, 8, "second?", recordInto(answers, "second"));
    EXPECT_EQ(VKUtils::getLastActionCallbackType(), 27);

    m_side.sendNativeCallback(1, "yes", 27);
    // No request had the number 500, yet the pending callback receives this answer too: answers
    // are not matched to the action that was asked for.
    m_side.sendNativeCallback(2, "later", 500);
    EXPECT_TRUE(answers.empty()) << "answers wait for the next frame";
    m_engine.step();
    EXPECT_EQ(answers, (Answers{"second:1:yes", "second:2:later"}));

    // The callback stays pending after it has been called.
    m_side.sendNativeCallback(3, "again", 27);
    m_engine.step();
    EXPECT_EQ(answers, (Answers{"second:1:yes", "second:2:later", "second:3:again"}));

    VKUtils::clearActionCallback();
    m_side.sendNativeCallback(4, "nobody", 27);
    m_engine.step(2);
    EXPECT_EQ(answers.size(), 3u);
}

TEST_F(VKUtilsBridge, AnswerQueuedBeforeAClearIsDropped)
{
    Answers answers;
    VKUtils::callaction_void_callback(3, 0, "", recordInto(answers, "a"));
    m_side.sendNativeCallback(1, "x", 3);
    // The answer is already queued here. Clearing before the frame that would deliver it must
    // still keep it from the callback.
    VKUtils::clearActionCallback();
    m_engine.step();
    EXPECT_TRUE(answers.empty());
}

// The pending callback is looked up anew for each answer of a batch. The first one replaces itself
// while handling "a", so "b", queued before the new request existed, goes to the second.
TEST_F(VKUtilsBridge, CallbackMakingANewRequestHandsTheRestOfTheBatchToTheNewOne)
{
    Answers answers;
    VKUtils::callaction_void_callback(3, 0, "", [&answers](int result, const std::string& message) {
        answers.push_back("first:" + message);
        VKUtils::callaction_void_callback(3, 0, "", recordInto(answers, "second"));
    });
    m_side.sendNativeCallback(1, "a", 3);
    m_side.sendNativeCallback(1, "b", 3);
    m_engine.step();
    EXPECT_EQ(answers, (Answers{"first:a", "second:1:b"}));
}

TEST_F(VKUtilsBridge, AnswerWithoutAPendingCallbackIsDroppedNotKeptForTheNextOne)
{
    Answers answers;
    // No callback is pending yet, so the answer must be thrown away on arrival. If it were queued,
    // the request on the next line would receive it one frame later.
    m_side.sendNativeCallback(1, "before any request", 3);
    VKUtils::callaction_void_callback(3, 0, "", recordInto(answers, "first"));
    VKUtils::clearActionCallback();
    // The same check once more, this time with the pending callback gone through a clear.
    m_side.sendNativeCallback(2, "after the clear", 3);
    VKUtils::callaction_void_callback(3, 0, "", recordInto(answers, "later"));
    m_engine.step(2);
    EXPECT_TRUE(answers.empty());

    m_side.sendNativeCallback(3, "own", 3);
    m_engine.step();
    EXPECT_EQ(answers, (Answers{"later:3:own"}));
}

// Answers sent from inside a tick, before the keyed timers run: what an action, a node's update or an
// input handler does when it reaches the platform side.
class VKUtilsBridgeInsideTick : public VKUtilsBridge
{
protected:
    ~VKUtilsBridgeInsideTick() override
    {
        // The scheduled function uses this object, so it has to be taken off the scheduler before
        // the object goes away.
        engine::Director::getInstance()->getScheduler()->unscheduleUpdate(&m_updateTarget);
    }

    // On each of the next ticks, the answer "tick<n>" (n from 1) before the timers run, until lastTick.
    void answerInsideTicks(int lastTick)
    {
        engine::Director::getInstance()->getScheduler()->scheduleUpdate(
            [this, lastTick](float) {
                // The counter goes on after lastTick, but nothing more is sent. The result carries
                // the tick number, which shows the order of the answers.
                if (++m_tick <= lastTick)
                    m_side.sendNativeCallback(m_tick, ("tick" + std::to_string(m_tick)).c_str(), 3);
            },
            &m_updateTarget, 0, false);
    }

    // Its address alone serves as the key for scheduling and unscheduling; the value is not used.
    int m_updateTarget = 0;
    int m_tick = 0;
};

TEST_F(VKUtilsBridgeInsideTick, SecondAnswerBeforeTheTimersRunDoesNotDelayTheFirst)
{
    Answers answers;
    VKUtils::callaction_void_callback(3, 0, "", recordInto(answers, "cb"));
    // Queued between two frames, so it is due in the coming one. The answer that arrives inside
    // that tick, before the timers, must not restart the wait: both come out together, the older
    // first.
    m_side.sendNativeCallback(0, "between", 3);
    answerInsideTicks(1);
    m_engine.step();
    EXPECT_EQ(answers, (Answers{"cb:0:between", "cb:1:tick1"}));
}

TEST_F(VKUtilsBridgeInsideTick, AnswersArrivingEveryTickAreStillDelivered)
{
    Answers answers;
    VKUtils::callaction_void_callback(3, 0, "", recordInto(answers, "cb"));
    answerInsideTicks(4);
    m_engine.step();
    EXPECT_TRUE(answers.empty()) << "the first answer waits for the next frame";
    // Each of these ticks brings another answer. If every arrival began the wait afresh, nothing
    // would be delivered while they keep coming; instead all four have arrived by the fourth step.
    m_engine.step(3);
    EXPECT_EQ(answers, (Answers{"cb:1:tick1", "cb:2:tick2", "cb:3:tick3", "cb:4:tick4"}));
}

TEST_F(VKUtilsBridge, AnswerSentWhileTheCallbackRunsArrivesOnTheNextFrame)
{
    Answers answers;
    VKUtils::callaction_void_callback(3, 0, "", [this, &answers](int result, const std::string& message) {
        answers.push_back(message);
        // Only the first answer sends a follow-up. The follow-up has result 2, so the exchange
        // ends there.
        if (result == 1)
            m_side.sendNativeCallback(2, "follow-up", 3);
    });
    m_side.sendNativeCallback(1, "first", 3);
    m_engine.step();
    EXPECT_EQ(answers, (Answers{"first"}));
    // An answer sent during delivery is not added to the batch being handed out but waits for the
    // next frame.
    m_engine.step();
    EXPECT_EQ(answers, (Answers{"first", "follow-up"}));
}

TEST_F(VKUtilsBridge, WithoutAPlatformSideCallsDoNothingAndQueriesAnswerEmpty)
{
    engine::PlatformSide::setCurrent(nullptr);
    Answers answers;
    VKUtils::callaction_void(43, "event");
    EXPECT_EQ(VKUtils::callaction_retstr(78, ""), "");
    // The request reaches nobody, but its callback and type are still remembered.
    VKUtils::callaction_void_callback(3, 0, "?", recordInto(answers, "kept"));
    EXPECT_EQ(VKUtils::getLastActionCallbackType(), 3);
    // With no platform side to send it, the answer goes straight to the receiver, and the
    // remembered callback gets it as usual.
    engine::PlatformSide::deliverNativeCallback(1, "late", 3);
    m_engine.step();
    EXPECT_EQ(answers, (Answers{"kept:1:late"}));
}

TEST_F(VKUtilsBridge, CallFormsReachThePlatformSide)
{
    m_side.setAnswer(18, "9.9");
    VKUtils::callaction_void(14, "");
    // A request without a callback is allowed and still reaches the platform side as the callback
    // form, with its tag.
    VKUtils::callaction_void_callback(3, 5, "t|q", nullptr);
    EXPECT_EQ(VKUtils::callaction_retstr(18, ""), "9.9");
    ASSERT_EQ(m_side.actions().size(), 3u);
    EXPECT_EQ(m_side.actions()[0].form, engine::DesktopPlatformSide::Form::Void);
    EXPECT_EQ(m_side.actions()[1].form, engine::DesktopPlatformSide::Form::Callback);
    EXPECT_EQ(m_side.actions()[1].tag, 5);
    EXPECT_EQ(m_side.actions()[2].form, engine::DesktopPlatformSide::Form::String);
    EXPECT_EQ(m_side.actionTexts(), (std::vector<std::string>{"14:", "3:t|q", "18:"}));
}

// For action 56 the message is cut at its first comma into event name and value, so "evt,b,c"
// posts "evt" with "b,c". Without a comma or a name nothing is posted. Result 15 is looked at
// before the action number, which is why "evt,b" posts nothing there.
TEST_F(VKUtilsBridge, NamedEventsAndMemoryWarningsActAtOnceAndNeverReachTheCallback)
{
    listen("evt");
    expectEvents(
        {
            {"name and value", 0, "evt,b", 56, {"evt=b"}},
            {"value keeps later commas", 0, "evt,b,c", 56, {"evt=b,c"}},
            {"empty value", 0, "evt,", 56, {"evt="}},
            {"no name", 0, ",b", 56, {}},
            {"no comma", 0, "evt", 56, {}},
            {"empty", 0, "", 56, {}},
            {"null", 0, nullptr, 56, {}},
            {"memory warning wins over the action", 15, "evt,b", 56, {}},
            {"memory warning with another action", 15, "x", 3, {}},
        },
        0, 10);
}

TEST_F(VKUtilsBridge, HandledActionsPostTheirNotificationATenthOfASecondLater)
{
    for (const char* name : {"qjMoreGameEvent", "qjOfferwallNotifi", "qjInterstitialFailNotif", "qjAdsClick",
             "qjFeedListShowNotif", "qjFeedListHideNotif", "qjAndroidPermissionNotif"})
        listen(name);
    // The requested codes are remembered until the answer: "Y" posts them as "4,9", anything
    // refused with "N" posts an empty text.
    VKUtils::requestAndroidPermission({4, 9});
    // After five frames nothing may have been posted yet, after seven it must have been, so the
    // two counts enclose the delay. The offerwall row expects the result, 42, as its value; its
    // message is not used.
    expectEvents(
        {
            {"more games show", 0, "", 68, {"qjMoreGameEvent=show"}},
            {"more games close", 0, "", 69, {"qjMoreGameEvent=close"}},
            {"more games selected", 0, "", 70, {"qjMoreGameEvent=selected"}},
            {"offerwall result", 42, "ignored", 91, {"qjOfferwallNotifi=42"}},
            {"interstitial failed", 0, "f", 121, {"qjInterstitialFailNotif=f"}},
            {"ad clicked", 0, "c", 122, {"qjAdsClick=c"}},
            {"feed list shown", 0, "s", 141, {"qjFeedListShowNotif=s"}},
            {"feed list hidden", 0, "h", 142, {"qjFeedListHideNotif=h"}},
            {"permission granted", 0, "Y", 6002, {"qjAndroidPermissionNotif=4,9"}},
            {"permission refused", 0, "N", 6002, {"qjAndroidPermissionNotif="}},
        },
        5, 2);
}

TEST_F(VKUtilsBridge, MemoryWarningFreesOnlyUnusedTextures)
{
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    cache->removeAllTextures();
    ASSERT_NE(cache->addImage("base/none.png"), nullptr);
    engine::Texture2D* kept = cache->addImage("particles/dot.png");
    ASSERT_NE(kept, nullptr);
    // The extra reference marks this texture as in use. The other one is held by the cache alone
    // and is the one that must go.
    kept->retain();
    m_engine.step();
    // The memory warning is recognised by its result, 15, and frees the texture during the call,
    // with no frame stepped.
    m_side.sendNativeCallback(15, "", 0);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_NE(cache->getTextureForKey(cache->getKeyForTexture(kept)), nullptr);
    // This gives back the reference taken above, so that emptying the cache leaves nothing behind
    // for other tests.
    kept->release();
    cache->removeAllTextures();
}

TEST_F(VKUtilsBridge, SoundAndQuitActionsActAtOnce)
{
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    m_side.sendNativeCallback(0, "", 94);
    EXPECT_EQ(audio.getMasterVolume(), 0.0f);
    m_side.sendNativeCallback(0, "", 76);
    EXPECT_EQ(audio.getMasterVolume(), 1.0f);
    // The sound is silenced again so that action 95 has something to restore, as 76 had before it.
    m_side.sendNativeCallback(0, "", 94);
    m_side.sendNativeCallback(0, "", 95);
    EXPECT_EQ(audio.getMasterVolume(), 1.0f);

    EXPECT_FALSE(engine::Director::getInstance()->hasEnded());
    m_side.sendNativeCallback(0, "", 16);
    EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
}

TEST_F(VKUtilsBridge, InterstitialSilencesAndStopsTheEngineUntilItCloses)
{
    VKUtils::addEffect(VELLI_TEST_DATA "/platform/audio/data/tone500ms.wav");
    const int music = VKUtils::playBackgroundMusic("sounds/common/button1.wav", 0.5f);
    // Looped, so that the effect is still there to be heard once the interstitial has closed.
    const int effect = VKUtils::playEffect("tone500ms", true);
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    for (const char* name : {"_qjGetFreeStartedVKBase", "qjInterstitialStartedNotif", "qjInterstitialClosedNotif"})
        listen(name);
    engine::Director* director = engine::Director::getInstance();

    m_side.sendNativeCallback(0, "shown", 119);
    EXPECT_EQ(audio.getHeardVolume(music), 0.0f);
    EXPECT_EQ(audio.getHeardVolume(effect), 0.0f);
    EXPECT_FALSE(director->isAnimating());
    // The notifications of the start are already waiting, but their delay runs on engine ticks, so
    // they cannot fire until the engine runs again.
    m_engine.step(20);
    EXPECT_TRUE(m_events.empty()) << "no ticks while the engine is stopped";

    m_side.sendAdClosed("closed");
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FLOAT_EQ(audio.getHeardVolume(music), 0.5f);
    EXPECT_FLOAT_EQ(audio.getHeardVolume(effect), 1.0f);
    // Eight frames cover the delay of the closing notification as well. The two start events come
    // first, though none of the three could fire before the close.
    m_engine.step(8);
    EXPECT_EQ(m_events, (std::vector<std::string>{"_qjGetFreeStartedVKBase", "qjInterstitialStartedNotif=shown",
                            "qjInterstitialClosedNotif=closed"}));
}

TEST_F(VKUtilsBridge, FirstRunAfterInstallHoldsForTheFirstLaunchOnly)
{
    // The fixture's start was the first launch on a fresh store.
    EXPECT_TRUE(VKUtils::isFirstRunAfterInstall());
    // This flag is false even on the first launch, so it cannot stand in for
    // isFirstRunAfterInstall.
    EXPECT_FALSE(VKUtils::isInstallRun());
    VKUtils::start();
    EXPECT_TRUE(VKUtils::isFirstRunAfterInstall()) << "a second start in one run changes nothing";

    for (int launch = 2; launch <= 3; ++launch)
    {
        SCOPED_TRACE(launch);
        // Stands for a new launch: what VKUtils held in memory is forgotten, while the store keeps
        // what the earlier start wrote. That is how launches 2 and 3 know they are not the first.
        VKUtils::resetForTests();
        VKUtils::start();
        EXPECT_FALSE(VKUtils::isFirstRunAfterInstall());
        EXPECT_FALSE(VKUtils::isInstallRun());
    }
}

TEST_F(VKUtilsBridge, DelayedFunctionsKeepTheirOwnTimers)
{
    std::vector<std::string> ran;
    // "b" and "c" have the same delay, so a shared timer would let the later one replace the
    // earlier. "a" is scheduled between them through VKUtilsTimer and must disturb neither.
    VKUtils::delayExecute(0.2f, [&ran](float) { ran.push_back("b"); });
    VKUtilsTimer::delayExecute(0.1f, [&ran](float) { ran.push_back("a"); });
    VKUtils::delayExecute(0.2f, [&ran](float) { ran.push_back("c"); });
    // 0.15 s lies between the two delays, so only "a" may have run. The next step brings the total
    // to 0.25 s, past 0.2, where equal delays run in the order they were scheduled.
    m_engine.stepSeconds(0.15f);
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
    m_engine.stepSeconds(0.1f);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
}
