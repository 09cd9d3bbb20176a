/*
 * Drives the sound functions of VKUtils and checks them against the audio engine and the key-value
 * store: one background music track, effects registered under keys, two stored mutes, pauses and
 * timed fades. Tests act through VKUtils and then read the sound's state or volume back by its id;
 * the heard volume drops to 0 under a mute or a game pause. VKUtils, the engine and the store are
 * shared singletons, so a test that loops over cases resets all three before each case. Fades run
 * on engine time and move only while the test steps the engine.
 */
#include "framework/services/VKUtils.h"

#include "VKUtilsTestSupport.h"
#include "platform/audio/AudioEngine.h"
#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Some tests also register this file as an effect. Its key is then "tone500ms", the file name
// without folder and extension.
const char* const kMusic = VELLI_TEST_DATA "/platform/audio/data/tone500ms.wav";
const char* const kOtherMusic = VELLI_TEST_DATA "/platform/audio/data/tone500ms_22050_stereo.wav";
// Registered without a key of its own, this file answers to "button" and the next one to
// "button1".
const char* const kClick = "sounds/common/button.wav";
const char* const kClick1 = "sounds/common/button1.wav";

class VKUtilsSound : public VKUtilsFixture
{
protected:
    engine::AudioEngine& audio() { return engine::AudioEngine::getInstance(); }
    engine::KeyValueStore& store() { return engine::KeyValueStore::getInstance(); }
};

} // namespace

// Background music is one track at a time. Asking for the file that is already playing returns the
// running id, while another file stops the old track first.
TEST_F(VKUtilsSound, SameMusicKeepsItsTrackUntilStopped)
{
    const int first = VKUtils::playBackgroundMusic(kMusic, 0.4f);
    ASSERT_GT(first, 0);
    // The second request asks for 0.9, but the running track is left as it is, so both the heard
    // and the remembered volume stay at 0.4.
    EXPECT_EQ(VKUtils::playBackgroundMusic(kMusic, 0.9f), first);
    EXPECT_FLOAT_EQ(audio().getHeardVolume(first), 0.4f);
    EXPECT_FLOAT_EQ(VKUtils::getBackgroundMusicVolume(), 0.4f);

    const int other = VKUtils::playBackgroundMusic(kOtherMusic, 0.6f);
    EXPECT_NE(other, first);
    EXPECT_EQ(audio().getState(first), engine::AudioEngine::kStateUnknown) << "the old track is stopped";

    VKUtils::stopBackgroundMusic();
    EXPECT_EQ(VKUtils::getBackgroundMusicId(), -1);
    EXPECT_EQ(audio().getState(other), engine::AudioEngine::kStateUnknown);
    // This file was the last one played, yet after the stop it has to start anew. The larger id
    // shows a new track rather than the stopped one handed out again.
    const int again = VKUtils::playBackgroundMusic(kOtherMusic, 0.6f);
    EXPECT_GT(again, other);
}

TEST_F(VKUtilsSound, MutingMusicSilencesItWithoutPausingAndIsStored)
{
    const int music = VKUtils::playBackgroundMusic(kMusic, 0.7f);
    VKUtils::setIsBGMusicMute(true);
    EXPECT_EQ(audio().getHeardVolume(music), 0.0f);
    // The effect queries take any sound id, so they work for the music too. A muted track still
    // counts as playing and only its volume is 0.
    EXPECT_TRUE(VKUtils::isEffectPlaying(music));
    // The default of -1 tells a setting that was never written from a stored 0.
    EXPECT_EQ(store().getIntegerForKey("isBGMusicMute", -1), 1);
    VKUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(audio().getHeardVolume(music), 0.7f);
    EXPECT_EQ(store().getIntegerForKey("isBGMusicMute", -1), 0);

    VKUtils::setIsEffectMute(true);
    EXPECT_EQ(store().getIntegerForKey("isEffectMute", -1), 1);
    EXPECT_FLOAT_EQ(audio().getHeardVolume(music), 0.7f) << "the effects' mute leaves the music";
}

// The settings are loaded lazily. The fixture's constructor has reset VKUtils, so values put in
// the store before the first getter are the ones it finds.
TEST_F(VKUtilsSound, MuteSettingsAreReadFromTheStoreOnFirstUse)
{
    store().setIntegerForKey("isBGMusicMute", 1);
    store().setIntegerForKey("isEffectMute", 0);
    EXPECT_TRUE(VKUtils::getIsBGMusicMute());
    EXPECT_FALSE(VKUtils::getIsEffectMute());
    const int music = VKUtils::playBackgroundMusic(kMusic, 0.7f);
    EXPECT_EQ(audio().getHeardVolume(music), 0.0f);
}

TEST_F(VKUtilsSound, EffectMutedInTheStoreIsSilentFromTheFirstPlay)
{
    const struct
    {
        const char* label;
        int storedMute;
        float heard;
    } cases[] = {
        {"muted", 1, 0.0f},
        {"not muted", 0, 0.8f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The order matters: the reset forgets settings loaded by the previous case, and the new
        // mute must be in the store before playEffect needs it for the first time.
        VKUtils::resetForTests();
        audio().reset();
        store().useMemory();
        store().setIntegerForKey("isEffectMute", c.storedMute);
        VKUtils::addEffect(kClick);
        const int effect = VKUtils::playEffect("button", false, 0.8f);
        // A muted effect still starts and gets a valid id. The mute changes what is heard, not
        // whether the sound plays.
        ASSERT_GT(effect, 0);
        EXPECT_FLOAT_EQ(audio().getHeardVolume(effect), c.heard);
    }
}

// The two mutes are independent, and a pause lies on top of them: it silences both sounds, and the
// resume brings each back to what its own mute allows, so muted music returns to 0 and not to 0.5.
TEST_F(VKUtilsSound, HeardVolumesOverTheFourMuteCombinations)
{
    struct Case
    {
        const char* label;
        bool musicMute;
        bool effectMute;
        float music;
        float effect;
        float musicAfterResume;
        float effectAfterResume;
    };
    const Case cases[] = {
        {"nothing muted", false, false, 0.5f, 0.8f, 0.5f, 0.8f},
        {"music muted", true, false, 0.0f, 0.8f, 0.0f, 0.8f},
        {"effects muted", false, true, 0.5f, 0.0f, 0.5f, 0.0f},
        {"both muted", true, true, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        VKUtils::resetForTests();
        audio().reset();
        store().useMemory();
        VKUtils::setIsBGMusicMute(c.musicMute);
        VKUtils::setIsEffectMute(c.effectMute);
        VKUtils::addEffect(kClick);
        const int music = VKUtils::playBackgroundMusic(kMusic, 0.5f);
        // Looped, so that the effect cannot run out before the checks after the resume.
        const int effect = VKUtils::playEffect("button", true, 0.8f);
        EXPECT_FLOAT_EQ(audio().getHeardVolume(music), c.music);
        EXPECT_FLOAT_EQ(audio().getHeardVolume(effect), c.effect);
        VKUtils::pauseGameSound();
        EXPECT_EQ(audio().getHeardVolume(music), 0.0f);
        EXPECT_EQ(audio().getHeardVolume(effect), 0.0f);
        VKUtils::resumeGameSound();
        EXPECT_FLOAT_EQ(audio().getHeardVolume(music), c.musicAfterResume);
        EXPECT_FLOAT_EQ(audio().getHeardVolume(effect), c.effectAfterResume);
    }
}

TEST_F(VKUtilsSound, UnmutingEffectsRestoresEveryEffectButTheMusic)
{
    // The effect starts under the mute, so its requested 0.8 must be remembered for the unmute to
    // restore.
    VKUtils::setIsEffectMute(true);
    VKUtils::addEffect(kClick);
    const int effect = VKUtils::playEffect("button", true, 0.8f);
    // With the music muted, an unmute that reached beyond the effects would show up as music heard
    // at 0.5.
    VKUtils::setIsBGMusicMute(true);
    const int music = VKUtils::playBackgroundMusic(kMusic, 0.5f);
    VKUtils::setIsEffectMute(false);
    EXPECT_FLOAT_EQ(audio().getHeardVolume(effect), 0.8f);
    EXPECT_EQ(audio().getHeardVolume(music), 0.0f);
}

// The key is what follows the last slash, up to the dot in that part. A dot in a folder name does
// not count: "a.b/c" gives "c". A name that begins with its dot gives an empty key.
TEST_F(VKUtilsSound, EffectKeysComeFromTheFileName)
{
    struct Case
    {
        const char* path;
        const char* key;
    };
    const Case cases[] = {
        {"a/b/click.mp3", "click"},
        {"click", "click"},
        {"click.ogg", "click"},
        {"a.b/c", "c"},
        {"a/b.", "b"},
        {"a/.hidden", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(VKUtils::getEffectKeyByFileName(c.path), c.key);
    }
}

TEST_F(VKUtilsSound, RegistryTakesTheFirstOfTwoFilesWithOneKey)
{
    VKUtils::addEffect("sounds/common/button.wav");
    VKUtils::addEffect("click", kClick1);
    VKUtils::addEffect("button", kClick1);
    // Three files are registered by now, and the lookup by key returns the first match, index 0,
    // so the later file under "button" does not replace the earlier one.
    EXPECT_EQ(VKUtils::getEffectIndexByKey("button"), 0);
    EXPECT_EQ(VKUtils::getEffectFileNameByKey("button"), kClick);
    EXPECT_EQ(VKUtils::getEffectFileNameByKey("click"), kClick1);
    EXPECT_EQ(VKUtils::getEffectIndexByKey("none"), -1);
    EXPECT_EQ(VKUtils::getEffectFileNameByKey("none"), "");

    VKUtils::addEffectOnce(kClick1);
    // The index is 3, not 2, because the second "button" entry took a slot although no key lookup
    // reaches it. The file is already listed under "click" and "button", so addEffectOnce goes by
    // the key "button1" and not by the file.
    EXPECT_EQ(VKUtils::getEffectIndexByKey("button1"), 3);
    VKUtils::addEffectOnce(kClick1);
    // Index 4 would exist if the repeated call had added another entry.
    EXPECT_EQ(VKUtils::playEffectForceByIndex(4), -1) << "added once";
    EXPECT_GT(VKUtils::playEffectForceByIndex(3), 0);
    EXPECT_EQ(VKUtils::playEffectByIndex(-1), -1);
}

// The file is looked for at registration. A missing one gets a warning and no entry, so later
// plays by that key return -1, even the forced one.
TEST_F(VKUtilsSound, MissingFileIsLoggedAndPlaysNothing)
{
    VKUtils::addEffect("missing", "sounds/none.wav");
    EXPECT_TRUE(m_engine.hasLogLine("WARNING addEffect: Not found sound file: sounds/none.wav"));
    EXPECT_EQ(VKUtils::getEffectIndexByKey("missing"), -1);
    EXPECT_EQ(VKUtils::playEffect("missing"), -1);
    EXPECT_EQ(VKUtils::playEffectForce("missing"), -1);
}

TEST_F(VKUtilsSound, ClearAllEffectExceptKeepsTheListedFilesUnderTheirKeys)
{
    VKUtils::addEffect(kClick);
    VKUtils::addEffect("own", kClick1);
    VKUtils::addEffect(kMusic);
    // The exceptions are file names, not keys, and this form needs the closing nullptr to know
    // where its list ends.
    VKUtils::clearAllEffectExcept(kClick1, nullptr);
    EXPECT_EQ(VKUtils::getEffectFileNameByKey("own"), kClick1);
    // The kept entry moves from index 1 to 0, so indexes taken before a clear do not hold
    // afterwards.
    EXPECT_EQ(VKUtils::getEffectIndexByKey("own"), 0);
    EXPECT_EQ(VKUtils::getEffectIndexByKey("button"), -1);
    EXPECT_EQ(VKUtils::getEffectIndexByKey("tone500ms"), -1);
    // The kept file stays under the key it was registered with and does not fall back to its file
    // name.
    EXPECT_EQ(VKUtils::getEffectIndexByKey("button1"), -1);

    VKUtils::addEffect(kMusic);
    VKUtils::clearAllEffectExcept(std::vector<std::string>{kMusic, kClick1});
    EXPECT_EQ(VKUtils::getEffectFileNameByKey("own"), kClick1);
    EXPECT_EQ(VKUtils::getEffectFileNameByKey("tone500ms"), kMusic);
    VKUtils::clearAllEffect();
    EXPECT_EQ(VKUtils::playEffect("own"), -1);
}

TEST_F(VKUtilsSound, ReleasingAPlayingEffectLetsItPlayOn)
{
    VKUtils::addEffect(kMusic);
    const int id = VKUtils::playEffect("tone500ms");
    // Clearing the registered effects does not stop a sound already started from them, and its id
    // can still be queried.
    VKUtils::clearEffect();
    EXPECT_TRUE(VKUtils::isEffectPlaying(id));
}

TEST_F(VKUtilsSound, AllButOperationsNeverTouchTheMusic)
{
    VKUtils::addEffect(kClick);
    const int music = VKUtils::playBackgroundMusic(kMusic, 1.0f);
    // Three plays of one key give three sounds with ids of their own, so each can be kept or
    // stopped apart from the others.
    const int a = VKUtils::playEffect("button", true);
    const int b = VKUtils::playEffect("button", true);
    const int c = VKUtils::playEffect("button", true);

    VKUtils::pauseAllEffect();
    EXPECT_TRUE(VKUtils::isEffectPaused(a));
    EXPECT_TRUE(VKUtils::isEffectPlaying(music));
    VKUtils::resumeAllEffect();
    EXPECT_TRUE(VKUtils::isEffectPlaying(a));

    // The list ends at the first 0, which cannot be mistaken for a sound since played ids are
    // greater than 0. So a and c are kept, and b behind the 0 is stopped.
    VKUtils::stopAllEffectExcept(a, c, 0, b);
    EXPECT_TRUE(VKUtils::isEffectPlaying(a));
    EXPECT_FALSE(VKUtils::isEffectPlayingOrPaused(b)) << "the list ends at the 0";
    EXPECT_TRUE(VKUtils::isEffectPlaying(c));
    EXPECT_TRUE(VKUtils::isEffectPlaying(music));

    // An empty list keeps no effect at all, yet the music is not counted among the effects and
    // plays on.
    VKUtils::stopAllEffectExcept(std::vector<int>());
    EXPECT_FALSE(VKUtils::isEffectPlayingOrPaused(a));
    EXPECT_TRUE(VKUtils::isEffectPlaying(music));
    const int d = VKUtils::playEffect("button", true);
    VKUtils::stopAllEffect();
    EXPECT_FALSE(VKUtils::isEffectPlayingOrPaused(d));
    EXPECT_TRUE(VKUtils::isEffectPlaying(music));
}

TEST_F(VKUtilsSound, BackgroundPauseKeepsTheGamesOwnPause)
{
    VKUtils::addEffect(kClick);
    const int music = VKUtils::playBackgroundMusic(kMusic, 1.0f);
    const int paused = VKUtils::playEffect("button", true);
    const int playing = VKUtils::playEffect("button", true);
    // Started on the audio engine directly, so VKUtils did not hand out this id. The background
    // pause must reach it all the same.
    const int direct = audio().play(kClick, true);
    VKUtils::pauseEffect(paused);

    VKUtils::pauseSound3x();
    EXPECT_TRUE(VKUtils::isEffectPaused(music));
    EXPECT_TRUE(VKUtils::isEffectPaused(playing));
    EXPECT_TRUE(VKUtils::isEffectPaused(direct)) << "a scene's own sound goes quiet too";
    VKUtils::resumeSound();
    EXPECT_TRUE(VKUtils::isEffectPlaying(music));
    EXPECT_TRUE(VKUtils::isEffectPlaying(playing));
    EXPECT_TRUE(VKUtils::isEffectPlaying(direct));
    // This one was paused by the game before the background pause, so the resume must leave it
    // paused.
    EXPECT_TRUE(VKUtils::isEffectPaused(paused));
}

TEST_F(VKUtilsSound, FadeReachesItsMidpointAndEnd)
{
    VKUtils::addEffect(kClick);
    const int id = VKUtils::playEffect("button", true, 1.0f);
    int done = 0;
    // After the id come the duration of 1 s, the target volume 0 and the delay of 0.5 s, so the
    // fade runs from 0.5 s to 1.5 s.
    const std::string key = VKUtils::setEffectVolumeFadeTo(id, 1.0f, 0.0f, 0.5f, false, [&done] { ++done; });
    EXPECT_EQ(key, "_effectTimer1");
    m_engine.stepSeconds(0.5f);
    m_engine.step();
    EXPECT_FLOAT_EQ(audio().getVolume(id), 1.0f) << "the fade starts after its delay";
    m_engine.stepSeconds(0.5f);
    // About 1 s has passed, half of it fading, so the volume is near 0.5. The tolerance allows for
    // the fade moving in whole frames.
    EXPECT_NEAR(audio().getVolume(id), 0.5f, 0.02f);
    // This takes the time just past 1.5 s, where the volume must be exactly 0 and not merely close
    // to it.
    m_engine.stepSeconds(0.55f);
    EXPECT_EQ(audio().getVolume(id), 0.0f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(VKUtils::isEffectPlaying(id)) << "not stopped without stopWhenDone";
    // Further frames show that the finished fade does not call onDone again.
    m_engine.step(10);
    EXPECT_EQ(done, 1);
}

TEST_F(VKUtilsSound, ZeroDurationFadeEndsAtItsFirstRunAndStopsTheSound)
{
    VKUtils::addEffect(kClick);
    const int id = VKUtils::playEffect("button", true, 1.0f);
    int done = 0;
    EXPECT_EQ(VKUtils::stopEffectFadeOut(id, 0.0f, 0.0f, [&done] { ++done; }), "_effectTimer1");
    // One frame is enough: without a duration there is nothing to step through, so the first run
    // sets the end, stops the sound and calls onDone.
    m_engine.step();
    EXPECT_FALSE(VKUtils::isEffectPlayingOrPaused(id));
    EXPECT_EQ(done, 1);
}

TEST_F(VKUtilsSound, MusicFadeStopsThroughStopBackgroundMusicAndBreakSkipsOnDone)
{
    const int music = VKUtils::playBackgroundMusic(kMusic, 1.0f);
    VKUtils::stopEffectFadeOut(music, 0.2f, 0.0f, nullptr);
    m_engine.stepSeconds(0.3f);
    // The id is back at -1, as after stopBackgroundMusic. Stopping the bare sound would leave
    // VKUtils holding the id of a dead track.
    EXPECT_EQ(VKUtils::getBackgroundMusicId(), -1);
    EXPECT_FALSE(VKUtils::isEffectPlayingOrPaused(music));
    EXPECT_EQ(VKUtils::getBackgroundMusicVolume(), 0.0f);

    VKUtils::addEffect(kClick);
    const int id = VKUtils::playEffect("button", true, 1.0f);
    int done = 0;
    const std::string key = VKUtils::setEffectVolumeFadeTo(id, 1.0f, 0.0f, 0.0f, true, [&done] { ++done; });
    m_engine.stepSeconds(0.5f);
    // Broken halfway through a 1 s fade. The volume stays where it was, and neither the requested
    // stop nor onDone happens.
    VKUtils::breakEffectVolumeFade(key);
    // Read back rather than written as a number, since the exact volume depends on how many frames
    // have run.
    const float held = audio().getVolume(id);
    m_engine.stepSeconds(1.0f);
    EXPECT_EQ(audio().getVolume(id), held);
    EXPECT_TRUE(VKUtils::isEffectPlaying(id));
    EXPECT_EQ(done, 0);
}

TEST_F(VKUtilsSound, MusicFadeBypassesTheEffectsMuteAndStaysSilentWhileMusicIsMuted)
{
    const int music = VKUtils::playBackgroundMusic(kMusic, 0.2f);
    VKUtils::setIsEffectMute(true);
    VKUtils::setEffectVolumeFadeTo(music, 0.2f, 0.8f, 0.0f, false, nullptr);
    m_engine.stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(audio().getHeardVolume(music), 0.8f);
    EXPECT_FLOAT_EQ(VKUtils::getBackgroundMusicVolume(), 0.8f);

    VKUtils::setIsBGMusicMute(true);
    // The fade goes on under the music mute, but in the remembered volume alone: it reaches 1.0
    // while nothing is heard, and the unmute then brings out 1.0 rather than the 0.8 from before.
    VKUtils::setEffectVolumeFadeTo(music, 0.2f, 1.0f, 0.0f, false, nullptr);
    m_engine.stepSeconds(0.1f);
    EXPECT_EQ(audio().getHeardVolume(music), 0.0f);
    m_engine.stepSeconds(0.2f);
    EXPECT_EQ(audio().getHeardVolume(music), 0.0f);
    EXPECT_FLOAT_EQ(VKUtils::getBackgroundMusicVolume(), 1.0f);
    VKUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(audio().getHeardVolume(music), 1.0f);
}
