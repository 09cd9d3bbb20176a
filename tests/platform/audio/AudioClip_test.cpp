/*
 * Checks that the audio clip decoder turns sound files into 44.1 kHz stereo samples. Some inputs
 * are fixed recordings and shipped sounds, others are tones written through libsndfile into the
 * temporary directory and decoded straight back. A fixture redirects the global log into a vector,
 * so a test can also state how many lines a decode may log: none for a good file, one for a bad
 * one.
 */
#include "platform/audio/AudioClip.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const std::string kData = std::string(VELLI_TEST_DATA) + "/platform/audio/data/";
const std::string kAssets = std::string(VELLI_ASSETS) + "/";

// Writes a 0.5 s 440 Hz mono tone at 44.1 kHz in the given format; false when this build can't write it.
bool writeTone(const std::string& path, int format)
{
    // sf_format_check judges rate, channel count and format together, so all three are set before
    // it is asked; the zeroed rest leaves no stray values behind.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = format;
    if (!sf_format_check(&info))
        return false;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<short> samples(22050);
    // The peak of 12000 stays well inside the 16-bit range of 32767, so the cast to short can't
    // overflow.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(12000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 44100.0));
    // The writef form counts frames, not single samples; with one channel the two numbers are
    // equal, which lets samples.size() serve for both.
    sf_count_t written = sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing flushes the encoder and completes the header, so it has to happen before a test
    // decodes the file.
    sf_close(file);
    return written == static_cast<sf_count_t>(samples.size());
}

class AudioClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink is global and captures this fixture, so TearDown has to replace it before
        // m_lines goes away.
        engine::Log::setSink([this](engine::LogPriority, const std::string&, const std::string& text) {
            m_lines.push_back(text);
        });
    }
    void TearDown() override { engine::Log::setSink({}); }

    std::vector<std::string> m_lines;
};

TEST_F(AudioClipTest, DecodesToMixRateStereoWithTheFileDuration)
{
    struct Case
    {
        const char* label;
        std::string path;
        int64_t mixFrames;
        float duration;
    };
    // The expected frames are the duration times 44100, whatever the rate of the file: 0.15 s
    // gives 6615 and 0.2 s gives 8820. The 22050 Hz file must therefore come out with twice the
    // frames it holds.
    const Case cases[] = {
        {"mono at the mix rate", kData + "tone500ms.wav", 22050, 0.5f},
        {"stereo at half the mix rate", kData + "tone500ms_22050_stereo.wav", 22050, 0.5f},
        {"common button sound", kAssets + "sounds/common/button.wav", 6615, 0.15f},
        {"common button1 sound", kAssets + "sounds/common/button1.wav", 8820, 0.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto clip = engine::AudioClip::decode(c.path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getFrameCount(), c.mixFrames);
        EXPECT_FLOAT_EQ(clip->getDuration(), c.duration);
        EXPECT_FLOAT_EQ(engine::AudioClip::readFileDuration(c.path), c.duration);
        EXPECT_EQ(clip->getFullPath(), c.path);
    }
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(AudioClipTest, MonoIsCopiedToBothSidesAndResamplingKeepsTheWave)
{
    auto mono = engine::AudioClip::decode(kData + "tone500ms.wav");
    auto resampled = engine::AudioClip::decode(kData + "tone500ms_22050_stereo.wav");
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(resampled, nullptr);
    int loudest = 0;
    for (int64_t i = 0; i < mono->getFrameCount(); ++i)
    {
        // Samples are interleaved, so frame i has its left side at i * 2 and its right side at i *
        // 2 + 1.
        ASSERT_EQ(mono->getSamples()[i * 2], mono->getSamples()[i * 2 + 1]);
        loudest = std::max(loudest, std::abs(static_cast<int>(resampled->getSamples()[i * 2])));
    }
    // The generator writes its tones at half of full scale.
    EXPECT_NEAR(loudest, 16384, 400);
}

TEST_F(AudioClipTest, DecodesCompressedFormatsByContent)
{
    struct Case
    {
        const char* label;
        const char* name;
        int format;
    };
    // The last row puts WAV data under an .mp3 name: it decodes only if the format is taken from
    // the content and not from the extension.
    const Case cases[] = {
        {"ogg vorbis", "clip_test_tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"mp3", "clip_test_tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
        {"flac", "clip_test_tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"wav under an mp3 name", "clip_test_wav_tone.mp3", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string path = ::testing::TempDir() + c.name;
        if (!writeTone(path, c.format))
        {
            ADD_FAILURE() << "this libsndfile build cannot write " << c.label;
            // A format that can't be written fails the test but lets the remaining rows run.
            continue;
        }
        auto clip = engine::AudioClip::decode(path);
        ASSERT_NE(clip, nullptr);
        // Lossy codecs may pad or trim a few milliseconds.
        EXPECT_NEAR(clip->getDuration(), 0.5f, 0.01f);
        // 441 frames are 10 ms at 44.1 kHz, the same tolerance as for the duration above.
        EXPECT_NEAR(static_cast<double>(clip->getFrameCount()), 22050.0, 441.0);
        std::remove(path.c_str());
    }
}

TEST_F(AudioClipTest, MissingOrBrokenFileGivesNullAndOneLogLine)
{
    struct Case
    {
        const char* label;
        std::string path;
    };
    // The last row is this test's own source text: a file that exists and opens, but holds no
    // audio.
    const Case cases[] = {
        {"missing", kData + "no_such_sound.wav"},
        {"corrupt header", kData + "corrupt.wav"},
        {"not a sound at all", std::string(VELLI_TEST_DATA) + "/platform/audio/AudioClip_test.cpp"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_lines.clear();
        EXPECT_EQ(engine::AudioClip::decode(c.path), nullptr);
        ASSERT_EQ(m_lines.size(), 1u);
        EXPECT_NE(m_lines[0].find(c.path), std::string::npos) << m_lines[0];
        // Cleared again so that the count below belongs to readFileDuration alone, which must log
        // its own line.
        m_lines.clear();
        EXPECT_EQ(engine::AudioClip::readFileDuration(c.path), -1.0f);
        EXPECT_EQ(m_lines.size(), 1u);
    }
}

} // namespace
