// NullAudioDevice: the silent output used when OpenAL cannot open a device or silence is asked for.

#include "platform/audio/AudioDevice.h"

namespace engine {

namespace {

class NullAudioDevice final : public AudioDevice {
public:
    bool IsNull() const override { return true; }
    const std::string& Name() const override { return name_; }
    BufferId Upload(const AudioClip&) override { return ++nextBuffer_; }
    void Release(BufferId) override {}
    VoiceId Start(BufferId, const VoiceParams&, double) override { return ++nextVoice_ ? nextVoice_ : ++nextVoice_; }
    void Update(VoiceId, const VoiceParams&) override {}
    void Pause(VoiceId, bool) override {}
    void Stop(VoiceId) override {}
    void Finish(VoiceId) override {}
    void SetMasterGain(float) override {}

private:
    std::string name_ = "null";
    BufferId nextBuffer_ = 0;
    VoiceId nextVoice_ = 0;
};

} // namespace

std::unique_ptr<AudioDevice> CreateNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

} // namespace engine
