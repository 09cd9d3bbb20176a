#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

// One sound file decoded once into the mixer's format: 16-bit stereo at kMixRate.
// Shared between the audio engine's cache and every playing instance of the file, so dropping it from
// the cache never cuts a sound that is still playing. Immutable after decoding; safe to read on any thread.
class AudioClip
{
public:
    static constexpr int kMixRate = 44100;

    // Decodes the whole file (WAV, FLAC, Ogg Vorbis, MP3: whatever the decoding library reads, told by
    // content, not by name). Null and one log line when it can't be opened, has no samples or fails mid-way.
    static std::shared_ptr<const AudioClip> decode(const std::string& fullPath);

    // Seconds of the file's own samples at its own rate; -1 and one log line when the header can't be read.
    // Reads the header only.
    static float readFileDuration(const std::string& fullPath);

    const std::string& getFullPath() const { return m_fullPath; }
    // Length in frames at kMixRate; never 0.
    int64_t getFrameCount() const { return static_cast<int64_t>(m_samples.size() / 2); }
    // Seconds of the decoded file at its own rate (the mixer's frame count may differ by a rounding).
    float getDuration() const { return m_duration; }
    // Interleaved left/right.
    const int16_t* getSamples() const { return m_samples.data(); }

    AudioClip(std::string fullPath, std::vector<int16_t> samples, float duration);

private:
    std::string m_fullPath;
    std::vector<int16_t> m_samples;
    float m_duration;
};

} // namespace engine
