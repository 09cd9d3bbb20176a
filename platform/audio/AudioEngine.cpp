// Every sound is an instance in one id-ordered map, shared with the SDL mixing thread under m_mutex. The
// mixer never frees anything: a sound that reaches its end is only marked, and update() takes it out on
// the main thread, drops its data outside the lock and then runs its finish callback. That one path serves
// both devices, so the null device behaves like the real one, only on the frame clock.
#include "platform/audio/AudioEngine.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/files/FileUtils.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine
{

namespace
{

// The null device mixes a long frame in pieces of this many frames, so its buffer stays small.
constexpr int kNullChunkFrames = 4096;

// Clamps to 0..1. The negated comparison also sends NaN to 0, which a plain "volume <= 0" test
// would let through to the mixer.
float clampVolume(float volume)
{
    if (!(volume > 0.0f))
        return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

} // namespace

AudioEngine& AudioEngine::getInstance()
{
    static AudioEngine instance;
    return instance;
}

AudioEngine::AudioEngine() = default;

AudioEngine::~AudioEngine()
{
    // Closing joins the mixing thread, which takes m_mutex: never close while holding it.
    m_output.reset();
}

bool AudioEngine::useDevice(Device device)
{
    if (device == getDevice())
        return true;
    if (device == Device::Null)
    {
        // Closed without holding m_mutex, for the same reason as in the destructor. m_instances is
        // not touched, so each sound goes on from the frame the device had reached.
        m_output.reset();
        // A fraction left from an earlier spell on the null device must not be added to the first
        // tick of this one.
        m_pendingFrames = 0.0;
        return true;
    }
    // The callback holds a bare this pointer, so the output has to be closed before the engine's
    // other members go; the destructor does that explicitly.
    std::unique_ptr<SdlAudioOutput> output =
        SdlAudioOutput::open([this](float* out, int frames) { mixFromDevice(out, frames); });
    if (!output)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_output = std::move(output);
    return true;
}

AudioEngine::Device AudioEngine::getDevice() const
{
    return m_output ? Device::Sdl : Device::Null;
}

// Looks for the clip in three places, cheapest first: the cache, the sounds still in m_instances,
// then the file itself. The caller's name is used only for the log line.
std::shared_ptr<const AudioClip> AudioEngine::findOrDecode(const std::string& path, const char* caller)
{
    FileUtils& files = FileUtils::getInstance();
    if (path.empty() || !files.isFileExist(path))
    {
        ENGINE_LOG("%s: file not found: %s", caller, path.c_str());
        return nullptr;
    }
    // The resolved path is the cache key, so two names that resolve to the same file share one
    // clip.
    const std::string fullPath = files.fullPathForFilename(path);
    auto cached = m_cache.find(fullPath);
    if (cached != m_cache.end())
        return cached->second;
    std::shared_ptr<const AudioClip> clip;
    {
        // After uncache() a sound may still hold the clip, and taking it from there avoids a
        // second copy in memory. The lock ends before decoding, so a slow decode never holds up
        // the mixing thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_instances)
        {
            if (entry.second.clip->getFullPath() == fullPath)
            {
                clip = entry.second.clip;
                break;
            }
        }
    }
    if (!clip)
        clip = AudioClip::decode(fullPath);
    // A failed decode is not remembered, so the next call for the same path tries the file again.
    if (clip)
        m_cache[fullPath] = clip;
    return clip;
}

// Everything slow, the lookup and the decode, happens before the lock is taken. Once the instance
// is in the map the mixer can pick it up in its next block.
int AudioEngine::play(const std::string& path, bool loop, float volume, bool bypassMaster)
{
    std::shared_ptr<const AudioClip> clip = findOrDecode(path, "AudioEngine::play");
    if (!clip)
        return kInvalidId;
    Instance instance;
    instance.path = path;
    instance.clip = std::move(clip);
    instance.isLooping = loop;
    instance.isBypassingMaster = bypassMaster;
    instance.ownVolume = clampVolume(volume);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Worked out under the lock and stored, so the mixer needs only one multiplier per sound. Own
    // 0.8 with master 0.5 is heard at 0.4, or at 0.8 with the bypass flag.
    instance.heardVolume =
        bypassMaster ? instance.ownVolume : clampVolume(instance.ownVolume * m_masterVolume);
    // The SDL device plays it from the next mixed sample; only the frame clock owes it the whole tick.
    instance.isStartedThisTick = m_isInTick && !m_output;
    // Only a play that got its clip uses up a number. Growing ids also keep the map in starting
    // order, which the finish callbacks follow.
    const int id = m_nextId++;
    m_instances.emplace(id, std::move(instance));
    return id;
}

bool AudioEngine::preload(const std::string& path)
{
    return findOrDecode(path, "AudioEngine::preload") != nullptr;
}

void AudioEngine::uncache(const std::string& path)
{
    m_cache.erase(FileUtils::getInstance().fullPathForFilename(path));
}

void AudioEngine::uncacheAll()
{
    m_cache.clear();
}

// A sound marked as ended but not yet taken out by update() counts as unknown here. The pointer is
// good only while the caller holds m_mutex, since update() or a stop may erase the entry.
AudioEngine::Instance* AudioEngine::findLive(int id)
{
    auto found = m_instances.find(id);
    return found == m_instances.end() || found->second.hasEnded ? nullptr : &found->second;
}

const AudioEngine::Instance* AudioEngine::findLive(int id) const
{
    auto found = m_instances.find(id);
    return found == m_instances.end() || found->second.hasEnded ? nullptr : &found->second;
}

// The predicate runs under the lock, so it must not call back into the engine. Callers let the
// returned vector go out of scope, which frees clips and callbacks without making the mixer wait.
template <class Predicate>
std::vector<AudioEngine::Instance> AudioEngine::removeWhere(Predicate shouldRemove)
{
    std::vector<Instance> removed;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_instances.begin(); it != m_instances.end();)
    {
        // A sound that has ended by itself is left for update(), which owes it its finish callback.
        if (!it->second.hasEnded && shouldRemove(it->first))
        {
            removed.push_back(std::move(it->second));
            it = m_instances.erase(it);
        }
        else
        {
            ++it;
        }
    }
    return removed;
}

void AudioEngine::stop(int id)
{
    removeWhere([id](int other) { return other == id; });
}

void AudioEngine::stopAll(int exceptId)
{
    // Ids start at 1, so the default of -1 matches no sound and all of them are removed.
    removeWhere([exceptId](int id) { return id != exceptId; });
}

void AudioEngine::stopAllExcept(const std::vector<int>& keptIds)
{
    removeWhere([&keptIds](int id) { return std::find(keptIds.begin(), keptIds.end(), id) == keptIds.end(); });
}

void AudioEngine::pause(int id)
{
    // The mixer skips a paused sound without moving its frame, so resume() goes on from exactly
    // the same sample.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Instance* instance = findLive(id))
        instance->isPaused = true;
}

void AudioEngine::resume(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Instance* instance = findLive(id))
        instance->isPaused = false;
}

void AudioEngine::pauseAll(int exceptId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_instances)
    {
        if (entry.first != exceptId)
            entry.second.isPaused = true;
    }
}

std::vector<int> AudioEngine::getPlayingIds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int> ids;
    for (const auto& entry : m_instances)
    {
        if (!entry.second.isPaused)
            ids.push_back(entry.first);
    }
    return ids;
}

void AudioEngine::resumeAll(int exceptId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_instances)
    {
        if (entry.first != exceptId)
            entry.second.isPaused = false;
    }
}

void AudioEngine::setVolume(int id, float volume, bool bypassMaster)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Instance* instance = findLive(id);
    if (!instance)
        return;
    instance->ownVolume = clampVolume(volume);
    instance->isBypassingMaster = bypassMaster;
    // Overwrites whatever heard volume an earlier setMasterVolume() left. With own 0.5 and master
    // 0.4 this gives 0.2, or 0.5 when bypassing.
    instance->heardVolume =
        bypassMaster ? instance->ownVolume : clampVolume(instance->ownVolume * m_masterVolume);
}

float AudioEngine::getVolume(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Instance* instance = findLive(id);
    return instance ? instance->ownVolume : -1.0f;
}

float AudioEngine::getHeardVolume(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Instance* instance = findLive(id);
    return instance ? instance->heardVolume : -1.0f;
}

void AudioEngine::setMasterVolume(float volume, int exceptId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_masterVolume = clampVolume(volume);
    for (auto& entry : m_instances)
    {
        // The bypass flag is neither consulted nor cleared. A bypassing sound with own volume 1
        // drops to 0.3 when the master is set to 0.3, and its next setVolume() with the flag
        // brings it back.
        if (entry.first != exceptId)
            entry.second.heardVolume = clampVolume(entry.second.ownVolume * m_masterVolume);
    }
}

void AudioEngine::setMasterVolumeValue(float volume)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Not clamped here; the products made from it are. A stored 2 with own volume 0.4 is heard at
    // 0.8, and with own volume 0.9 at 1.
    m_masterVolume = volume;
}

float AudioEngine::getMasterVolume() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_masterVolume;
}

void AudioEngine::setFinishCallback(int id, FinishCallback callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Instance* instance = findLive(id))
        instance->onFinish = std::move(callback);
}

int AudioEngine::getState(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Instance* instance = findLive(id);
    if (!instance)
        return kStateUnknown;
    return instance->isPaused ? kStatePaused : kStatePlaying;
}

float AudioEngine::getDuration(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Instance* instance = findLive(id);
    return instance ? instance->clip->getDuration() : -1.0f;
}

// A cached clip answers without opening the file. Otherwise only the header is read and nothing is
// added to the cache.
float AudioEngine::getFileDuration(const std::string& path)
{
    FileUtils& files = FileUtils::getInstance();
    if (path.empty() || !files.isFileExist(path))
    {
        ENGINE_LOG("AudioEngine::getFileDuration: file not found: %s", path.c_str());
        return -1.0f;
    }
    const std::string fullPath = files.fullPathForFilename(path);
    auto cached = m_cache.find(fullPath);
    if (cached != m_cache.end())
        return cached->second->getDuration();
    return AudioClip::readFileDuration(fullPath);
}

float AudioEngine::getCurrentTime(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Instance* instance = findLive(id);
    return instance ? static_cast<float>(static_cast<double>(instance->frame) / AudioClip::kMixRate) : -1.0f;
}

bool AudioEngine::setCurrentTime(int id, float seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Instance* instance = findLive(id);
    if (!instance)
        return false;
    // Half a second becomes frame 22050. The negated test below turns negative and NaN positions
    // into 0, and the upper limit is the frame count itself, one past the last sample; the mixer
    // then ends or wraps the sound on its next pass.
    const double frame = std::floor(static_cast<double>(seconds) * AudioClip::kMixRate);
    const int64_t last = instance->clip->getFrameCount();
    instance->frame = !(frame > 0.0) ? 0 : std::min(static_cast<int64_t>(frame), last);
    return true;
}

// Adds every audible sound into out and moves its position by the same number of frames, whichever
// device asked. The sum is not limited here, so it may leave -1..1.
void AudioEngine::mixLocked(float* out, int frames)
{
    // Sounds are added on top of each other, so the buffer must start at zero; this also gives
    // silence in the background.
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    if (m_isInBackground)
        return;
    constexpr float kSampleScale = 1.0f / 32768.0f;
    for (auto& entry : m_instances)
    {
        Instance& instance = entry.second;
        if (instance.isPaused || instance.hasEnded || instance.isStartedThisTick)
            continue;
        const int64_t length = instance.clip->getFrameCount();
        const int16_t* samples = instance.clip->getSamples();
        // Scales 16-bit samples to -1..1 and applies the volume in one multiplication: sample
        // 16384 at volume 0.5 becomes 0.25.
        const float gain = instance.heardVolume * kSampleScale;
        int done = 0;
        while (done < frames)
        {
            // Copies up to the end of the block or of the clip, whichever is nearer. A loop of
            // 1000 frames at frame 900 asked for 256 gives 100, wraps to 0 and gives 156 more. The
            // loop terminates because a clip is never empty.
            const int64_t count = std::min<int64_t>(frames - done, length - instance.frame);
            const int16_t* from = samples + instance.frame * 2;
            float* to = out + static_cast<size_t>(done) * 2;
            for (int64_t i = 0; i < count * 2; ++i)
                to[i] += static_cast<float>(from[i]) * gain;
            instance.frame += count;
            done += static_cast<int>(count);
            if (instance.frame >= length)
            {
                if (!instance.isLooping)
                {
                    // Only marked, even when the end falls exactly on the end of the block. The
                    // rest of the block keeps the silence or the other sounds already in it.
                    instance.hasEnded = true;
                    break;
                }
                instance.frame = 0;
            }
        }
    }
}

void AudioEngine::mixFromDevice(float* out, int frames)
{
    // Runs on SDL's audio thread and waits whenever the main thread holds the lock, so code under
    // m_mutex has to stay short.
    std::lock_guard<std::mutex> lock(m_mutex);
    mixLocked(out, frames);
}

void AudioEngine::beginFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_isInTick = true;
}

// Works in three steps: advance the null device, take ended sounds out of the map, run their
// callbacks. With the SDL device, or a dt of zero or less, the first step is skipped but finished
// sounds are still collected.
void AudioEngine::update(float dt)
{
    if (!m_output && dt > 0.0f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_isInBackground)
        {
            // Fractions of a frame carry over, so sixty ticks of 1/60 s consume exactly one second.
            m_pendingFrames += static_cast<double>(dt) * AudioClip::kMixRate;
            // At dt = 1/64 s a tick is worth 689.0625 frames: 689 are mixed now and 0.0625 waits,
            // adding one extra frame every sixteen ticks.
            int64_t frames = static_cast<int64_t>(m_pendingFrames);
            m_pendingFrames -= static_cast<double>(frames);
            m_scratch.resize(static_cast<size_t>(kNullChunkFrames) * 2);
            while (frames > 0)
            {
                // A tick of 4410 frames is mixed as 4096 and then 314. The samples are thrown
                // away; only the positions and end marks matter.
                const int chunk = static_cast<int>(std::min<int64_t>(frames, kNullChunkFrames));
                mixLocked(m_scratch.data(), chunk);
                frames -= chunk;
            }
        }
    }
    std::vector<std::pair<int, Instance>> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared after the advance above, so sounds started in this tick have been left out once
        // and take part from the next.
        m_isInTick = false;
        for (auto& entry : m_instances)
            entry.second.isStartedThisTick = false;
        for (auto it = m_instances.begin(); it != m_instances.end();)
        {
            if (it->second.hasEnded)
            {
                ended.emplace_back(it->first, std::move(it->second));
                it = m_instances.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    // The lock is released by now because a callback may call play() or stop(), which take the
    // same non-recursive mutex. The entries were moved out of the map, so changes to it can't
    // disturb this loop.
    for (auto& entry : ended)
    {
        if (entry.second.onFinish)
            entry.second.onFinish(entry.first, entry.second.path);
    }
}

void AudioEngine::pauseForBackground()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A separate flag rather than isPaused on each sound, so the game's own pauses survive.
    // update() checks it too, so no frames pile up to be caught up on return.
    m_isInBackground = true;
}

void AudioEngine::resumeFromBackground()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_isInBackground = false;
}

void AudioEngine::reset()
{
    // Comes first and outside the lock, since closing the SDL device waits for its thread. After
    // it nothing else is mixing.
    useDevice(Device::Null);
    // Declared outside the locked block so that clips and callbacks are destroyed after the mutex
    // is released.
    std::map<int, Instance> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_instances);
        m_masterVolume = 1.0f;
        m_isInBackground = false;
        m_isInTick = false;
        m_pendingFrames = 0.0;
    }
    m_cache.clear();
}

} // namespace engine
