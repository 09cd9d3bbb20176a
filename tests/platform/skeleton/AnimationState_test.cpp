/*
 * Plays small animations through an AnimationState and checks two results together: the pose left
 * on the skeleton and the order of the callbacks. Player owns a skeleton and a state and turns
 * listener calls into text, so a whole run is compared with one string. A test sets or queues
 * entries, advances time with update, then reads bones, entries or the log. Tables of cases build
 * a new Player for each row, so neither pose nor log carries over. The last tests push the loop
 * count to the limits of int, where it has to stop growing.
 */
#include "platform/skeleton/AnimationState.h"

#include "platform/skeleton/Skeleton.h"
#include "platform/testing/TestFiles.h"
#include "tests/platform/skeleton/SkeletonTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <thread>

using namespace engine;
using skeleton_test::FakeTextureLoader;

namespace
{

// A skeleton and its state with every callback written to one log line: "start:0|event:0:step|...".
class Player
{
public:
    // The listeners capture this, so a Player has to stay where it was built; a copy or move would
    // leave them writing to the old object. Each listener logs before it runs the test's own
    // callback, so whatever that callback triggers lands after the text of its cause.
    explicit Player(const SkeletonData& data) : skeleton(data), state(skeleton)
    {
        state.setStartListener([this](int track) { add("start:" + std::to_string(track)); });
        state.setEndListener([this](int track) { add("end:" + std::to_string(track)); });
        state.setCompleteListener([this](int track, int loops) {
            add("complete:" + std::to_string(track) + ":" + std::to_string(loops));
            if (onComplete)
                onComplete(track, loops);
        });
        state.setEventListener([this](int track, const Event& event) {
            add("event:" + std::to_string(track) + ":" + event.data->name);
            if (onEvent)
                onEvent(track, event);
        });
    }

    // The separator is written only between entries, so an empty log stays an empty string and the
    // expected texts need no leading bar.
    void add(const std::string& text) { log += (log.empty() ? "" : "|") + text; }
    const Bone& body() { return *skeleton.findBone("body"); }

    // Declared before the state because members are built in declaration order and the state is
    // constructed from this skeleton. Destruction runs the other way, so the state goes first.
    Skeleton skeleton;
    AnimationState state;
    std::string log;
    // Optional in both cases: calling an empty std::function throws, hence the checks in the
    // listeners.
    std::function<void(int, int)> onComplete;
    std::function<void(int, const Event&)> onEvent;
};

class AnimationStateTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests may dereference the
    // data without checking it again.
    void SetUp() override { ASSERT_TRUE(m_loaded.data) << m_loaded.error; }

    FakeTextureLoader m_textures;
    // Loaded anew for each test, since gtest builds a fresh fixture object every time.
    skeleton_test::LoadedSkeleton m_loaded = skeleton_test::loadFixture();
};

} // namespace

// walk: body rotation 0 -> 90 over 1 s, event "step" at 0.5. idle: body x 0 -> 10 over 1 s.
// jump: body y +0 -> +50 over 0.5 s (x keyed 0), event "throw" at 0.25. The body's setup y is 10.
TEST_F(AnimationStateTest, TrackRules)
{
    // One row: run drives the player, then the body's rotation, x and y and the full log are
    // compared. Rotation is in degrees, and y includes the setup value of 10.
    struct Case
    {
        const char* label;
        std::function<void(Player&)> run;
        float rotation, x, y;
        const char* log;
    };
    const Case cases[] = {
        {"replace ends the old entry and starts the new one at once, the pose of unkeyed bones is held",
         [](Player& p) {
             // Walk reaches 0.5 s, which is 45 degrees. Idle has no rotation keys, so those 45
             // degrees stay while idle moves x to 5.
             p.state.setAnimation(0, "walk", true);
             p.state.update(0.5f);
             p.state.setAnimation(0, "idle", true);
             p.state.update(0.5f);
         },
         45, 5, 10, "start:0|event:0:step|end:0|start:0"},
        {"mix cross-fades linearly from the replaced entry",
         [](Player& p) {
             // The replaced walk keeps advancing during the fade: at 0.75 s it gives 67.5 degrees.
             // Idle at 0.25 s has x 2.5, and 0.25 of the 0.5 s mix has passed, so half of it
             // shows: 1.25. End is logged at the replacement, not when the fade is over.
             p.state.setMix("walk", "idle", 0.5f);
             p.state.setAnimation(0, "walk", true);
             p.state.update(0.5f);
             p.state.setAnimation(0, "idle", true);
             p.state.update(0.25f);
         },
         67.5f, 1.25f, 10, "start:0|event:0:step|end:0|start:0"},
        {"mix finished: the new entry alone",
         [](Player& p) {
             // The second quarter second completes the mix, so walk is not applied at 1.0 s and
             // the rotation keeps its last mixed value of 67.5. Idle at 0.5 s now counts in full,
             // x 5.
             p.state.setMix("walk", "idle", 0.5f);
             p.state.setAnimation(0, "walk", true);
             p.state.update(0.5f);
             p.state.setAnimation(0, "idle", true);
             p.state.update(0.25f);
             p.state.update(0.25f);
         },
         67.5f, 5, 10, "start:0|event:0:step|end:0|start:0"},
        {"add with delay 0 after a loop starts after its first loop",
         [](Player& p) {
             // With no mix set, delay 0 becomes walk's length of 1 s. After 1.2 s idle has the 0.2
             // s left over, x 2. Walk was last applied at 0.6 s, so the rotation stays at 54.
             p.state.setAnimation(0, "walk", true);
             p.state.addAnimation(0, "idle", false, 0.0f);
             p.state.update(0.6f);
             p.state.update(0.6f);
         },
         54, 2, 10, "start:0|event:0:step|complete:0:1|end:0|start:0"},
        {"end of a non-looping entry: last frame, complete once, cleared on the next update, pose held",
         [](Player& p) {
             // Time is held at the last key, so 0.6 s of a 0.5 s jump gives y 10 + 50. The second
             // update logs the end, and the third shows that nothing more fires.
             p.state.setAnimation(0, "jump", false);
             p.state.update(0.6f);
             p.state.update(0.1f);
             p.state.update(0.1f);
         },
         0, 0, 60, "start:0|event:0:throw|complete:0:1|end:0"},
        {"a finished high track stops overriding the looping lower track",
         [](Player& p) {
             // At 0.5 s jump is complete but still in place. The next update ends it, and idle
             // alone poses the body at 0.75 s.
             p.state.setAnimation(0, "idle", true);
             p.state.setAnimation(1, "jump", false);
             p.state.update(0.5f);
             p.state.update(0.25f);
         },
         // idle's translate keys y too (0), so the body comes back down.
         0, 7.5f, 10, "start:0|start:1|event:1:throw|complete:1:1|end:1"},
        {"clearing tracks holds the pose",
         [](Player& p) {
             p.state.setAnimation(0, "walk", true);
             p.state.update(0.25f);
             p.state.clearTracks();
             p.state.update(0.5f);
         },
         22.5f, 0, 10, "start:0|end:0"},
        {"update 0 applies the current pose at once",
         [](Player& p) {
             // The seek lands exactly on the step event at 0.5, yet the log holds only the start:
             // neither a seek nor an update of 0 fires the key.
             p.state.setAnimation(0, "walk", true)->setTime(0.5f);
             p.state.update(0.0f);
         },
         45, 0, 10, "start:0"},
        {"time scale 0 stops",
         [](Player& p) {
             // The first update ends exactly on the event's time and fires it. The stopped update
             // stays on the same time and does not fire it again.
             p.state.setAnimation(0, "walk", true);
             p.state.update(0.5f);
             p.state.setTimeScale(0.0f);
             p.state.update(0.5f);
         },
         45, 0, 10, "start:0|event:0:step"},
        {"time scale -1 runs backwards without events",
         [](Player& p) {
             // From 0.75 s back to 0.25 s the entry crosses the event at 0.5 a second time, and
             // the log still shows it once.
             p.state.setAnimation(0, "walk", true);
             p.state.update(0.75f);
             p.state.setTimeScale(-1.0f);
             p.state.update(0.5f);
         },
         22.5f, 0, 10, "start:0|event:0:step"},
        {"entry time scale multiplies the state's",
         [](Player& p) {
             // 0.25 s times 2 for the state times 0.5 for the entry advances walk by 0.25 s, which
             // is 22.5 degrees.
             p.state.setAnimation(0, "walk", true)->setTimeScale(0.5f);
             p.state.setTimeScale(2.0f);
             p.state.update(0.25f);
         },
         22.5f, 0, 10, "start:0"},
        {"one huge step lands on the right pose and completes once",
         [](Player& p) {
             // The step covers 9999 whole loops, but the log gets two step events and one complete
             // carrying the count, not one of each per loop. The remaining 0.990234 s times 90
             // gives 89.121 degrees.
             p.state.setAnimation(0, "walk", true);
             p.state.update(1.0f * 10000.0f - 0.01f);
         },
         // The float step is 9999.990234 s.
         89.121f, 0, 10, "start:0|event:0:step|event:0:step|complete:0:9999"},
        {"after a huge step, backwards from just before the end",
         [](Player& p) {
             // 0.990234 - 0.49 leaves 0.500234 s, or 45.021 degrees. Floats near 10000 are about
             // 0.001 apart, so a float total would round to 9999.5 s and give 45.0, outside the
             // tolerance of 1e-2.
             p.state.setAnimation(0, "walk", true);
             p.state.update(1.0f * 10000.0f - 0.01f);
             p.state.setTimeScale(-1.0f);
             p.state.update(0.49f);
         },
         45.021f, 0, 10, "start:0|event:0:step|event:0:step|complete:0:9999"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Player player(*m_loaded.data);
        c.run(player);
        EXPECT_NEAR(player.body().getRotation(), c.rotation, 1e-2);
        EXPECT_NEAR(player.body().getX(), c.x, 1e-3);
        EXPECT_NEAR(player.body().getY(), c.y, 1e-3);
        EXPECT_EQ(player.log, c.log);
    }
}

// A delay of zero or less counts back from the end of the entry before it, less the mix between
// the two; a positive delay is taken as given. The mix is set before the add because the returned
// entry already has it subtracted.
TEST_F(AnimationStateTest, QueuedDelaySubtractsTheMix)
{
    Player player(*m_loaded.data);
    player.state.setMix("walk", "idle", 0.25f);
    player.state.setAnimation(0, "walk", true);
    TrackEntry* idle = player.state.addAnimation(0, "idle", true, 0.0f);
    ASSERT_TRUE(idle);
    // Walk's length 1 - mix 0.25 + delay 0 = 0.75.
    EXPECT_FLOAT_EQ(idle->getDelay(), 0.75f);
    TrackEntry* jump = player.state.addAnimation(0, "jump", false, -0.5f);
    // Idle lasts 1 s and has no mix to jump, so 1 - 0.5 leaves 0.5.
    EXPECT_FLOAT_EQ(jump->getDelay(), 0.5f);
    EXPECT_FLOAT_EQ(player.state.addAnimation(0, "walk", true, 2.0f)->getDelay(), 2.0f);
    // 0.8 s passes idle's start at 0.75, and the 0.05 s beyond it is carried into idle. Jump needs
    // 0.5 s of idle and stays queued.
    player.state.update(0.8f);
    EXPECT_EQ(player.state.getCurrent(0), idle);
    EXPECT_NEAR(idle->getTime(), 0.05f, 1e-5);
    EXPECT_FLOAT_EQ(idle->getMixDuration(), 0.25f);
}

TEST_F(AnimationStateTest, AddOnEmptyTrackStartsAtOnceAndTracksGrow)
{
    Player player(*m_loaded.data);
    EXPECT_EQ(player.state.getTrackCount(), 0);
    // With nothing playing on the track there is nothing to wait for: the delay of 3 s is ignored
    // and start is logged before any update.
    TrackEntry* entry = player.state.addAnimation(99, "walk", false, 3.0f);
    ASSERT_TRUE(entry);
    EXPECT_EQ(player.log, "start:99");
    EXPECT_EQ(player.state.getTrackCount(), 100);
    EXPECT_EQ(player.state.getCurrent(99), entry);
    // Tracks below the new one exist but are empty. They read as null, just like indices past the
    // end or below zero.
    EXPECT_EQ(player.state.getCurrent(5), nullptr);
    EXPECT_EQ(player.state.getCurrent(100), nullptr);
    EXPECT_EQ(player.state.getCurrent(-1), nullptr);
    EXPECT_EQ(entry->getTrackIndex(), 99);
    EXPECT_FALSE(entry->isLoop());
    EXPECT_FLOAT_EQ(entry->getDuration(), 1.0f);

    // Each refused call logs one line and returns null or false. None of them may change the
    // number of tracks, which is checked last.
    test::LogCapture log;
    EXPECT_EQ(player.state.setAnimation(0, "nope", true), nullptr);
    EXPECT_EQ(player.state.setAnimation(-1, "walk", true), nullptr);
    EXPECT_EQ(player.state.addAnimation(0, "nope", true, 0.0f), nullptr);
    EXPECT_FALSE(player.state.setMix("walk", "nope", 1.0f));
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(player.state.getTrackCount(), 100);
}

// The listener replaces the entry that is just completing. The new one must survive the clean-up
// meant for the finished one.
TEST_F(AnimationStateTest, CompleteListenerReplaysOnItsOwnTrack)
{
    Player player(*m_loaded.data);
    // Limits the replay to one; without it every completion would start another jump and the track
    // would never empty.
    int replays = 0;
    player.onComplete = [&player, &replays](int track, int) {
        if (replays++ < 1)
            player.state.setAnimation(track, "jump", false);
    };
    TrackEntry* first = player.state.setAnimation(4, "jump", false);
    player.state.update(0.6f);
    TrackEntry* second = player.state.getCurrent(4);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The 0.1 s by which the update overran the first jump is not passed on to the replay.
    EXPECT_FLOAT_EQ(second->getTime(), 0.0f);
    EXPECT_EQ(player.log, "start:4|event:4:throw|complete:4:1|end:4|start:4");
    // The replayed entry is not cleared as the finished one would have been.
    player.state.update(0.3f);
    EXPECT_EQ(player.state.getCurrent(4), second);
    // This brings the replay to 0.6 s, past its 0.5 s, so it completes; the following update
    // clears it.
    player.state.update(0.3f);
    player.state.update(0.1f);
    EXPECT_EQ(player.state.getCurrent(4), nullptr);
    EXPECT_EQ(player.log, "start:4|event:4:throw|complete:4:1|end:4|start:4|event:4:throw|complete:4:1|end:4");
}

TEST_F(AnimationStateTest, EventsFireWithValuesBeforeComplete)
{
    Player player(*m_loaded.data);
    std::vector<Event> events;
    // Copies the event, so its values can be checked after the updates have returned.
    player.onEvent = [&events](int, const Event& event) { events.push_back(event); };
    player.state.setAnimation(1, "aniThrow", false);
    player.state.update(0.3f);
    player.state.update(0.3f);
    EXPECT_EQ(player.log, "start:1|event:1:throw|event:1:step|complete:1:1");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].intValue, 7);
    EXPECT_FLOAT_EQ(events[0].floatValue, 1.5f);
    EXPECT_EQ(events[0].stringValue, "ball");
    // This is the key's own time, not the 0.3 s the entry had reached when the event fired.
    EXPECT_FLOAT_EQ(events[0].time, 0.2f);
}

TEST_F(AnimationStateTest, LoopingEventsWrapAndCompleteEachLoop)
{
    Player player(*m_loaded.data);
    player.state.setAnimation(0, "walk", true);
    // 140 frames are about 2.33 s: the event fires at 0.5 and 1.5, loops complete at 1 and 2, and
    // the next event at 2.5 is not reached. The small steps also show that no key is fired twice
    // or lost at a frame border.
    for (int frame = 0; frame < 140; ++frame)
        player.state.update(1.0f / 60.0f);
    EXPECT_EQ(player.log, "start:0|event:0:step|complete:0:1|event:0:step|complete:0:2");
    EXPECT_EQ(player.state.getCurrent(0)->getLoopCount(), 2);
}

// An event callback changes tracks while update is still working on them. In each row jump fires
// its event at 0.25 inside a single 0.6 s step that also passes its end, so the log shows whether
// the rest of that step still counts.
TEST_F(AnimationStateTest, CallbacksMayClearAndReplaceAnyTrack)
{
    struct Case
    {
        const char* label;
        std::function<void(Player&)> onEvent;
        const char* log;
    };
    // Clearing or replacing the own track, or seeking back to 0.1, drops the complete that was
    // due. Clearing only the other track leaves it in place. The seek also does not fire the event
    // again within the same update.
    const Case cases[] = {
        {"clear all from an event: no complete for the cleared entry",
         [](Player& p) { p.state.clearTracks(); }, "start:0|start:1|event:0:throw|end:0|end:1"},
        {"replace the own track from an event",
         [](Player& p) { p.state.setAnimation(0, "idle", true); },
         "start:0|start:1|event:0:throw|end:0|start:0"},
        {"clear another track from an event", [](Player& p) { p.state.clearTrack(1); },
         "start:0|start:1|event:0:throw|end:1|complete:0:1"},
        {"seek from an event", [](Player& p) { p.state.getCurrent(0)->setTime(0.1f); },
         "start:0|start:1|event:0:throw"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Player player(*m_loaded.data);
        player.onEvent = [&player, &c](int, const Event&) { c.onEvent(player); };
        player.state.setAnimation(0, "jump", false);
        player.state.setAnimation(1, "idle", true);
        player.state.update(0.6f);
        EXPECT_EQ(player.log, c.log);
    }
}

TEST_F(AnimationStateTest, HookRunsAfterListenersWithTypeAndLoopCount)
{
    Player player(*m_loaded.data);
    // The event pointer is null except for the Event type, and the loop count is 0 except for
    // Complete, so both are written out for every call.
    player.state.setHook([&player](int track, AnimationState::EventType type, const Event* event, int loops) {
        // Indexed by the enum's value, so the names have to keep the order of EventType.
        const char* names[] = {"Start", "End", "Complete", "Event"};
        player.add(std::string("hook ") + names[static_cast<int>(type)] + ":" + std::to_string(track) + ":" +
                   (event ? event->data->name : "-") + ":" + std::to_string(loops));
    });
    player.state.setAnimation(2, "jump", false);
    // Reaching the length exactly is enough to complete. The entry would be cleared by the next
    // update, so no end appears here.
    player.state.update(0.5f);
    EXPECT_EQ(player.log, "start:2|hook Start:2:-:0|event:2:throw|hook Event:2:throw:0|complete:2:1|"
                          "hook Complete:2:-:1");
}

TEST_F(AnimationStateTest, PoseOfEveryTimelineKind)
{
    Player player(*m_loaded.data);
    ASSERT_TRUE(player.skeleton.setSkin("front"));
    player.state.setAnimation(0, "blink", false);
    player.state.update(0.1f);
    // The slot reference is kept across updates, while the attachment is asked for again after
    // each one because the animation swaps it.
    const Slot& eye = *player.skeleton.findSlot("eye");
    EXPECT_EQ(eye.getAttachment()->getName(), "eye_closed");
    EXPECT_EQ(player.skeleton.findSlot("hat")->getAttachment(), nullptr);
    // Stepped: holds the first key until the next.
    EXPECT_FLOAT_EQ(player.skeleton.findBone("arm")->getRotation(), 90.0f);
    const Color4F& colour = player.skeleton.findSlot("body")->getColor();
    EXPECT_NEAR(colour.g, 0.75f, 1e-4);
    // A quarter of the way from alpha 1 to 128/255: 1 - 0.25 * 0.498 = 0.8755.
    EXPECT_NEAR(colour.a, 1.0f - 0.25f * (1.0f - 128.0f / 255.0f), 1e-4);
    // Bezier (0.5, 0, 0.5, 1) is symmetric: half way in time is half way in value.
    player.state.update(0.1f);
    EXPECT_NEAR(player.skeleton.findBone("tail")->getScaleX(), 1.5f, 1e-3);
    EXPECT_NEAR(player.skeleton.findBone("tail")->getScaleY(), 2.0f, 1e-3);
    EXPECT_EQ(eye.getAttachment()->getName(), "eye_open");
    player.state.update(0.3f);
    EXPECT_FLOAT_EQ(player.skeleton.findBone("arm")->getRotation(), 130.0f);
    EXPECT_NEAR(player.skeleton.findBone("tail")->getWorldScaleY(), 3.0f, 1e-4);
}

TEST_F(AnimationStateTest, SharedDataPlaysOnSeveralThreads)
{
    // One read-only data, one skeleton and state per thread.
    const SkeletonData& data = *m_loaded.data;
    // One element per thread, so the writes need no lock; the values are read only after both
    // joins.
    float rotations[2] = {0, 0};
    std::thread workers[2];
    for (int i = 0; i < 2; ++i)
    {
        // The index is captured by value because the loop changes it while the thread may still be
        // starting.
        workers[i] = std::thread([&data, &rotations, i]() {
            Player player(data);
            player.state.setAnimation(0, "walk", true);
            player.state.setAnimation(1, "blink", true);
            // 30 frames of 1/60 s make 0.5 s, or 45 degrees of walk.
            for (int frame = 0; frame < 30; ++frame)
                player.state.update(1.0f / 60.0f);
            rotations[i] = player.body().getRotation();
        });
    }
    // Destroying a thread that is still joinable terminates the program, and the results are
    // complete only after the join.
    for (auto& worker : workers)
        worker.join();
    EXPECT_NEAR(rotations[0], 45.0f, 1e-3);
    EXPECT_FLOAT_EQ(rotations[0], rotations[1]);
}

TEST_F(AnimationStateTest, SeekMovesThePoseWithoutFiringSkippedKeys)
{
    Player player(*m_loaded.data);
    TrackEntry* jump = player.state.setAnimation(0, "jump", false);
    // Jumps over the throw event at 0.25, which must then not fire in the next update either.
    jump->setTime(0.3f);
    player.state.update(0.1f);
    // 0.3 + 0.1 = 0.4 s of 0.5 s is four fifths of the 50 units: 40 above the setup y.
    EXPECT_NEAR(player.body().getY(), 10.0f + 40.0f, 1e-3);
    EXPECT_FALSE(jump->isComplete());
    jump->setTime(0.5f);
    player.state.update(0.0f);
    // The entry counts as complete as soon as it stands on its end, but the callback waits for an
    // update that advances time.
    EXPECT_TRUE(jump->isComplete());
    EXPECT_EQ(player.log, "start:0");
    player.state.update(0.1f);
    EXPECT_EQ(player.log, "start:0|complete:0:1");
}

// Both animations hold one constant angle, so half way through the 1 s mix the rotation depends on
// the blend alone. From 0 to 181 the shorter turn is -179, half of which is -89.5.
TEST_F(AnimationStateTest, CrossFadeTurnsTheShortWay)
{
    auto atlas = Atlas::createFromText("p.png\nsize: 8,8\n", "");
    AttachmentLoader loader(*atlas);
    struct Case
    {
        const char* label;
        float from, to;
        float halfWay;
    };
    const Case cases[] = {
        {"179 apart goes forwards", 0, 179, 89.5f},
        {"181 apart goes back", 0, 181, -89.5f},
        {"-179 apart goes back", 0, -179, -89.5f},
        {"-181 apart goes forwards", 0, -181, 89.5f},
        {"across 180", 170, -170, 180},
        {"across 0", 10, 350, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Two equal keys one second apart give the animation a length without any movement of its
        // own.
        auto hold = [](float angle) {
            const std::string key = "\"angle\": " + std::to_string(angle);
            return "{\"bones\": {\"b\": {\"rotate\": [{\"time\": 0, " + key + "}, {\"time\": 1, " + key + "}]}}}";
        };
        const std::string json = R"({"bones": [{"name": "b"}], "animations": {"from": )" + hold(c.from) +
                                 ", \"to\": " + hold(c.to) + "}}";
        SkeletonJson reader(loader);
        auto data = reader.readSkeletonData(json.data(), json.size());
        ASSERT_TRUE(data) << reader.getError();
        Skeleton skeleton(*data);
        AnimationState state(skeleton);
        ASSERT_TRUE(state.setMix("from", "to", 1.0f));
        state.setAnimation(0, "from", true);
        state.update(0.0f);
        state.setAnimation(0, "to", true);
        state.update(0.5f);
        // Compared as a difference of angles, so 180 and -180, or 0 and 360, count as equal.
        EXPECT_NEAR(skeleton_test::angleFrom(skeleton.findBone("b")->getRotation(), c.halfWay), 0.0f, 1e-3);
    }
}

// "tiny" loops every 1e-12 s: one frame holds about 1.7e10 loops.
TEST_F(AnimationStateTest, TinyDurationLoopCountHoldsAtIntMax)
{
    auto loaded = skeleton_test::loadSkeleton(skeleton_test::dataPath("skeleton_tiny_duration.json"),
                                              skeleton_test::dataPath("fixture.atlas"));
    ASSERT_TRUE(loaded.data) << loaded.error;
    engine::test::LogCapture log;
    Player player(*loaded.data);
    TrackEntry* tiny = player.state.setAnimation(0, "tiny", true);
    ASSERT_TRUE(tiny);
    // 1/60 s divided by 1e-12 s is far above INT_MAX, so the count has to be held before it
    // becomes an int: such a conversion out of range is undefined in C++.
    player.state.update(1.0f / 60.0f);
    EXPECT_EQ(tiny->getLoopCount(), INT_MAX);
    EXPECT_EQ(player.log, "start:0|complete:0:" + std::to_string(INT_MAX));
    player.state.update(1.0f / 60.0f);
    EXPECT_EQ(tiny->getLoopCount(), INT_MAX);
    // Two updates ran at the limit, but the message is logged only once.
    EXPECT_EQ(log.count("loop count of tiny held at 2147483647"), 1u);
}

// walk lasts 1 s, so the loop count is the whole seconds played; floats near 2^31 step by 128 or 256.
TEST_F(AnimationStateTest, LoopCountAtTheEdgeOfInt)
{
    struct Case
    {
        const char* label;
        float step;
        int loops;
        size_t logLines;
    };
    // 2147483520 is 2^31 - 128, the largest float below 2^31, and still fits an int. INT_MAX
    // itself has no float value; the next float up is 2^31, one more than an int can hold.
    const Case cases[] = {
        {"below INT_MAX counts exactly", 2147483520.0f, 2147483520, 0},
        {"past INT_MAX holds there", 2147483648.0f, INT_MAX, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::test::LogCapture log;
        Player player(*m_loaded.data);
        TrackEntry* walk = player.state.setAnimation(0, "walk", true);
        player.state.update(c.step);
        EXPECT_EQ(walk->getLoopCount(), c.loops);
        EXPECT_EQ(log.count("loop count of walk held"), c.logLines);
    }
}
