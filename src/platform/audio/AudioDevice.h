// AudioDevice: what the audio system needs from a sound output; OpenAL Soft and a silent null device implement it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavWriter.h"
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
    // A device that mixes on the game's clock (a recording) mixes everything up to this moment of the run;
    // one with its own clock ignores it.
    virtual void RenderTo(double runSeconds) { (void)runSeconds; }

    virtual void SetMasterGain(float gain) = 0;
};

// Silent; the audio system keeps every voice's clock itself, so playback still ends on time.
std::unique_ptr<AudioDevice> CreateNullAudioDevice();
// The default OpenAL Soft output; nullptr with the reason when none opens.
std::unique_ptr<AudioDevice> OpenOpenALDevice(std::string& error);
// Whether OpenAL Soft can mix into memory (ALC_SOFT_loopback), which recording needs.
bool OpenALCanRecord(std::string& error);
// A WAV file for a recording to mix into (stereo, 16-bit, 44.1 kHz), created now so a bad path shows at once.
std::unique_ptr<WavWriter> OpenRecordingFile(const std::string& path, std::string& error);
// OpenAL Soft mixing into the writer rather than a sound card, as far as RenderTo says; the writer is finished when
// the device closes. nullptr with the reason when the mixer cannot open.
std::unique_ptr<AudioDevice> OpenOpenALRecorder(std::unique_ptr<WavWriter> wav, std::string& error);

} // namespace engine
