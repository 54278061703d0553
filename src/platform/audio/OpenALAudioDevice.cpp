// OpenALAudioDevice: the OpenAL Soft adapter; the only file that sees OpenAL headers.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <unordered_set>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

bool g_openalUsed = false; // OpenAL Soft reads its configuration once, at first use

class OpenALAudioDevice final : public AudioDevice {
public:
    OpenALAudioDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        name_ = n ? n : "OpenAL";
        Current();
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }

    ~OpenALAudioDevice() override {
        Current();
        for (ALuint s : voices_)
            draining_.push_back(s);
        for (ALuint s : draining_) {
            alSourceStop(s);
            alDeleteSources(1, &s);
        }
        for (ALuint b : buffers_)
            alDeleteBuffers(1, &b);
        for (ALuint b : doomed_)
            alDeleteBuffers(1, &b);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    bool IsNull() const override { return false; }
    const std::string& Name() const override { return name_; }

    BufferId Upload(const AudioClip& clip) override {
        Current();
        std::vector<ALshort> pcm(clip.data().size());
        std::transform(clip.data().begin(), clip.data().end(), pcm.begin(),
                       [](float s) { return static_cast<ALshort>(std::lround(s * 32767.0f)); });
        ALuint b = 0;
        alGetError();
        alGenBuffers(1, &b);
        if (alGetError() != AL_NO_ERROR) return 0;
        alBufferData(b, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(ALshort)), clip.frequency());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            return 0;
        }
        buffers_.insert(b);
        return b;
    }

    void Release(BufferId buffer) override {
        if (!buffers_.erase(buffer)) return;
        Current();
        alGetError();
        alDeleteBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) doomed_.push_back(buffer); // a draining voice still reads it
    }

    VoiceId Start(BufferId buffer, const VoiceParams& p, double offsetSeconds) override {
        if (!buffer) return 0;
        Current();
        ALuint s = 0;
        alGetError();
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0; // every channel busy
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        Apply(s, p);
        if (offsetSeconds > 0) alSourcef(s, AL_SEC_OFFSET, static_cast<ALfloat>(offsetSeconds));
        alSourcePlay(s);
        voices_.insert(s);
        return s;
    }

    void Update(VoiceId voice, const VoiceParams& p) override {
        if (!voices_.count(voice)) return;
        Current();
        Apply(voice, p);
    }

    void Pause(VoiceId voice, bool paused) override {
        if (!voices_.count(voice)) return;
        Current();
        if (paused)
            alSourcePause(voice);
        else
            alSourcePlay(voice);
    }

    void Stop(VoiceId voice) override {
        if (!voices_.erase(voice)) return;
        Current();
        alSourceStop(voice);
        alSourcei(voice, AL_BUFFER, 0);
        alDeleteSources(1, &voice);
    }

    void Finish(VoiceId voice) override {
        if (!voices_.erase(voice)) return;
        Current();
        alSourcei(voice, AL_LOOPING, AL_FALSE);
        draining_.push_back(voice);
    }

    void Collect() override {
        if (draining_.empty() && doomed_.empty()) return;
        Current();
        std::erase_if(draining_, [](ALuint s) {
            ALint state = AL_STOPPED;
            alGetSourcei(s, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) return false;
            alSourcei(s, AL_BUFFER, 0);
            alDeleteSources(1, &s);
            return true;
        });
        std::erase_if(doomed_, [](ALuint b) {
            alGetError();
            alDeleteBuffers(1, &b);
            return alGetError() == AL_NO_ERROR;
        });
    }

    void SetMasterGain(float gain) override {
        Current();
        alListenerf(AL_GAIN, std::max(gain, 0.0f));
    }

private:
    // Several worlds may each hold a device; calls go to this one's context.
    void Current() {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    static void Apply(ALuint s, const VoiceParams& p) {
        alSourcef(s, AL_GAIN, std::max(p.gain, 0.0f));
        alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.0001f, 100.0f));
        alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        alSource3f(s, AL_POSITION, p.position.x, p.position.y, -p.position.z); // OpenAL looks down -z
        alSourcef(s, AL_REFERENCE_DISTANCE, std::max(p.minDistance, 0.001f));
        alSourcef(s, AL_MAX_DISTANCE, std::max(p.maxDistance, p.minDistance));
        alSourcef(s, AL_ROLLOFF_FACTOR, std::max(p.rolloff, 0.0f));
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::string name_;
    std::unordered_set<ALuint> buffers_, voices_;
    std::vector<ALuint> draining_;
    std::vector<ALuint> doomed_; // released buffers waiting for their last voice
};

} // namespace

std::unique_ptr<AudioDevice> OpenOpenALDevice(std::string& error) {
    g_openalUsed = true;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "alcOpenDevice found no output";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        error = "alcCreateContext failed";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenALAudioDevice>(device, context);
}

bool ConfigureOpenALWaveCapture(const std::string& wavPath, std::string& error) {
    if (g_openalUsed) {
        error = "OpenAL is already in use; wave capture must be set up before the first sound";
        return false;
    }
    if (wavPath.empty() || wavPath.find_first_of("\r\n") != std::string::npos) {
        error = "bad wave capture path";
        return false;
    }
    const std::string conf = wavPath + ".alsoft.conf";
    std::ofstream f(conf, std::ios::trunc);
    f << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
         "[wave]\nfile = "
      << wavPath << "\n";
    f.close();
    if (!f) {
        error = "cannot write " + conf;
        return false;
    }
    // The environment outranks user config files, so a developer's ~/.alsoftrc cannot redirect it.
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return true;
}

} // namespace engine
