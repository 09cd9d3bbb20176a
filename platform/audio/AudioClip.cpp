// Decoding reads the file in blocks of 16-bit frames (the library scales float codecs to full range), keeps
// the first two channels (a mono file is copied to both sides) and, for a file at another rate, resamples
// linearly to the mix rate. Linear interpolation was chosen over a windowed filter: the game's sounds are
// short effects and voices, and the mixer then never converts rates while the audio thread waits.
#include "platform/audio/AudioClip.h"

#include "platform/log/Log.h"

#include <sndfile.h>

#include <cmath>
#include <utility>

namespace engine
{

namespace
{

constexpr sf_count_t kBlockFrames = 4096;

struct SndFileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

SndFilePtr openForReading(const std::string& fullPath, SF_INFO& info, const char* caller)
{
    info = SF_INFO{};
    SndFilePtr file(sf_open(fullPath.c_str(), SFM_READ, &info));
    if (!file)
    {
        ENGINE_LOG("%s: cannot decode %s: %s", caller, fullPath.c_str(), sf_strerror(nullptr));
        return nullptr;
    }
    if (info.channels <= 0 || info.samplerate <= 0)
    {
        ENGINE_LOG("%s: cannot decode %s: bad format", caller, fullPath.c_str());
        return nullptr;
    }
    return file;
}

// Stereo at the file's own rate.
bool readStereo(SNDFILE* file, int channels, std::vector<int16_t>& stereo)
{
    std::vector<short> block(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(channels));
    for (;;)
    {
        sf_count_t frames = sf_readf_short(file, block.data(), kBlockFrames);
        if (frames <= 0)
            break;
        for (sf_count_t i = 0; i < frames; ++i)
        {
            const short* frame = &block[static_cast<size_t>(i) * static_cast<size_t>(channels)];
            stereo.push_back(frame[0]);
            stereo.push_back(channels > 1 ? frame[1] : frame[0]);
        }
    }
    return sf_error(file) == SF_ERR_NO_ERROR;
}

std::vector<int16_t> resampleStereo(const std::vector<int16_t>& source, int sourceRate)
{
    const int64_t sourceFrames = static_cast<int64_t>(source.size() / 2);
    const int64_t frames = (sourceFrames * AudioClip::kMixRate + sourceRate / 2) / sourceRate;
    std::vector<int16_t> result(static_cast<size_t>(frames > 0 ? frames : 1) * 2);
    const double step = static_cast<double>(sourceRate) / AudioClip::kMixRate;
    for (int64_t i = 0; i < static_cast<int64_t>(result.size() / 2); ++i)
    {
        double at = static_cast<double>(i) * step;
        int64_t first = static_cast<int64_t>(at);
        if (first >= sourceFrames)
            first = sourceFrames - 1;
        int64_t second = first + 1 < sourceFrames ? first + 1 : first;
        double fraction = at - static_cast<double>(first);
        for (int side = 0; side < 2; ++side)
        {
            double a = source[static_cast<size_t>(first * 2 + side)];
            double b = source[static_cast<size_t>(second * 2 + side)];
            result[static_cast<size_t>(i * 2 + side)] = static_cast<int16_t>(std::lround(a + (b - a) * fraction));
        }
    }
    return result;
}

} // namespace

AudioClip::AudioClip(std::string fullPath, std::vector<int16_t> samples, float duration)
    : m_fullPath(std::move(fullPath)), m_samples(std::move(samples)), m_duration(duration)
{
}

std::shared_ptr<const AudioClip> AudioClip::decode(const std::string& fullPath)
{
    SF_INFO info;
    SndFilePtr file = openForReading(fullPath, info, "AudioClip::decode");
    if (!file)
        return nullptr;
    std::vector<int16_t> stereo;
    if (!readStereo(file.get(), info.channels, stereo))
    {
        ENGINE_LOG("AudioClip::decode: cannot decode %s: %s", fullPath.c_str(), sf_strerror(file.get()));
        return nullptr;
    }
    if (stereo.empty())
    {
        ENGINE_LOG("AudioClip::decode: cannot decode %s: no samples", fullPath.c_str());
        return nullptr;
    }
    const float duration = static_cast<float>(static_cast<double>(stereo.size() / 2) / info.samplerate);
    if (info.samplerate != kMixRate)
        stereo = resampleStereo(stereo, info.samplerate);
    return std::make_shared<const AudioClip>(fullPath, std::move(stereo), duration);
}

float AudioClip::readFileDuration(const std::string& fullPath)
{
    SF_INFO info;
    SndFilePtr file = openForReading(fullPath, info, "AudioClip::readFileDuration");
    if (!file)
        return -1.0f;
    return static_cast<float>(static_cast<double>(info.frames) / info.samplerate);
}

} // namespace engine
