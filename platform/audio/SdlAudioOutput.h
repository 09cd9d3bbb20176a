#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace engine
{

// The default output device through SDL2's audio, 44.1 kHz float stereo, owned by the audio engine.
// SDL converts to whatever the device wants. The fill function runs on SDL's audio thread.
class SdlAudioOutput
{
public:
    // Writes frames stereo frames into out; must not block for long.
    using Fill = std::function<void(float* out, int frames)>;

    // Starts SDL's audio (its SDL_AUDIODRIVER setting applies) and the device, which begins pulling at once.
    // Null and one log line when there is no driver or device.
    static std::unique_ptr<SdlAudioOutput> open(Fill fill);

    // Stops the device; after it returns the fill function is never called again. The caller must not
    // hold a lock that the fill function takes.
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

private:
    explicit SdlAudioOutput(Fill fill);
    static void pull(void* self, uint8_t* stream, int bytes);

    Fill m_fill;
    uint32_t m_device = 0;
};

} // namespace engine
