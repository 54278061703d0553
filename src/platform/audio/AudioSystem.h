// AudioSystem: opens the sound output on first use, keeps every playing voice's clock, and feeds the device.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"

namespace engine {

class AudioSource;

enum class AudioOutput { Auto, Null };

class AudioSystem final : public EngineSystem {
public:
    using VoiceHandle = uint64_t;

    AudioSystem();
    ~AudioSystem() override;

    // Advances voice clocks by the frame's unscaled time (audio ignores the time scale); a recording first mixes
    // the frame's step on that same clock.
    void OnInput() override;
    // After the camera has moved: source settings and the listener reach the device.
    void OnEndFrame() override;

    // Auto opens OpenAL Soft and falls back to the null device; Null stays silent.
    // Applies to devices opened after the call.
    static void SetOutput(AudioOutput output);
    static AudioOutput Output();
    // The next output opened mixes into this WAV file instead of a sound card, on the world's unscaled clock: the
    // file's second N is second N of that world, however fast its frames run. The file is created now, so a path
    // that cannot be written fails here.
    static bool CaptureToWav(const std::string& path, std::string& error);
    // Opens the output now instead of at the first sound (a recording then starts with silence up to it).
    void OpenOutput() { EnsureDevice(); }

    bool deviceOpen() const { return device_ != nullptr; }
    bool nullDevice() const { return device_ && device_->IsNull(); }
    std::string deviceName() const { return device_ ? device_->Name() : ""; }

    // Voices belong to a source; one-shots never loop.
    VoiceHandle Play(AudioSource& owner, const AudioClipPtr& clip, float volumeScale, bool oneShot);
    void Stop(VoiceHandle voice);
    void SetPaused(VoiceHandle voice, bool paused);
    bool IsActive(VoiceHandle voice) const;  // started and not yet ended or stopped
    bool IsPlaying(VoiceHandle voice) const; // active and not paused
    double Position(VoiceHandle voice) const;

    struct VoiceInfo {
        std::string clip;
        const AudioSource* owner;
        double position;
        VoiceParams params;
        bool oneShot, paused;
    };
    std::vector<VoiceInfo> Voices() const;
    size_t bufferCount() const { return buffers_.size(); }

private:
    struct Voice {
        VoiceHandle handle;
        Ref<AudioSource> owner;
        AudioClipPtr clip;
        float volumeScale;
        bool oneShot;
        bool paused = false;
        double position = 0;
        AudioDevice::VoiceId deviceVoice = 0;
    };
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        AudioDevice::BufferId id;
    };

    void EnsureDevice();
    AudioDevice::BufferId BufferFor(const AudioClipPtr& clip);
    VoiceParams ParamsFor(const Voice& v) const;
    void EndVoice(Voice& v, bool playedOut = false);
    Voice* Find(VoiceHandle h);
    const Voice* Find(VoiceHandle h) const;
    void ReleaseUnusedBuffers();

    std::unique_ptr<AudioDevice> device_;
    std::vector<Voice> voices_;
    std::unordered_map<uint64_t, Buffer> buffers_; // by clip id
    VoiceHandle nextHandle_ = 1;
    float masterSent_ = -1;
    bool appPaused_ = false;
    bool warnedNoChannel_ = false;
};

} // namespace engine
