// AudioDevice: what the audio system needs from a sound output; OpenAL Soft and a silent null device implement it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

namespace engine {

// Everything about a playing voice that may change from frame to frame.
struct VoiceParams {
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    Vector3 position{0, 0, 0}; // relative to the listener, listener space (x right, y up, z forward)
    float minDistance = 1, maxDistance = 500;
    float rolloff = 0; // 0: no distance attenuation, 1: inverse distance beyond minDistance
};

class AudioDevice {
public:
    using BufferId = uint32_t;
    using VoiceId = uint32_t; // 0: none (no device channel free)

    virtual ~AudioDevice() = default;
    virtual bool IsNull() const = 0;
    virtual const std::string& Name() const = 0;

    virtual BufferId Upload(const AudioClip& clip) = 0;
    virtual void Release(BufferId buffer) = 0;

    virtual VoiceId Start(BufferId buffer, const VoiceParams& params, double offsetSeconds) = 0;
    virtual void Update(VoiceId voice, const VoiceParams& params) = 0;
    virtual void Pause(VoiceId voice, bool paused) = 0;
    virtual void Stop(VoiceId voice) = 0; // silences and frees the voice now
    // The voice's clock has run out: let the device play out what it still holds, then free it.
    virtual void Finish(VoiceId voice) = 0;
    // Frees finished voices the device has played out; once a frame.
    virtual void Collect() {}

    virtual void SetMasterGain(float gain) = 0;
};

// Silent; the audio system keeps every voice's clock itself, so playback still ends on time.
std::unique_ptr<AudioDevice> CreateNullAudioDevice();
// The default OpenAL Soft output; nullptr with the reason when none opens.
std::unique_ptr<AudioDevice> OpenOpenALDevice(std::string& error);
// Points OpenAL Soft's "wave" backend at wavPath; works only before the process first opens OpenAL.
bool ConfigureOpenALWaveCapture(const std::string& wavPath, std::string& error);

} // namespace engine
