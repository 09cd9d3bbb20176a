#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine
{

class AudioClip;
class SdlAudioOutput;

// Plays sound files by integer id, mixing every playing sound at its heard volume.
// The game uses the one instance from getInstance(), which lives for the whole run; tests may make their own.
//
// Ids start at 1, grow by one per successful play and are never reused by an engine, so an old id never
// addresses a newer sound; -1 is the invalid id. Calls on -1 or on an id the engine no longer knows do
// nothing (getters answer -1).
//
// Volumes: every sound has an own volume (clamped to 0..1) and a bypass flag, both set by its last play or
// setVolume. The heard volume is own x master, or own alone with the bypass flag, clamped to 0..1; it is
// worked out at that call (or by setMasterVolume) and kept, so setMasterVolumeValue changes only later calls.
//
// Clock: with the null device (the default) the sounds advance only in update(dt), by dt worth of samples,
// so positions and finishes follow the frame clock exactly. With the SDL device they advance by the samples
// the device has actually mixed. Either way finish callbacks run from update().
//
// Main thread only. The SDL device's mixing thread is internal and shares the state under a lock.
class AudioEngine
{
public:
    static constexpr int kInvalidId = -1;
    // getState answers: -1 unknown (never played, stopped, finished), 0 initialising, 1 playing, 2 paused.
    // Files are decoded before play answers, so a started sound is 1 at once.
    static constexpr int kStateUnknown = -1;
    static constexpr int kStateInitialising = 0;
    static constexpr int kStatePlaying = 1;
    static constexpr int kStatePaused = 2;

    enum class Device
    {
        Null,
        Sdl,
    };

    // Called once, on the main thread inside update(), in the tick where a non-looping sound reaches its
    // end; never for stop, the stopAll forms or a looping sound. It may play, stop or set callbacks.
    using FinishCallback = std::function<void(int id, const std::string& path)>;

    static AudioEngine& getInstance();

    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Null: sounds advance in update(dt) and go nowhere. Sdl: opens the default output device through SDL2;
    // when that fails, one log line, the null device stays and false. Playing sounds carry over.
    // A host that quits SDL switches back to Null first.
    bool useDevice(Device device);
    Device getDevice() const;

    // Decodes the file (through the file utilities' search paths) on first use and caches it.
    // Answers the new id, or -1 with one log line when the file is missing or can't be decoded.
    // volume is the own volume; bypassMaster makes the master volume not apply.
    [[nodiscard]] int play(const std::string& path, bool loop = false, float volume = 1.0f,
        bool bypassMaster = false);
    // Decodes and caches without playing; false and one log line on failure. A file whose data a playing
    // sound still holds is not decoded again.
    bool preload(const std::string& path);
    // Drops the cached data; sounds playing it play on, and the data goes when the last of them ends.
    void uncache(const std::string& path);
    void uncacheAll();

    void stop(int id);
    void pause(int id);
    void resume(int id);
    // Every sound but exceptId (every sound when it is -1). pauseAll touches playing sounds only,
    // resumeAll paused ones only.
    void stopAll(int exceptId = kInvalidId);
    void pauseAll(int exceptId = kInvalidId);
    // Ids that are playing now (not paused), in ascending order.
    std::vector<int> getPlayingIds() const;
    void resumeAll(int exceptId = kInvalidId);
    // Stops every sound whose id is not in the list (every sound when it is empty).
    void stopAllExcept(const std::vector<int>& keptIds);

    // Sets one sound's own volume and bypass flag and its heard volume from them.
    void setVolume(int id, float volume, bool bypassMaster = false);
    // The own volume, clamped; -1 for an unknown id.
    float getVolume(int id) const;
    // What the mixer applies; -1 for an unknown id.
    float getHeardVolume(int id) const;
    // Clamps to 0..1, stores, and sets every playing or paused sound but exceptId (all when -1) to
    // own x master, bypassing sounds included.
    void setMasterVolume(float volume, int exceptId = kInvalidId);
    // Stores the value as it is; playing sounds keep their heard volume.
    void setMasterVolumeValue(float volume);
    float getMasterVolume() const;

    // Replaces the id's callback; dropped for an unknown id.
    void setFinishCallback(int id, FinishCallback callback);

    int getState(int id) const;
    // Seconds of the decoded file; -1 for an unknown id.
    float getDuration(int id) const;
    // Seconds of a file (from the cache, else from its header); -1 and one log line when it can't be read.
    float getFileDuration(const std::string& path);
    // Seconds from the start of the sound, wrapped for loops; frozen while paused; -1 for an unknown id.
    float getCurrentTime(int id) const;
    // Moves the sound to seconds, clamped to its length; false for an unknown id.
    bool setCurrentTime(int id, float seconds);

    // The director calls this at the start of every tick it runs. With the null device a sound started from
    // here until update() (by input, an action, a timer) starts its clock in the next tick, as one started
    // between ticks does: that update() does not advance it.
    void beginFrame();
    // The director calls this once per tick with the frame time in seconds. Advances the null device by
    // dt, forgets the sounds that have ended and then runs their finish callbacks in id order.
    void update(float dt);

    // While the app is in the background every sound's clock stands still and nothing is heard; the sounds
    // keep their states, so one paused by the game stays paused after resumeFromBackground.
    void pauseForBackground();
    void resumeFromBackground();

    // For tests sharing getInstance(): stops every sound without callbacks, empties the cache, sets the
    // master volume to 1, the null device and the foreground. Ids go on counting, so none is reused.
    void reset();

private:
    struct Instance
    {
        std::string path;
        std::shared_ptr<const AudioClip> clip;
        int64_t frame = 0;
        bool isLooping = false;
        bool isPaused = false;
        bool isBypassingMaster = false;
        bool hasEnded = false;
        // Started inside the tick now running: the null device leaves it out of this tick's advance.
        bool isStartedThisTick = false;
        float ownVolume = 1.0f;
        float heardVolume = 1.0f;
        FinishCallback onFinish;
    };

    std::shared_ptr<const AudioClip> findOrDecode(const std::string& path, const char* caller);
    // Lock held by the callers of these.
    Instance* findLive(int id);
    const Instance* findLive(int id) const;
    void mixLocked(float* out, int frames);
    void mixFromDevice(float* out, int frames);
    // Takes the sounds out under the lock, so their data is freed after it is released.
    template <class Predicate>
    std::vector<Instance> removeWhere(Predicate shouldRemove);

    mutable std::mutex m_mutex;
    std::map<int, Instance> m_instances;
    std::map<std::string, std::shared_ptr<const AudioClip>> m_cache;
    int m_nextId = 1;
    float m_masterVolume = 1.0f;
    bool m_isInBackground = false;
    bool m_isInTick = false;
    double m_pendingFrames = 0.0;
    std::vector<float> m_scratch;
    std::unique_ptr<SdlAudioOutput> m_output;
};

} // namespace engine
