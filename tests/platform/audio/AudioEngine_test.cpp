/*
 * Drives the audio engine with fixed ticks of 1/60 s and checks ids, volumes, playback positions,
 * states and finish callbacks. On the null device the time passed to update is what moves a sound
 * on, so positions and end ticks can be stated exactly without hearing anything. The fixture gives
 * each of its tests a new engine, collects log lines through the global sink and records callbacks
 * as pairs of id and path. One test goes through the Director's frame loop with the shared engine
 * instance, and the last two switch to the SDL device.
 */
#include "platform/audio/AudioEngine.h"

#include "platform/actions/ActionInstant.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/scheduler/Scheduler.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using engine::AudioEngine;

// One tick plays 44100 / 60 = 735 frames. The literal 735 / 44100.0f in the tests below is the
// position after one tick.
constexpr float kFrame = 1.0f / 60.0f;
// 22050 frames at 44.1 kHz: exactly 30 frames of 1/60 s.
const std::string kTone = std::string(VELLI_TEST_DATA) + "/platform/audio/data/tone500ms.wav";
// 30 ticks of 735 frames make 22050, the whole tone; after 29 ticks 735 frames are still left to
// play.
constexpr int kToneTicks = 30;
const std::string kToneHalfRate = std::string(VELLI_TEST_DATA) + "/platform/audio/data/tone500ms_22050_stereo.wav";
const std::string kCorrupt = std::string(VELLI_TEST_DATA) + "/platform/audio/data/corrupt.wav";
const std::string kMissing = std::string(VELLI_TEST_DATA) + "/platform/audio/data/no_such_sound.wav";

class AudioEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Log::setSink([this](engine::LogPriority, const std::string&, const std::string& text) {
            m_lines.push_back(text);
        });
    }
    // The sink holds a pointer to this fixture, so it is replaced before the fixture's members are
    // destroyed.
    void TearDown() override { engine::Log::setSink({}); }

    void tick(int frames)
    {
        for (int i = 0; i < frames; ++i)
            m_audio.update(kFrame);
    }

    // Records every finish callback as (id, path).
    AudioEngine::FinishCallback recorder()
    {
        // The returned callback writes to m_finished of this fixture. Callbacks run inside update,
        // so the record can be read as soon as tick returns.
        return [this](int id, const std::string& path) { m_finished.emplace_back(id, path); };
    }

    AudioEngine m_audio;
    std::vector<std::string> m_lines;
    std::vector<std::pair<int, std::string>> m_finished;
};

TEST_F(AudioEngineTest, IdsStartAtOneAndNeverRepeat)
{
    // The fixture builds a new engine for each test, so its first id is known to be 1. Neither
    // stop nor stopAll may hand an old number back.
    const int first = m_audio.play(kTone);
    EXPECT_EQ(first, 1);
    m_audio.stop(first);
    const int second = m_audio.play(kTone);
    m_audio.stopAll();
    const int third = m_audio.play(kTone);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 3);
}

// Three numbers are compared per row. The own volume is what was asked for, clamped to 0..1. The
// heard volume is own times master, or just own where the master is bypassed, and it is capped at
// 1. The master is whatever the engine has stored.
TEST_F(AudioEngineTest, VolumeTable)
{
    struct Case
    {
        const char* label;
        // Plays and adjusts sounds; answers the id to look at.
        std::function<int(AudioEngine&)> act;
        float own;
        float heard;
        float master;
    };
    const Case cases[] = {
        {"own volume at master 1", [](AudioEngine& a) { return a.play(kTone, false, 0.5f); }, 0.5f, 0.5f, 1.0f},
        {"own volume clamped above", [](AudioEngine& a) { return a.play(kTone, false, 1.5f); }, 1.0f, 1.0f, 1.0f},
        {"own volume clamped below", [](AudioEngine& a) { return a.play(kTone, false, -0.5f); }, 0.0f, 0.0f, 1.0f},
        {"master scales a new sound",
            [](AudioEngine& a) {
                // The master set before play applies to the new sound: 0.8 * 0.5 = 0.4 is heard,
                // while the own volume stays 0.8.
                a.setMasterVolume(0.5f);
                return a.play(kTone, false, 0.8f);
            },
            0.8f, 0.4f, 0.5f},
        {"bypass ignores master on play",
            [](AudioEngine& a) {
                a.setMasterVolume(0.5f);
                return a.play(kTone, true, 0.8f, true);
            },
            0.8f, 0.8f, 0.5f},
        {"master for all reaches bypassing sounds",
            [](AudioEngine& a) {
                // The bypass holds only for the master in force when the sound starts. A later
                // setMasterVolume reaches this sound too, so 0.8 becomes 0.4.
                int id = a.play(kTone, true, 0.8f, true);
                a.setMasterVolume(0.5f);
                return id;
            },
            0.8f, 0.4f, 0.5f},
        {"master for all reaches paused sounds",
            [](AudioEngine& a) {
                int id = a.play(kTone, false, 0.8f);
                a.pause(id);
                a.setMasterVolume(0.25f);
                return id;
            },
            0.8f, 0.2f, 0.25f},
        {"master for all clamps above",
            [](AudioEngine& a) {
                a.setMasterVolume(2.0f);
                return a.play(kTone, false, 0.6f);
            },
            0.6f, 0.6f, 1.0f},
        {"master for all clamps below",
            [](AudioEngine& a) {
                a.setMasterVolume(-1.0f);
                return a.play(kTone, false, 0.6f);
            },
            0.6f, 0.0f, 0.0f},
        {"master for all spares the excepted id",
            [](AudioEngine& a) {
                int kept = a.play(kTone, false, 0.8f);
                // The second argument names the one sound that keeps its heard volume. The master
                // itself still changes to 0.25 for whatever is played later.
                a.setMasterVolume(0.25f, kept);
                return kept;
            },
            0.8f, 0.8f, 0.25f},
        {"master for all but one reaches the others",
            [](AudioEngine& a) {
                int kept = a.play(kTone, false, 0.8f);
                int other = a.play(kTone, false, 0.8f);
                a.setMasterVolume(0.25f, kept);
                return other;
            },
            0.8f, 0.2f, 0.25f},
        {"master value leaves a playing sound",
            [](AudioEngine& a) {
                int id = a.play(kTone, false, 0.8f);
                // setMasterVolumeValue only stores the number: the playing sound is still heard at
                // 0.8, although the master now reads 0.
                a.setMasterVolumeValue(0.0f);
                return id;
            },
            0.8f, 0.8f, 0.0f},
        {"master value applies to the next play",
            [](AudioEngine& a) {
                a.setMasterVolumeValue(0.0f);
                return a.play(kTone, false, 0.8f);
            },
            0.8f, 0.0f, 0.0f},
        {"master value is stored unclamped",
            [](AudioEngine& a) {
                // Unlike setMasterVolume, this setter doesn't clamp, so a master of 3 raises a
                // sound of 0.2 to 0.6.
                a.setMasterVolumeValue(3.0f);
                return a.play(kTone, false, 0.2f);
            },
            0.2f, 0.6f, 3.0f},
        {"heard volume never above full scale",
            [](AudioEngine& a) {
                // 0.5 * 3 would be 1.5; the cap is applied to the product, and the stored master
                // stays 3.
                a.setMasterVolumeValue(3.0f);
                return a.play(kTone, false, 0.5f);
            },
            0.5f, 1.0f, 3.0f},
        {"set volume without bypass",
            [](AudioEngine& a) {
                a.setMasterVolume(0.5f);
                int id = a.play(kTone, false, 1.0f, true);
                // The flag passed to setVolume replaces the one given to play. This sound began
                // with a bypass, yet it now follows the master: 0.6 * 0.5 = 0.3.
                a.setVolume(id, 0.6f, false);
                return id;
            },
            0.6f, 0.3f, 0.5f},
        {"set volume with bypass",
            [](AudioEngine& a) {
                a.setMasterVolume(0.5f);
                int id = a.play(kTone, false, 1.0f);
                a.setVolume(id, 0.6f, true);
                return id;
            },
            0.6f, 0.6f, 0.5f},
        {"set volume clamps",
            [](AudioEngine& a) {
                int id = a.play(kTone, false, 0.5f);
                a.setVolume(id, 7.0f);
                return id;
            },
            1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each row gets its own engine, since a master volume left by one row would change the
        // heard volume in the next.
        AudioEngine audio;
        EXPECT_FLOAT_EQ(audio.getMasterVolume(), 1.0f);
        const int id = c.act(audio);
        ASSERT_NE(id, AudioEngine::kInvalidId);
        EXPECT_FLOAT_EQ(audio.getVolume(id), c.own);
        EXPECT_FLOAT_EQ(audio.getHeardVolume(id), c.heard);
        EXPECT_FLOAT_EQ(audio.getMasterVolume(), c.master);
    }
}

TEST_F(AudioEngineTest, FinishCallbackFiresOnceAtTheDecodedDuration)
{
    struct Case
    {
        const char* label;
        std::string path;
    };
    const Case cases[] = {
        {"file at the mix rate", kTone},
        {"file at half the mix rate", kToneHalfRate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_finished.clear();
        const int id = m_audio.play(c.path);
        ASSERT_NE(id, AudioEngine::kInvalidId);
        EXPECT_FLOAT_EQ(m_audio.getDuration(id), 0.5f);
        m_audio.setFinishCallback(id, recorder());
        // Stops one tick short of the end, at 21315 of 22050 frames, so a callback that comes too
        // early is caught.
        tick(kToneTicks - 1);
        EXPECT_TRUE(m_finished.empty());
        EXPECT_EQ(m_audio.getState(id), AudioEngine::kStatePlaying);
        tick(1);
        // Asserted, not just expected, because the next line reads the first element.
        ASSERT_EQ(m_finished.size(), 1u);
        EXPECT_EQ(m_finished[0], std::make_pair(id, c.path));
        EXPECT_EQ(m_audio.getState(id), AudioEngine::kStateUnknown);
        // Two more tone lengths pass to show that the callback isn't repeated once the id is gone.
        tick(2 * kToneTicks);
        EXPECT_EQ(m_finished.size(), 1u);
    }
}

// A sound played after beginFrame must not be moved on by the update that closes the same tick. It
// stands at 0 after that tick and ends one tick later than a sound played between ticks, while
// sounds already playing lose nothing.
TEST_F(AudioEngineTest, SoundStartedInsideATickStartsItsClockInTheNextTick)
{
    const struct
    {
        const char* label;
        bool isStartedInsideTick;
        float positionAfterStartTick;
        int ticksToFinish;
    } cases[] = {
        {"between ticks", false, 735 / 44100.0f, kToneTicks},
        {"inside a tick", true, 0.0f, kToneTicks + 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_finished.clear();
        // The earlier sound loops so that it outlives the row. It gets one tick here and one after
        // the new sound starts, hence the expected position of 2 * 735 frames.
        const int earlier = m_audio.play(kTone, true);
        tick(1);
        // Opens the tick by hand; the update inside tick(1) below closes it. Without this call the
        // new sound counts as started between ticks.
        if (c.isStartedInsideTick)
            m_audio.beginFrame();
        const int id = m_audio.play(kTone);
        m_audio.setFinishCallback(id, recorder());
        tick(1);
        EXPECT_FLOAT_EQ(m_audio.getCurrentTime(id), c.positionAfterStartTick);
        EXPECT_FLOAT_EQ(m_audio.getCurrentTime(earlier), 2 * 735 / 44100.0f) << "playing sounds advance as before";
        // ticksToFinish includes the start tick already run and the final tick below, so two are
        // taken off. For the inside row that is 1 + 29 + 1 = 31 ticks.
        tick(c.ticksToFinish - 2);
        EXPECT_TRUE(m_finished.empty());
        tick(1);
        EXPECT_EQ(m_finished.size(), 1u);
        m_audio.stop(earlier);
    }
}

// Checks the same rule through the real frame loop: a timer, a node update and an action all run
// inside a frame, so a sound they start stays at 0 until the next one. Only the start made between
// frames moves on in the first step.
TEST(AudioEngineFrameClock, SoundStartedByTheFrameStartsItsClockInTheNextFrame)
{
    using engine::Director;
    enum class Start
    {
        BetweenFrames,
        Timer,
        Update,
        Action
    };
    const struct
    {
        const char* label;
        Start start;
        float positionAfterStartFrame;
        int framesToFinish;
    } cases[] = {
        {"between frames", Start::BetweenFrames, 735 / 44100.0f, kToneTicks},
        {"timer", Start::Timer, 0.0f, kToneTicks + 1},
        {"node update", Start::Update, 0.0f, kToneTicks + 1},
        {"action", Start::Action, 0.0f, kToneTicks + 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        engine::TestEngine engine;
        AudioEngine& audio = AudioEngine::getInstance();
        engine::Scene* scene = engine::Scene::create();
        engine.runScene(scene);
        // One step before the sound is started lets the scene begin running, so that the step
        // after the switch is the frame that starts the sound.
        engine.step();
        engine::Scheduler* scheduler = Director::getInstance()->getScheduler();
        int id = AudioEngine::kInvalidId;
        int finished = 0;
        // A per-frame update calls this again in each step, so the guard keeps it to a single
        // sound and a single callback.
        auto start = [&audio, &id, &finished] {
            if (id != AudioEngine::kInvalidId)
                return;
            id = audio.play(kTone);
            audio.setFinishCallback(id, [&finished](int, const std::string&) { ++finished; });
        };
        switch (c.start)
        {
        // Called directly, before the next step begins; the other cases only register the start
        // and leave it to that step.
        case Start::BetweenFrames: start(); break;
        case Start::Timer: scheduler->scheduleOnce([&start](float) { start(); }, scene, 0.0f, "sound"); break;
        case Start::Update: scheduler->scheduleUpdate([&start](float) { start(); }, scene, 0, false); break;
        case Start::Action: scene->runAction(engine::CallFunc::create(start)); break;
        }
        engine.step();
        ASSERT_NE(id, AudioEngine::kInvalidId);
        EXPECT_FLOAT_EQ(audio.getCurrentTime(id), c.positionAfterStartFrame);
        // As in the tick test, the start frame has already run and the last frame follows below,
        // which leaves framesToFinish - 2 here.
        engine.step(c.framesToFinish - 2);
        EXPECT_EQ(finished, 0);
        engine.step();
        EXPECT_EQ(finished, 1);
        // The scheduled lambdas refer to start, a local of this row, so they have to be removed
        // before the row ends.
        scheduler->unscheduleAllForTarget(scene);
    }
}

// Only playing to the end counts as finishing. A sound that is stopped vanishes silently, and a
// looping one passes its end without reporting it.
TEST_F(AudioEngineTest, NoFinishCallbackWithoutANaturalEnd)
{
    struct Case
    {
        const char* label;
        bool loop;
        std::function<void(AudioEngine&, int)> act;
        int stateAfter;
    };
    // id + 100 is a number never handed out here, so excepting it spares nothing and the sound
    // stops. An empty list given to stopAllExcept likewise spares nothing.
    const Case cases[] = {
        {"stop", false, [](AudioEngine& a, int id) { a.stop(id); }, AudioEngine::kStateUnknown},
        {"stop all", false, [](AudioEngine& a, int) { a.stopAll(); }, AudioEngine::kStateUnknown},
        {"stop all but another", false, [](AudioEngine& a, int id) { a.stopAll(id + 100); },
            AudioEngine::kStateUnknown},
        {"stop all not in an empty list", false, [](AudioEngine& a, int) { a.stopAllExcept({}); },
            AudioEngine::kStateUnknown},
        {"looping", true, [](AudioEngine&, int) {}, AudioEngine::kStatePlaying},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_finished.clear();
        const int id = m_audio.play(kTone, c.loop);
        m_audio.setFinishCallback(id, recorder());
        tick(10);
        c.act(m_audio, id);
        // Together with the 10 ticks above this makes 100, so the looping sound passes its end
        // three times, at ticks 30, 60 and 90.
        tick(3 * kToneTicks);
        EXPECT_TRUE(m_finished.empty());
        EXPECT_EQ(m_audio.getState(id), c.stateAfter);
        // Ends the looping sound, which would otherwise play on into whatever follows.
        m_audio.stopAll();
    }
}

TEST_F(AudioEngineTest, FinishCallbackMayPlayAgain)
{
    int replayed = AudioEngine::kInvalidId;
    const int id = m_audio.play(kTone);
    // The callback plays a sound while update is still running, so the engine has to accept a new
    // entry at that moment. The new sound must also survive the tick that created it.
    m_audio.setFinishCallback(id, [this, &replayed](int, const std::string& path) { replayed = m_audio.play(path); });
    tick(kToneTicks);
    EXPECT_GT(replayed, id);
    EXPECT_EQ(m_audio.getState(replayed), AudioEngine::kStatePlaying);
}

TEST_F(AudioEngineTest, PauseHoldsThePosition)
{
    const int id = m_audio.play(kTone);
    m_audio.setFinishCallback(id, recorder());
    tick(10);
    EXPECT_FLOAT_EQ(m_audio.getCurrentTime(id), 10 * 735 / 44100.0f);
    m_audio.pause(id);
    tick(100);
    EXPECT_EQ(m_audio.getState(id), AudioEngine::kStatePaused);
    EXPECT_FLOAT_EQ(m_audio.getCurrentTime(id), 10 * 735 / 44100.0f);
    EXPECT_TRUE(m_finished.empty());
    m_audio.resume(id);
    EXPECT_EQ(m_audio.getState(id), AudioEngine::kStatePlaying);
    // 10 ticks were played before the pause, so 19 more bring the total to 29, one short of the
    // end. The 100 paused ticks count for nothing.
    tick(kToneTicks - 10 - 1);
    EXPECT_TRUE(m_finished.empty());
    tick(1);
    EXPECT_EQ(m_finished.size(), 1u);
}

TEST_F(AudioEngineTest, CurrentTimeWrapsForLoopsAndCanBeSet)
{
    const int looping = m_audio.play(kTone, true);
    // 40 ticks are 29400 frames; less one length of 22050 that leaves 7350, which is 10 * 735.
    tick(kToneTicks + 10);
    EXPECT_FLOAT_EQ(m_audio.getCurrentTime(looping), 10 * 735 / 44100.0f);
    EXPECT_TRUE(m_audio.setCurrentTime(looping, 0.25f));
    EXPECT_FLOAT_EQ(m_audio.getCurrentTime(looping), 0.25f);

    // Moving a sound to its end finishes it on the next tick, with its callback.
    const int once = m_audio.play(kTone);
    m_audio.setFinishCallback(once, recorder());
    // 9 s lies beyond the tone, so the position is held at its length of 0.5 s and the call still
    // succeeds.
    EXPECT_TRUE(m_audio.setCurrentTime(once, 9.0f));
    EXPECT_FLOAT_EQ(m_audio.getCurrentTime(once), 0.5f);
    tick(1);
    EXPECT_EQ(m_finished.size(), 1u);
    // The sound has finished, so its id is unknown: setting a time fails and reading one gives -1.
    EXPECT_FALSE(m_audio.setCurrentTime(once, 0.0f));
    EXPECT_EQ(m_audio.getCurrentTime(once), -1.0f);
}

// Once a sound has ended its id stays dead. Changes made through it do nothing, queries answer
// kStateUnknown or -1, and the sound started afterwards must not notice.
TEST_F(AudioEngineTest, StaleIdNeverAddressesANewerSound)
{
    const int old = m_audio.play(kTone);
    tick(kToneTicks);
    ASSERT_EQ(m_audio.getState(old), AudioEngine::kStateUnknown);
    const int fresh = m_audio.play(kTone, false, 0.7f);
    ASSERT_GT(fresh, old);

    m_audio.stop(old);
    m_audio.pause(old);
    m_audio.setVolume(old, 0.1f);
    // Registered on the dead id, this callback has to be dropped. The fresh sound plays to its end
    // below, and m_finished must still be empty.
    m_audio.setFinishCallback(old, recorder());
    EXPECT_FALSE(m_audio.setCurrentTime(old, 0.3f));

    EXPECT_EQ(m_audio.getState(old), AudioEngine::kStateUnknown);
    EXPECT_EQ(m_audio.getVolume(old), -1.0f);
    EXPECT_EQ(m_audio.getHeardVolume(old), -1.0f);
    EXPECT_EQ(m_audio.getDuration(old), -1.0f);
    EXPECT_EQ(m_audio.getCurrentTime(old), -1.0f);
    EXPECT_EQ(m_audio.getState(fresh), AudioEngine::kStatePlaying);
    EXPECT_FLOAT_EQ(m_audio.getVolume(fresh), 0.7f);
    EXPECT_FLOAT_EQ(m_audio.getCurrentTime(fresh), 0.0f);
    tick(kToneTicks);
    EXPECT_TRUE(m_finished.empty());
}

TEST_F(AudioEngineTest, AllButForms)
{
    auto states = [this](const std::vector<int>& ids) {
        std::vector<int> result;
        for (int id : ids)
            result.push_back(m_audio.getState(id));
        return result;
    };
    constexpr int kU = AudioEngine::kStateUnknown;
    constexpr int kP = AudioEngine::kStatePlaying;
    constexpr int kZ = AudioEngine::kStatePaused;
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(m_audio.play(kTone, true));

    // The argument is the one id to leave alone, so the second sound plays on while the other
    // three pause.
    m_audio.pauseAll(ids[1]);
    EXPECT_EQ(states(ids), (std::vector<int>{kZ, kP, kZ, kZ}));
    // Resumes the first and fourth sounds; the excepted third stays paused, and the second was
    // never paused.
    m_audio.resumeAll(ids[2]);
    EXPECT_EQ(states(ids), (std::vector<int>{kP, kP, kZ, kP}));
    m_audio.resumeAll();
    m_audio.pauseAll();
    EXPECT_EQ(states(ids), (std::vector<int>{kZ, kZ, kZ, kZ}));
    m_audio.resumeAll();
    EXPECT_EQ(states(ids), (std::vector<int>{kP, kP, kP, kP}));

    // A 0-ended id list, as the game builds them: 0 is never an id.
    m_audio.stopAllExcept({ids[1], ids[3], 0});
    EXPECT_EQ(states(ids), (std::vector<int>{kU, kP, kU, kP}));
    m_audio.stopAll(ids[3]);
    EXPECT_EQ(states(ids), (std::vector<int>{kU, kU, kU, kP}));
    m_audio.stopAllExcept({});
    EXPECT_EQ(states(ids), (std::vector<int>{kU, kU, kU, kU}));
}

TEST_F(AudioEngineTest, UncacheNeverCutsAPlayingSound)
{
    ASSERT_TRUE(m_audio.preload(kTone));
    const int id = m_audio.play(kTone);
    m_audio.setFinishCallback(id, recorder());
    tick(10);
    // Both ways of dropping the cached clip are used while the sound is at tick 10. Its state and
    // its duration must still be answered afterwards.
    m_audio.uncacheAll();
    m_audio.uncache(kTone);
    EXPECT_EQ(m_audio.getState(id), AudioEngine::kStatePlaying);
    EXPECT_FLOAT_EQ(m_audio.getDuration(id), 0.5f);
    EXPECT_TRUE(m_audio.preload(kTone));
    // Started at tick 10 of the first sound. The 20 ticks below finish that one, while this one
    // has 10 left and must still be playing.
    const int again = m_audio.play(kTone);
    tick(kToneTicks - 10);
    EXPECT_EQ(m_finished.size(), 1u);
    EXPECT_EQ(m_audio.getState(again), AudioEngine::kStatePlaying);
}

// Going to the background freezes positions without changing what getState reports, so a sound the
// game paused itself isn't woken by the return to the foreground.
TEST_F(AudioEngineTest, BackgroundStopsEveryClockAndKeepsStates)
{
    const int playing = m_audio.play(kTone);
    const int paused = m_audio.play(kTone);
    m_audio.setFinishCallback(playing, recorder());
    tick(5);
    m_audio.pause(paused);
    m_audio.pauseForBackground();
    tick(3 * kToneTicks);
    EXPECT_TRUE(m_finished.empty());
    EXPECT_FLOAT_EQ(m_audio.getCurrentTime(playing), 5 * 735 / 44100.0f);
    m_audio.resumeFromBackground();
    EXPECT_EQ(m_audio.getState(playing), AudioEngine::kStatePlaying);
    EXPECT_EQ(m_audio.getState(paused), AudioEngine::kStatePaused);
    // 5 ticks were played before the background and 25 after it, which completes the 30; the 90 in
    // between don't count.
    tick(kToneTicks - 5);
    EXPECT_EQ(m_finished.size(), 1u);
    EXPECT_EQ(m_audio.getState(paused), AudioEngine::kStatePaused);
}

TEST_F(AudioEngineTest, MissingOrCorruptFileAnswersInvalidWithALogLine)
{
    struct Case
    {
        const char* label;
        std::string path;
    };
    const Case cases[] = {
        {"missing", kMissing},
        {"corrupt", kCorrupt},
        {"empty name", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_lines.clear();
        EXPECT_EQ(m_audio.play(c.path), AudioEngine::kInvalidId);
        ASSERT_EQ(m_lines.size(), 1u);
        EXPECT_NE(m_lines[0].find(c.path), std::string::npos) << m_lines[0];
        // Failures aren't silenced on repetition: preload and getFileDuration each add a line,
        // which makes three with the one from play.
        EXPECT_FALSE(m_audio.preload(c.path));
        EXPECT_EQ(m_audio.getFileDuration(c.path), -1.0f);
        EXPECT_EQ(m_lines.size(), 3u);
    }
    // A failed play uses no id.
    EXPECT_EQ(m_audio.play(kTone), 1);
}

TEST_F(AudioEngineTest, ResetReturnsToTheStartButKeepsCountingIds)
{
    const int id = m_audio.play(kTone, false, 0.5f);
    m_audio.setFinishCallback(id, recorder());
    m_audio.setMasterVolumeValue(0.0f);
    m_audio.pauseForBackground();
    // Must drop the sound without its callback, restore the master to 1 and lift the background
    // hold, but leave the id counter alone so that old ids stay dead.
    m_audio.reset();
    EXPECT_EQ(m_audio.getState(id), AudioEngine::kStateUnknown);
    EXPECT_FLOAT_EQ(m_audio.getMasterVolume(), 1.0f);
    const int next = m_audio.play(kTone, false, 0.5f);
    EXPECT_EQ(next, id + 1);
    EXPECT_FLOAT_EQ(m_audio.getHeardVolume(next), 0.5f);
    // The new sound can only finish if the background hold is gone, so this also proves that reset
    // lifted it.
    tick(kToneTicks);
    EXPECT_EQ(m_audio.getState(next), AudioEngine::kStateUnknown);
    EXPECT_TRUE(m_finished.empty());
}

TEST_F(AudioEngineTest, RelativeNamesResolveThroughTheFileUtilities)
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // The asset root belongs to a shared instance, so the old value is kept and put back for the
    // tests that follow.
    const std::string oldRoot = files.getAssetRoot();
    files.setAssetRoot(VELLI_ASSETS);
    const int id = m_audio.play("sounds/common/button.wav");
    EXPECT_FLOAT_EQ(m_audio.getDuration(id), 0.15f);
    EXPECT_FLOAT_EQ(m_audio.getFileDuration("sounds/common/button1.wav"), 0.2f);
    files.setAssetRoot(oldRoot);
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(AudioEngineTest, FileDurationWithoutPlaying)
{
    EXPECT_FLOAT_EQ(m_audio.getFileDuration(kToneHalfRate), 0.5f);
    // The first query is answered for a file that was never loaded here, the second for one that
    // is preloaded; both must agree on 0.5 s.
    ASSERT_TRUE(m_audio.preload(kTone));
    EXPECT_FLOAT_EQ(m_audio.getFileDuration(kTone), 0.5f);
}

TEST_F(AudioEngineTest, SdlDeviceFallsBackToNullWithoutADriver)
{
    // SDL reads this variable when its audio starts, and an unknown driver name makes that fail.
    // The engine must report false with one log line and go on with the null device, where update
    // still finishes sounds.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_FALSE(m_audio.useDevice(AudioEngine::Device::Sdl));
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(m_audio.getDevice(), AudioEngine::Device::Null);
    EXPECT_EQ(m_lines.size(), 1u);
    const int id = m_audio.play(kTone);
    tick(kToneTicks);
    EXPECT_EQ(m_audio.getState(id), AudioEngine::kStateUnknown);
}

TEST_F(AudioEngineTest, SdlDeviceAdvancesByMixedSamplesAndFinishesOnTheMainThread)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const bool opened = m_audio.useDevice(AudioEngine::Device::Sdl);
    // Removed before the assertion, because a failed ASSERT leaves the function and the setting
    // would reach later tests.
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(opened);
    EXPECT_EQ(m_audio.getDevice(), AudioEngine::Device::Sdl);
    const int id = m_audio.play(kTone);
    const std::thread::id mainThread = std::this_thread::get_id();
    // A default thread id stands for no thread, so the loop below uses it to tell that the
    // callback hasn't run yet.
    std::thread::id callbackThread;
    m_audio.setFinishCallback(id, [&](int, const std::string&) { callbackThread = std::this_thread::get_id(); });
    // The dummy driver pulls in real time; wait for the half second of sound, bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    float latestTime = 0.0f;
    while (callbackThread == std::thread::id() && std::chrono::steady_clock::now() < deadline)
    {
        // update(0) adds no time: only the device moves the sound on.
        m_audio.update(0.0f);
        // Keeps the highest position seen, since getCurrentTime falls back to -1 once the sound
        // has finished.
        latestTime = std::max(latestTime, m_audio.getCurrentTime(id));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(latestTime, 0.0f);
    // The device may mix on a thread of its own, but the callback has to arrive from update, on
    // the thread that calls it.
    EXPECT_EQ(callbackThread, mainThread);
    EXPECT_EQ(m_audio.getState(id), AudioEngine::kStateUnknown);
    EXPECT_TRUE(m_audio.useDevice(AudioEngine::Device::Null));
    EXPECT_TRUE(m_lines.empty());
}

} // namespace
