/*
 * Drives the game's sound controller on a stepped clock instead of real time. A key names a table
 * row; play() picks one of the row's files by its mode, applies the delay, the time limit and the
 * mutex, and keeps the audio id and file key in a record for that key. The tests step frames and
 * compare this record with the state the audio engine reports, because the two can differ, for
 * example after a release. A second fixture reads the sample table and checks the rows and keys
 * the game relies on.
 */
#include "game/core/QJAudioControllerT.h"

#include "framework/services/VKUtils.h"
#include "game/core/Common.h"
#include "game/core/ConfigLanguageSetting.h"
#include "game/core/SoundTemplate.h"
#include "game/core/XmlTable.h"
#include "game/core/XmlTableAttributes.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/FileUtils.h"
#include "platform/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace
{

using Controller = QJAudioControllerT<SoundTemplate>;

int stateOf(int audioId)
{
    return engine::AudioEngine::getInstance().getState(audioId);
}

} // namespace

// The game's controller on the fixture table of data/sound/ (asset root), a fresh sound manager and the
// test engine's virtual clock. Frames are 1/60 s, so the controller's 0.1 s tick fires every sixth frame.
class QJAudioControllerTTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startOver();
        engine::FileUtils::getInstance().setAssetRoot(std::string(VELLI_TEST_DATA) + "/game/core/data/sound/");
        engine::FileUtils::getInstance().setSearchPaths({});
    }

    void TearDown() override { startOver(); }

    // The sound manager, the registered effects, the table and the language setting are shared by
    // the whole test program. Clearing them before and after each test keeps records and file
    // counts from leaking into the next one; some tests also call this between their cases.
    static void startOver()
    {
        Common::sound.reset();
        VKUtils::resetForTests();
        SoundTemplate::reset();
        ConfigLanguageSetting::release();
    }

    // The reference points into the key's record, which the next play of that key changes. A
    // caller that needs the old value after another play must copy it first.
    static const std::string& fileKeyOf(const std::string& key) { return sound().getFreeConParam(key)->fileKey; }
    static int audioIdOf(const std::string& key) { return sound().getFreeConParam(key)->audioId; }
    static Controller& sound() { return Common::sound; }

    // As a member it is built before SetUp() and destroyed after TearDown(), so both resets run
    // while the engine exists.
    engine::TestEngine m_engine;
};

TEST_F(QJAudioControllerTTest, OrderPlaysTheFilesInTurnAndStartsAgainAfterRelease)
{
    std::vector<std::string> played;
    // Four plays of a row with three files: the fourth wraps round to order_0.
    for (int i = 0; i < 4; ++i)
    {
        sound().play("Mode:order");
        played.push_back(fileKeyOf("Mode:order"));
    }
    EXPECT_EQ(played, (std::vector<std::string>{"order_0", "order_1", "order_2", "order_0"}));

    // An empty list keeps nothing, so the record goes and its place in the turn with it. The
    // fourth play was order_0, so without the release the next file would be order_1.
    sound().clearAllExcept();
    sound().play("Mode:order");
    EXPECT_EQ(fileKeyOf("Mode:order"), "order_0");
}

TEST_F(QJAudioControllerTTest, NoRepetitionRandomAlternatesBetweenTwoFiles)
{
    sound().play("Mode:pair");
    std::string previous = fileKeyOf("Mode:pair");
    // With two files, not repeating the last one means strict alternation, so the rule can be
    // checked without knowing the random choices.
    for (int i = 0; i < 20; ++i)
    {
        sound().play("Mode:pair");
        const std::string current = fileKeyOf("Mode:pair");
        EXPECT_NE(current, previous) << "play " << i;
        previous = current;
    }
}

// With a single file, a rule against repeats leaves nothing else to choose; the play must still
// find that file instead of answering -1.
TEST_F(QJAudioControllerTTest, ASinglePathAlwaysPlaysInEveryMode)
{
    for (const char* key : {"Single:order", "Single:noRepetition", "Single:random"})
    {
        SCOPED_TRACE(key);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NE(sound().play(key), -1);
            EXPECT_EQ(fileKeyOf(key), "single");
        }
    }
}

TEST_F(QJAudioControllerTTest, DelayedTimedSoundStartsAfterItsDelayAndIsCutAfterItsDuration)
{
    // The file lasts 2 s, so only the cut can end it after about 1 s.
    EXPECT_EQ(sound().play("Test:timed"), -1);

    // -1 marks a moment not seen yet. The loop ends at the first frame where the sound has stopped
    // again, or after 180 frames, which is 3 s. If the sound never ends, endedAt stays -1 and the
    // length check below fails.
    float startedAt = -1.0f;
    float endedAt = -1.0f;
    int startedId = -1;
    for (int frame = 1; frame <= 180 && endedAt < 0.0f; ++frame)
    {
        m_engine.step();
        const float now = frame * engine::TestEngine::kFrameDt;
        // This must be false while the delay runs, or startedAt would be the first frame and miss
        // the lower bound of 0.5 s.
        const bool isPlaying = sound().isPlaying("Test:timed");
        if (isPlaying && startedAt < 0.0f)
        {
            startedAt = now;
            startedId = audioIdOf("Test:timed");
            EXPECT_EQ(stateOf(startedId), engine::AudioEngine::kStatePlaying);
        }
        if (!isPlaying && startedAt >= 0.0f)
            endedAt = now;
    }
    // The fifth or sixth tick, whichever float drift gives; a tick lands on a frame, a frame or two late.
    const float slack = 2.0f * engine::TestEngine::kFrameDt;
    // Two frames of slack are about 0.033 s, so the latest accepted start is 0.633 s. The cut
    // waits for a tick as well, so the length may run from 0.967 s to 1.133 s.
    EXPECT_GE(startedAt, 0.5f);
    EXPECT_LE(startedAt, 0.6f + slack);
    EXPECT_GE(endedAt - startedAt, 1.0f - slack);
    EXPECT_LE(endedAt - startedAt, 1.1f + slack);
    EXPECT_EQ(stateOf(startedId), engine::AudioEngine::kStateUnknown);
    // A later delayed play answers the id of this one.
    EXPECT_EQ(sound().play("Test:timed"), startedId);
}

TEST_F(QJAudioControllerTTest, DelayedSoundStartsItsClockInTheFrameAfterTheTickStartsIt)
{
    sound().play("Test:timed");
    int id = -1;
    // The loop stops in the very frame in which the tick starts the sound, because the id leaves
    // -1 then. One more step would already move the clock that is read below.
    for (int frame = 1; frame <= 60 && id == -1; ++frame)
    {
        m_engine.step();
        id = audioIdOf("Test:timed");
    }
    ASSERT_NE(id, -1);
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    EXPECT_FLOAT_EQ(audio.getCurrentTime(id), 0.0f);
    m_engine.step();
    // One frame of 1/60 s at 44100 samples per second is 44100 / 60 = 735 samples.
    EXPECT_FLOAT_EQ(audio.getCurrentTime(id), 735 / 44100.0f);
}

TEST_F(QJAudioControllerTTest, DelayedKeyPlayedDuringPauseAllStillStarts)
{
    // The key needs a record before the pause, so the pause marks it.
    sound().preloadOne("Test:timed");
    sound().pauseAll();
    // The new play has to lift the pause mark; a delay that stayed held would never run out.
    sound().play("Test:timed");
    // 0.7 s lies past the latest start, about 0.63 s, and well before the cut 1 s after it.
    m_engine.stepSeconds(0.7f);
    EXPECT_TRUE(sound().isPlaying("Test:timed"));
    EXPECT_EQ(stateOf(audioIdOf("Test:timed")), engine::AudioEngine::kStatePlaying);
}

TEST_F(QJAudioControllerTTest, StopDuringTheDelayMeansTheSoundNeverStarts)
{
    sound().play("Test:timed");
    // 0.3 s falls inside the 0.5 s delay, so stop() finds no audio to end, just a pending start to
    // cancel.
    m_engine.stepSeconds(0.3f);
    sound().stop("Test:timed");
    m_engine.stepSeconds(1.0f);
    EXPECT_FALSE(sound().isPlaying("Test:timed"));
    // A timed cut leaves the id in the record, so -1 here shows that no audio was started at all,
    // not that it ended early.
    EXPECT_EQ(audioIdOf("Test:timed"), -1);
}

TEST_F(QJAudioControllerTTest, PausedRecordsHoldTheirTimeLimit)
{
    sound().play("Test:timed");
    m_engine.stepSeconds(0.7f);
    ASSERT_TRUE(sound().isPlaying("Test:timed"));
    const int id = audioIdOf("Test:timed");

    sound().pauseAll();
    // Two paused seconds exceed the 1 s limit. If the limit kept counting during the pause, there
    // would be nothing left to resume.
    m_engine.stepSeconds(2.0f);
    EXPECT_FALSE(sound().isPlaying("Test:timed"));
    EXPECT_EQ(stateOf(id), engine::AudioEngine::kStatePaused);

    sound().resumeAll();
    EXPECT_TRUE(sound().isPlaying("Test:timed"));
    // Roughly 0.1 to 0.2 s of the 1 s limit was used before the pause. Another 0.5 s brings it to
    // 0.7 s at most, so the sound still plays; the 0.7 s after that carry it past the limit, and
    // the cut follows.
    m_engine.stepSeconds(0.5f);
    EXPECT_TRUE(sound().isPlaying("Test:timed"));
    m_engine.stepSeconds(0.7f);
    EXPECT_FALSE(sound().isPlaying("Test:timed"));
    EXPECT_EQ(stateOf(id), engine::AudioEngine::kStateUnknown);
}

TEST_F(QJAudioControllerTTest, MutexPartnerBlocksWhilePlayingPausedOrTimed)
{
    struct Case
    {
        const char* label;
        // A plain function pointer takes only lambdas without captures, so an arrangement cannot
        // reach the fixture's m_engine; the engine is passed in instead.
        void (*arrange)(engine::TestEngine& engine);
    };
    const Case cases[] = {
        {"partner playing", [](engine::TestEngine&) { Common::sound.play("Test:partner"); }},
        {"partner paused",
            [](engine::TestEngine&) {
                Common::sound.play("Test:partner");
                Common::sound.pauseAll();
            }},
        // Its file is missing, so it has no sound; its time limit alone counts.
        {"partner timed without a file", [](engine::TestEngine&) { Common::sound.play("Test:lostTimed"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        startOver();
        c.arrange(m_engine);
        // 0.2 s lets the controller's tick run at least once, yet ends before the partner's sound
        // or time limit does.
        m_engine.stepSeconds(0.2f);

        EXPECT_EQ(sound().play("Test:blocked"), -1);
        // Nothing changed: the blocked key was not even prepared.
        EXPECT_EQ(VKUtils::getEffectIndexByKey("blocked"), -1);
        EXPECT_FALSE(sound().isPlaying("Test:blocked"));
    }
}

TEST_F(QJAudioControllerTTest, MutexKeyPlaysOncePartnerHasFinished)
{
    const int partnerId = sound().play("Test:partner");
    ASSERT_NE(partnerId, -1);
    // Nobody stops the partner: 0.6 s outlasts its sound. The assert below makes sure it has ended
    // before the mutex is tried again.
    m_engine.stepSeconds(0.6f);
    ASSERT_EQ(stateOf(partnerId), engine::AudioEngine::kStateUnknown);

    const int id = sound().play("Test:blocked");
    EXPECT_NE(id, -1);
    EXPECT_EQ(stateOf(id), engine::AudioEngine::kStatePlaying);
}

TEST_F(QJAudioControllerTTest, MissingFileAnswersMinusOneYetCountsAsTimedPlay)
{
    // The answer -1 says that there is no audio, while the time limit in the record runs all the
    // same. Until it expires isPlaying() stays true, which is also how a key without a file can
    // block its mutex partner.
    EXPECT_EQ(sound().play("Test:lostTimed"), -1);
    EXPECT_GE(m_engine.countLogLines("Not found sound file"), 1);
    EXPECT_TRUE(sound().isPlaying("Test:lostTimed"));
    m_engine.stepSeconds(1.2f);
    EXPECT_FALSE(sound().isPlaying("Test:lostTimed"));
}

TEST_F(QJAudioControllerTTest, UnknownKeyPlaysNothing)
{
    EXPECT_EQ(SoundTemplate::Tem("No:key"), nullptr);
    EXPECT_FALSE(Controller::hasSoundKey("No:key"));
    EXPECT_TRUE(Controller::hasSoundKey("Test:partner"));

    EXPECT_EQ(sound().play("No:key"), -1);
    // The same refusal with the further arguments spelled out, so none of them gets a key without
    // a row past the check.
    EXPECT_EQ(sound().play("No:key", 1.0f, 0.0f, false, nullptr, 1.0f), -1);
    EXPECT_TRUE(m_engine.hasLogLine("play: no sound key No:key"));
    EXPECT_FALSE(sound().isPlaying("No:key"));
    // Stopping a key that has no row must simply do nothing; the test has to get past this call.
    sound().stop("No:key");

    sound().playBackgroundMusic("No:key");
    EXPECT_EQ(VKUtils::getBackgroundMusicId(), -1);
    EXPECT_EQ(sound().getSoundFilePath("No:key", nullptr), "");
}

TEST_F(QJAudioControllerTTest, BackgroundMusicTakesTheRowVolumeUnlessGiven)
{
    struct Case
    {
        const char* label;
        float volume;
        float expected;
    };
    // A negative volume means that none was given, so the row's 0.6 applies; 0.25 replaces it.
    const Case cases[] = {{"row volume", -1.0f, 0.6f}, {"given volume", 0.25f, 0.25f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Without this stop, the second case could find the first case's music still running and
        // read its volume.
        VKUtils::stopBackgroundMusic();
        sound().playBackgroundMusic("Test:music", c.volume);
        const int id = VKUtils::getBackgroundMusicId();
        EXPECT_EQ(stateOf(id), engine::AudioEngine::kStatePlaying);
        EXPECT_FLOAT_EQ(engine::AudioEngine::getInstance().getVolume(id), c.expected);
    }
}

TEST_F(QJAudioControllerTTest, StopAllExceptSparesTheListedKeysAndTheMusic)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> kept;
        bool isAKept;
    };
    const Case cases[] = {{"one key kept", {"Keep:a"}, true}, {"empty list", {}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        startOver();
        sound().playBackgroundMusic("Test:music");
        const int a = sound().play("Keep:a");
        const int b = sound().play("Keep:b");

        sound().stopAllExcept(c.kept);
        // Comparing two booleans serves both cases: Keep:a plays on exactly when the list names
        // it.
        EXPECT_EQ(stateOf(a) == engine::AudioEngine::kStatePlaying, c.isAKept);
        EXPECT_EQ(stateOf(b), engine::AudioEngine::kStateUnknown);
        EXPECT_EQ(stateOf(VKUtils::getBackgroundMusicId()), engine::AudioEngine::kStatePlaying);
    }

    // The variadic form lists keys the same way.
    startOver();
    const int a = sound().play("Keep:a");
    const int b = sound().play("Keep:b");
    // A literal and a std::string in one call check that the variadic form accepts mixed argument
    // types.
    sound().stopAllExcept("Keep:a", std::string("Keep:b"));
    EXPECT_EQ(stateOf(a), engine::AudioEngine::kStatePlaying);
    EXPECT_EQ(stateOf(b), engine::AudioEngine::kStatePlaying);
    // A null ends the list, as in the null-ended form; alone it is the empty list.
    sound().stopAllExcept("Keep:a", nullptr, "Keep:b");
    EXPECT_EQ(stateOf(a), engine::AudioEngine::kStatePlaying);
    // Keep:b stands after the null, so it is not on the list and is stopped, although the call
    // names it.
    EXPECT_EQ(stateOf(b), engine::AudioEngine::kStateUnknown);
    sound().stopAllExcept(nullptr);
    EXPECT_EQ(stateOf(a), engine::AudioEngine::kStateUnknown);
}

TEST_F(QJAudioControllerTTest, PreloadRegistersASharedFileOnce)
{
    // Takes the group before the colon, not a full key, and registers the files of that group's
    // rows.
    sound().preload("Share");
    EXPECT_NE(VKUtils::getEffectIndexByKey("shared"), -1);
    EXPECT_NE(VKUtils::getEffectIndexByKey("own"), -1);
    // Two keys name the missing file; only the first registration tries it.
    EXPECT_EQ(m_engine.countLogLines("Not found sound file: sounds/lost.wav"), 1);

    // The file has been counted already, so asking for the second key directly does not try it
    // again and the log keeps its one line.
    sound().preloadOne("Share:lost2");
    EXPECT_EQ(m_engine.countLogLines("Not found sound file: sounds/lost.wav"), 1);
}

TEST_F(QJAudioControllerTTest, RecordReadBeforeTheFirstPlayDoesNotSkipThePreload)
{
    // Reading alone makes an empty record. If play() took an existing record as proof that the
    // files were loaded, it would have no file to play here.
    sound().getFreeConParam("Share:one");
    const int audioId = sound().play("Share:one");
    EXPECT_NE(audioId, -1);
    EXPECT_EQ(stateOf(audioId), engine::AudioEngine::kStatePlaying);
}

TEST_F(QJAudioControllerTTest, ClearAllExceptReleasesEverythingButTheListedKeys)
{
    sound().preload("Share");
    const int a = sound().play("Keep:a");
    sound().play("Keep:b");

    sound().clearAllExcept("Keep:a");
    EXPECT_TRUE(sound().isPlaying("Keep:a"));
    // Effects are registered by file, not by sound key: "kept" is the file of Keep:a and "other"
    // that of Keep:b.
    EXPECT_NE(VKUtils::getEffectIndexByKey("kept"), -1);
    // Keep:b lost its record; its sound plays on, released files never cut a playing sound.
    EXPECT_FALSE(sound().isPlaying("Keep:b"));
    EXPECT_EQ(VKUtils::getEffectIndexByKey("other"), -1);
    EXPECT_EQ(VKUtils::getEffectIndexByKey("shared"), -1);

    sound().clearAllExcept();
    EXPECT_FALSE(sound().isPlaying("Keep:a"));
    // The record is gone but the sound is not: isPlaying() goes by the record, this state by the
    // audio engine.
    EXPECT_EQ(stateOf(a), engine::AudioEngine::kStatePlaying);
    EXPECT_EQ(VKUtils::getEffectIndexByKey("kept"), -1);
    // The file counts went too, so the next preload registers the files again.
    sound().preload("Share");
    // One failed try from the first preload and one from this one make 2. With the old file counts
    // still in place it would stay at 1.
    EXPECT_EQ(m_engine.countLogLines("Not found sound file: sounds/lost.wav"), 2);
    EXPECT_NE(VKUtils::getEffectIndexByKey("shared"), -1);
}

// The sample table "configXml/SoundTemplate.xml" that the game ships: every key the game plays, each row
// sounding and pointing at files that exist under base names of their own.
class SampleSoundTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rows are shared, and the fixture above loads a table of its own; the reset makes
        // Tem() read them anew for these tests.
        SoundTemplate::reset();
        // A failed assert in SetUp() makes gtest skip the test body, so the row checks do not run
        // on a table that was not parsed.
        ASSERT_TRUE(m_table.parse("configXml/SoundTemplate.xml"));
    }

    void TearDown() override
    {
        SoundTemplate::reset();
        ConfigLanguageSetting::release();
    }

    engine::TestEngine m_engine;
    XmlTable m_table;
};

TEST_F(SampleSoundTableTest, EveryRowSoundsFromFilesOfItsOwn)
{
    std::set<std::string> baseNames;
    int rowCount = 0;
    for (const auto& entry : m_table.queryAttributes())
    {
        SCOPED_TRACE(entry.first);
        ASSERT_NE(entry.second, nullptr);
        const XmlTableAttributes& row = *entry.second;
        ++rowCount;
        // The row's first attribute is its key.
        EXPECT_EQ(row.convertToString("Key"), entry.first);
        EXPECT_NE(entry.first.find(':'), std::string::npos);
        EXPECT_GT(row.convertToFloat("Volume"), 0.0f);

        std::vector<std::string> paths;
        // Name holds one or more paths joined by colons, so "a.wav:b.wav" gives two.
        Controller::split(row.convertToString("Name"), ":", paths);
        for (const std::string& path : paths)
        {
            EXPECT_FALSE(path.empty());
            EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(path)) << path;
            // Effects are registered under their base name, so files of one name in two folders
            // would share an entry. insert() answers false in second for such a repeat, and also
            // when two rows list the same file.
            EXPECT_TRUE(baseNames.insert(VKUtils::getEffectKeyByFileName(path)).second) << path;
        }
    }
    // A table that parses but holds few rows would pass the loop with little checked; this lower
    // bound catches it.
    EXPECT_GE(rowCount, 200);
}

TEST_F(SampleSoundTableTest, RowsTheGameCountsOn)
{
    struct Case
    {
        const char* key;
        bool isLoop;
        // Empty means no mutex partner. The two looping P003 rows name themselves.
        const char* mutex;
    };
    const Case cases[] = {
        {"Common:walk", true, ""},
        {"Common:run", true, ""},
        {"Common:button", false, ""},
        {"Common:button1", false, ""},
        {"P201:homepage2", false, ""},
        {"P003:sfx_09", true, "P003:sfx_09"},
        {"P003:sfx_11", true, "P003:sfx_11"},
        {"P001:vo_07", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const SoundTemplate* row = SoundTemplate::Tem(c.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->IsLoop, c.isLoop);
        EXPECT_EQ(row->Mutex, c.mutex);
        // A delayed play answers a stale id; callers keep these rows' ids.
        EXPECT_EQ(row->Delay, 0.0f);
    }
}

TEST_F(SampleSoundTableTest, KeysTheGameBuildsFromPatternsAreRows)
{
    std::vector<std::string> keys = {"BGM:bgm1", "BGM:bgm2", "BGM:bgm3", "BGM:bgm4", "BGM:bgmp012", "P011:BGM01",
        "P011:BGM02", "P011:BGM03", "Velli:happy", "Effect:skip", "Effect:changeItem", "Effect:point",
        "P101:p031_name", "P009:sfx_22"};
    // The longest key built here, "P011:guitar_hold1", has 17 characters. snprintf cuts anything
    // over 31, and a cut key would then fail the check at the end.
    char key[32];
    for (const char* friendName : {"Boy", "Dragon", "Alien", "Primitive", "Vampire", "Wolf", "Zombie"})
    {
        for (const char* format : {"%s:happy", "%s:find"})
        {
            std::snprintf(key, sizeof(key), format, friendName);
            keys.push_back(key);
        }
    }
    for (int n = 1; n <= 11; ++n)
    {
        std::snprintf(key, sizeof(key), "P101:p%03d_name", n);
        keys.push_back(key);
    }
    // sfx_12 to sfx_21 come from the loop; sfx_22 is in the list above, so the run covers 12 to
    // 22.
    for (int n = 12; n <= 21; ++n)
    {
        std::snprintf(key, sizeof(key), "P009:sfx_%02d", n);
        keys.push_back(key);
    }
    for (int n = 1; n <= 3; ++n)
    {
        std::snprintf(key, sizeof(key), "P011:guitar_hold%d", n);
        keys.push_back(key);
    }
    for (const std::string& k : keys)
        EXPECT_TRUE(Controller::hasSoundKey(k)) << k;
}
