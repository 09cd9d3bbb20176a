/*
 * Plays one background music track and a registry of effects on the shared audio engine, and keeps
 * a mute choice for each in the key-value store. The music is told apart from the effects by
 * bgMusicEffectId in the shared state, which most calls on music test first and calls on all
 * effects hand to the engine. An effect is registered as a key and a path at the same index of two
 * vectors, then found by key and played by index. Volume fades run as repeating scheduler
 * callbacks that step their own record and unschedule themselves at the end.
 */
#include "framework/services/VKUtils.h"

#include "framework/services/VKUtilsState.h"
#include "framework/services/VKUtilsTimer.h"
#include "platform/audio/AudioEngine.h"
#include "platform/log/Log.h"
#include "platform/scene/Director.h"
#include "platform/scheduler/Scheduler.h"
#include "platform/store/KeyValueStore.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace
{

engine::AudioEngine& audio()
{
    return engine::AudioEngine::getInstance();
}

// A negative cache means the store has not been read yet. The first call reads it and later calls
// answer from memory. A stored value other than 1 counts as not muted.
bool readMute(int& cache, const char* key)
{
    if (cache < 0)
        cache = engine::KeyValueStore::getInstance().getIntegerForKey(key, 0) == 1 ? 1 : 0;
    return cache == 1;
}

// Cache and store change together, because readMute does not go back to the store once the cache
// is filled.
void storeMute(int& cache, const char* key, bool mute)
{
    cache = mute ? 1 : 0;
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey(key, cache);
    store.flush();
}

// Tells only that an id is held, not that the engine still knows the track; playBackgroundMusic
// checks the engine's state as well.
bool hasMusicTrack()
{
    return vkUtilsState().bgMusicEffectId != engine::AudioEngine::kInvalidId;
}

// The music's volume is always set with the bypass flag, and held at 0 while music is muted.
void setMusicVolume(float volume)
{
    const VKUtilsState& state = vkUtilsState();
    audio().setVolume(state.bgMusicEffectId, VKUtils::getIsBGMusicMute() ? 0.0f : volume, true);
}

// The progress of one fade, kept between scheduler runs by the closure made in
// setEffectVolumeFadeTo.
struct Fade
{
    int id = engine::AudioEngine::kInvalidId;
    float duration = 0.0f;
    float toVolume = 0.0f;
    bool stopWhenDone = false;
    VKUtils::FadeDone onDone;
    bool hasStarted = false;
    // Read on the first run, not when the fade is requested, so volume changes made during the
    // delay are taken into account.
    float startVolume = 0.0f;
    float elapsed = 0.0f;
};

// The music goes through setMusicVolume so that a fade cannot make muted music audible.
void setFadeVolume(int id, float volume)
{
    if (id == vkUtilsState().bgMusicEffectId)
        setMusicVolume(volume);
    else
        audio().setVolume(id, volume);
}

void stepFade(Fade& fade, const std::string& key, float dt)
{
    if (!fade.hasStarted)
    {
        // The first run comes after the delay; the fade's own time starts there.
        fade.hasStarted = true;
        fade.startVolume = std::max(0.0f, audio().getVolume(fade.id));
    }
    else
    {
        fade.elapsed += dt;
    }
    // A duration of 0 or less fails this test on the first run, so the volume jumps straight to
    // its target and the division below never sees a zero.
    if (fade.elapsed < fade.duration)
    {
        // Linear in time: from 1.0 to 0.2 over 2 seconds, 0.5 seconds in, this gives 1.0 + (-0.8)
        // * 0.5 / 2 = 0.8.
        setFadeVolume(fade.id, fade.startVolume + (fade.toVolume - fade.startVolume) * fade.elapsed / fade.duration);
        return;
    }
    // The second test matters when no music is held: a fade on kInvalidId would otherwise match
    // and overwrite bgMusicVolume.
    const bool isMusic = fade.id == vkUtilsState().bgMusicEffectId && hasMusicTrack();
    // The target is set exactly, since the last step usually lands past the duration.
    setFadeVolume(fade.id, fade.toVolume);
    if (isMusic)
        vkUtilsState().bgMusicVolume = fade.toVolume;
    if (fade.stopWhenDone)
    {
        if (isMusic)
            VKUtils::stopBackgroundMusic();
        else
            VKUtils::stopEffect(fade.id);
    }
    // Unscheduled before onDone runs, so onDone may start another fade; the closure (and fade) stay alive
    // until this run returns.
    VKUtils::FadeDone onDone = std::move(fade.onDone);
    engine::Director::getInstance()->getScheduler()->unschedule(key, VKUtilsTimer::getInstance());
    if (onDone)
        onDone();
}

} // namespace

bool VKUtils::getIsBGMusicMute()
{
    return readMute(vkUtilsState().bgMusicMute, "isBGMusicMute");
}

bool VKUtils::getIsEffectMute()
{
    return readMute(vkUtilsState().effectMute, "isEffectMute");
}

// The track keeps running at volume 0 while muted, so unmuting only has to bring back
// bgMusicVolume.
void VKUtils::setIsBGMusicMute(bool mute)
{
    VKUtilsState& state = vkUtilsState();
    if (getIsBGMusicMute() == mute)
        return;
    // Must come before setMusicVolume, which reads the new mute value through getIsBGMusicMute.
    storeMute(state.bgMusicMute, "isBGMusicMute", mute);
    if (state.bgMusicIsPlaying && hasMusicTrack())
        setMusicVolume(state.bgMusicVolume);
}

void VKUtils::setIsEffectMute(bool mute)
{
    VKUtilsState& state = vkUtilsState();
    if (getIsEffectMute() == mute)
        return;
    storeMute(state.effectMute, "isEffectMute", mute);
    audio().setMasterVolume(mute ? 0.0f : 1.0f, state.bgMusicEffectId);
}

int VKUtils::playBackgroundMusic(const std::string& path, float volume)
{
    VKUtilsState& state = vkUtilsState();
    // Asking for the track already held returns its id without a restart and ignores the volume
    // given; a paused track stays paused. One the engine no longer knows is started again.
    if (path == state.currentBGMusic && hasMusicTrack()
        && audio().getState(state.bgMusicEffectId) != engine::AudioEngine::kStateUnknown)
        return state.bgMusicEffectId;
    state.currentBGMusic = path;
    state.bgMusicIsPlaying = true;
    // The wanted volume is remembered even while muted, so that setIsBGMusicMute can restore it
    // later.
    state.bgMusicVolume = volume;
    if (hasMusicTrack())
        audio().stop(state.bgMusicEffectId);
    state.bgMusicEffectId = audio().play(path, true, getIsBGMusicMute() ? 0.0f : volume, true);
    return state.bgMusicEffectId;
}

void VKUtils::stopBackgroundMusic()
{
    VKUtilsState& state = vkUtilsState();
    if (hasMusicTrack())
        audio().stop(state.bgMusicEffectId);
    // Without this reset hasMusicTrack would stay true, and later calls would act on a stopped id.
    state.bgMusicEffectId = engine::AudioEngine::kInvalidId;
    state.bgMusicIsPlaying = false;
    state.currentBGMusic.clear();
}

// While muted, or with no track, the volume is only remembered and applied on unmuting or by
// resumeGameSound.
void VKUtils::setBackgroundMusicVolume(float volume)
{
    VKUtilsState& state = vkUtilsState();
    state.bgMusicVolume = volume;
    if (!getIsBGMusicMute() && hasMusicTrack())
        audio().setVolume(state.bgMusicEffectId, volume, true);
}

float VKUtils::getBackgroundMusicVolume()
{
    return vkUtilsState().bgMusicVolume;
}

// bgMusicIsPlaying stays true during a pause, so a mute change still reaches the paused track.
void VKUtils::pauseBackgroundMusic()
{
    if (hasMusicTrack())
        audio().pause(vkUtilsState().bgMusicEffectId);
}

void VKUtils::resumeBackgroundMusic()
{
    if (hasMusicTrack())
        audio().resume(vkUtilsState().bgMusicEffectId);
}

int VKUtils::getBackgroundMusicId()
{
    return vkUtilsState().bgMusicEffectId;
}

// Silences through the master volume and pauses nothing. The mute choices are not touched, so
// resumeGameSound can decide from them what to bring back.
void VKUtils::pauseGameSound()
{
    audio().setMasterVolume(0.0f, engine::AudioEngine::kInvalidId);
}

void VKUtils::resumeGameSound()
{
    VKUtilsState& state = vkUtilsState();
    if (!getIsBGMusicMute() && hasMusicTrack())
        audio().setVolume(state.bgMusicEffectId, state.bgMusicVolume, true);
    if (!getIsEffectMute())
        audio().setMasterVolume(1.0f, state.bgMusicEffectId);
}

void VKUtils::pauseSound3x()
{
    // Every sound playing now, those the scenes started on the audio engine directly included; sounds the
    // game paused itself stay paused through resumeSound.
    VKUtilsState& state = vkUtilsState();
    for (int id : audio().getPlayingIds())
    {
        audio().pause(id);
        // Ids are appended, so a second call before resumeSound adds the sounds started in between
        // and one resume covers both groups.
        state.backgroundPausedSounds.push_back(id);
    }
}

void VKUtils::resumeSound()
{
    VKUtilsState& state = vkUtilsState();
    for (int id : state.backgroundPausedSounds)
        audio().resume(id);
    state.backgroundPausedSounds.clear();
}

// A missing file is logged and not registered, so playing its key later gives kInvalidId. Keys are
// not checked for duplicates: a repeated key adds an entry, but lookups find the first one.
void VKUtils::addEffect(const std::string& key, const std::string& path)
{
    if (!fileExists(path))
    {
        engine::Log::print(engine::LogPriority::Debug, "VKUtils", "WARNING addEffect: Not found sound file: %s",
            path.c_str());
        return;
    }
    VKUtilsState& state = vkUtilsState();
    // Both vectors must grow together, because an index found in one is used in the other.
    state.effectKeyVector.push_back(key);
    state.effectVector.push_back(path);
    audio().preload(path);
}

void VKUtils::addEffect(const std::string& path)
{
    addEffect(getEffectKeyByFileName(path), path);
}

// Compares keys, not paths: after "sfx/hit.mp3", the file "ui/hit.mp3" has the same key "hit" and
// is skipped.
void VKUtils::addEffectOnce(const std::string& path)
{
    const std::string key = getEffectKeyByFileName(path);
    if (getEffectIndexByKey(key) < 0)
        addEffect(key, path);
}

int VKUtils::getEffectIndexByKey(const std::string& key)
{
    const std::vector<std::string>& keys = vkUtilsState().effectKeyVector;
    const auto found = std::find(keys.begin(), keys.end(), key);
    return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

std::string VKUtils::getEffectFileNameByKey(const std::string& key)
{
    const int index = getEffectIndexByKey(key);
    return index < 0 ? std::string() : vkUtilsState().effectVector[static_cast<size_t>(index)];
}

// Takes the name between the last "/" and the last ".". "sound/hit.v2.mp3" gives "hit.v2"; in
// "a.b/click" the dot lies before the name, so the result is "click".
std::string VKUtils::getEffectKeyByFileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    const size_t end = dot == std::string::npos || dot < begin ? path.size() : dot;
    return path.substr(begin, end - begin);
}

// Drops only the engine's cached data; the key and path stay registered and can still be played.
void VKUtils::releaseEffect(const std::string& path)
{
    audio().uncache(path);
}

void VKUtils::releaseEffectByKey(const std::string& key)
{
    const int index = getEffectIndexByKey(key);
    if (index >= 0)
        releaseEffect(vkUtilsState().effectVector[static_cast<size_t>(index)]);
}

void VKUtils::clearAllEffectExcept(const std::vector<std::string>& keptPaths)
{
    VKUtilsState& state = vkUtilsState();
    // Key and path go together by index, so a file registered under its own key leaves no stray key.
    std::vector<std::string> keys;
    std::vector<std::string> paths;
    for (size_t i = 0; i < state.effectVector.size(); ++i)
    {
        const std::string& path = state.effectVector[i];
        // Entries are matched by their full registered path, not by key.
        if (std::find(keptPaths.begin(), keptPaths.end(), path) != keptPaths.end())
        {
            keys.push_back(state.effectKeyVector[i]);
            paths.push_back(path);
        }
        else
        {
            releaseEffect(path);
        }
    }
    // Swapped in only after the loop, which still reads the old vectors by index and by reference.
    state.effectKeyVector.swap(keys);
    state.effectVector.swap(paths);
}

void VKUtils::clearEffect()
{
    clearAllEffectExcept(std::vector<std::string>());
}

void VKUtils::clearAllEffect()
{
    clearAllEffectExcept(std::vector<std::string>());
}

// Mute does not skip the play: the master volume is set to 0 first and the caller still gets the
// id from the engine.
int VKUtils::playEffect(const std::string& key, bool loop, float volume)
{
    if (getIsEffectMute())
        audio().setMasterVolumeValue(0.0f);
    return playEffectForce(key, loop, volume);
}

int VKUtils::playEffectForce(const std::string& key, bool loop, float volume)
{
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

int VKUtils::playEffectByIndex(int index, bool loop, float volume)
{
    if (getIsEffectMute())
        audio().setMasterVolumeValue(0.0f);
    return playEffectForceByIndex(index, loop, volume);
}

int VKUtils::playEffectForceByIndex(int index, bool loop, float volume)
{
    const std::vector<std::string>& paths = vkUtilsState().effectVector;
    // Catches the -1 that getEffectIndexByKey returns for an unknown key, as well as indexes gone
    // stale after a clear.
    if (index < 0 || static_cast<size_t>(index) >= paths.size())
        return engine::AudioEngine::kInvalidId;
    const int id = audio().play(paths[static_cast<size_t>(index)], loop, volume);
    return id;
}

void VKUtils::stopEffect(int id)
{
    audio().stop(id);
}

void VKUtils::pauseEffect(int id)
{
    audio().pause(id);
}

void VKUtils::resumeEffect(int id)
{
    audio().resume(id);
}

void VKUtils::stopAllEffect()
{
    audio().stopAll(vkUtilsState().bgMusicEffectId);
}

void VKUtils::pauseAllEffect()
{
    audio().pauseAll(vkUtilsState().bgMusicEffectId);
}

void VKUtils::resumeAllEffect()
{
    audio().resumeAll(vkUtilsState().bgMusicEffectId);
}

void VKUtils::stopAllEffectExcept(const std::vector<int>& keptIds)
{
    // Copied because the music's id is added to it, which keeps the music playing whatever the
    // caller lists.
    std::vector<int> kept = keptIds;
    if (hasMusicTrack())
        kept.push_back(vkUtilsState().bgMusicEffectId);
    audio().stopAllExcept(kept);
}

// A sound still initialising counts as playing, so an effect asked about right after its start is
// not taken for finished.
bool VKUtils::isEffectPlaying(int id)
{
    const int state = audio().getState(id);
    return state == engine::AudioEngine::kStatePlaying || state == engine::AudioEngine::kStateInitialising;
}

bool VKUtils::isEffectPaused(int id)
{
    return audio().getState(id) == engine::AudioEngine::kStatePaused;
}

bool VKUtils::isEffectPlayingOrPaused(int id)
{
    return audio().getState(id) != engine::AudioEngine::kStateUnknown;
}

std::string VKUtils::setEffectVolumeFadeTo(int id, float durationSeconds, float toVolume, float delaySeconds,
    bool stopWhenDone, FadeDone onDone)
{
    VKUtilsState& state = vkUtilsState();
    // A fresh key for each fade ("_effectTimer1", "_effectTimer2") lets several run side by side
    // without replacing one another. The caller needs it for breakEffectVolumeFade.
    const std::string key = "_effectTimer" + std::to_string(++state.effectTimerCounter);
    // Shared, so copies of the closure step the same progress rather than each their own.
    auto fade = std::make_shared<Fade>();
    fade->id = id;
    fade->duration = durationSeconds;
    fade->toVolume = toVolume;
    fade->stopWhenDone = stopWhenDone;
    fade->onDone = std::move(onDone);
    // Repeats until stepFade unschedules it, which works only with this same key and target.
    engine::Director::getInstance()->getScheduler()->schedule(
        [fade, key](float dt) { stepFade(*fade, key, dt); }, VKUtilsTimer::getInstance(), 0.0f,
        engine::Scheduler::kRepeatForever, delaySeconds, false, key);
    return key;
}

std::string VKUtils::stopEffectFadeOut(int id, float durationSeconds, float delaySeconds, FadeDone onDone)
{
    return setEffectVolumeFadeTo(id, durationSeconds, 0.0f, delaySeconds, true, std::move(onDone));
}

// Leaves the volume where the last step put it; the sound is not stopped and onDone does not run.
void VKUtils::breakEffectVolumeFade(const std::string& key)
{
    engine::Director::getInstance()->getScheduler()->unschedule(key, VKUtilsTimer::getInstance());
}
