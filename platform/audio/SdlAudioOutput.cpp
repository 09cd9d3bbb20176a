/*
 * Opens the default playback device through SDL and keeps it fed from a fill function. open()
 * starts the audio subsystem, gives SDL the new object's address and unpauses the device. From
 * then on pull() runs on SDL's thread, has the buffer filled and clips it. The destructor closes
 * the device before m_fill is destroyed.
 */
#include "platform/audio/SdlAudioOutput.h"

#include "platform/audio/AudioClip.h"
#include "platform/log/Log.h"

#include <SDL.h>

#include <utility>

namespace engine
{

namespace
{

// About 23 ms at 44.1 kHz: short enough for button clicks to feel immediate.
constexpr Uint16 kDeviceFrames = 1024;

} // namespace

SdlAudioOutput::SdlAudioOutput(Fill fill) : m_fill(std::move(fill)) {}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(Fill fill)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        ENGINE_LOG("SdlAudioOutput::open: no audio driver, using the null device: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(std::move(fill)));
    SDL_AudioSpec wanted{};
    wanted.freq = AudioClip::kMixRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kDeviceFrames;
    wanted.callback = &SdlAudioOutput::pull;
    // Stays valid when the unique_ptr is returned, because only the pointer moves, not the object.
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    // The final 0 allows no format changes, so pull() can count on float stereo.
    output->m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (output->m_device == 0)
    {
        ENGINE_LOG("SdlAudioOutput::open: no audio device, using the null device: %s", SDL_GetError());
        // Balances the init above; with m_device at 0 the destructor does nothing.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(output->m_device, 0);
    return output;
}

SdlAudioOutput::~SdlAudioOutput()
{
    if (m_device == 0)
        return;
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::pull(void* self, uint8_t* stream, int bytes)
{
    auto* output = static_cast<SdlAudioOutput*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    // A stereo frame is 8 bytes, so 8192 bytes are 1024 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    output->m_fill(out, frames);
    // The sum of many loud sounds would wrap on an integer device; clip it here.
    for (int i = 0; i < frames * 2; ++i)
    {
        if (out[i] > 1.0f)
            out[i] = 1.0f;
        else if (out[i] < -1.0f)
            out[i] = -1.0f;
    }
}

} // namespace engine
