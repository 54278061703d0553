// OpenALAudioDevice: the OpenAL Soft adapter; the only file that sees OpenAL headers.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// Plays voices through an OpenAL context, either on a sound card or on a loopback device whose mix
// is pulled into a WAV file. Each voice is one OpenAL source, held in voices_ until it is stopped
// or left to finish. Finishing sources wait in draining_ and buffers still in use at their release
// wait in doomed_, until Collect can delete them. OpenAL acts on the current context, so methods
// that touch sources, buffers or the listener first select their own. The functions at the end
// open the device and context and undo the steps taken when one fails.
constexpr int kRecordRate = 44100;

// What a recording device adds: the mixer's entry point and the file.
struct Recording {
    // An extension function, looked up at run time by OpenOpenALRecorder.
    LPALCRENDERSAMPLESSOFT render = nullptr;
    std::unique_ptr<WavWriter> wav;
    std::vector<int16_t> block;
    std::unordered_map<ALuint, std::string> names; // clip name by buffer, for the file's cue points
    int64_t lag = 0;                               // frames the mixer's output trails its voices

    // Mixes until the file holds `frames`.
    void Render(ALCdevice* device, int64_t frames) {
        const auto per = static_cast<int64_t>(wav->channels());
        while (wav->frames() < frames) {
            // The block holds 1024 frames, so a step of 2500 is mixed as 1024, 1024 and 452. A
            // target the file has already reached, or a negative one, mixes nothing.
            const auto n = std::min(static_cast<int64_t>(block.size()) / per, frames - wav->frames());
            render(device, block.data(), static_cast<ALCsizei>(n));
            wav->Append(block.data(), static_cast<size_t>(n));
        }
    }
};

// Owns the ALC device and context along with the sources and buffers made in them. The ids it
// hands out are OpenAL's own names, and 0 means that nothing was made.
class OpenALAudioDevice final : public AudioDevice {
public:
    OpenALAudioDevice(ALCdevice* device, ALCcontext* context, std::unique_ptr<Recording> recording = nullptr)
        : device_(device), context_(context), recording_(std::move(recording)) {
        if (recording_) {
            name_ = "recording to " + recording_->wav->path();
        } else {
            const ALCchar* n = alcGetString(device_, ALC_DEVICE_SPECIFIER);
            name_ = n ? n : "OpenAL";
        }
        Current();
        // Gain falls with distance between the reference and maximum distances. With minimum
        // distance 1 and rolloff 1, a voice 4 units away plays at 1 / (1 + 3) = 0.25, and one
        // closer than 1 at full gain.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }

    ~OpenALAudioDevice() override {
        Current();
        // What the mix still holds back ends the file; what the voices do from here on never reaches it.
        if (recording_) recording_->Render(device_, recording_->wav->frames() + recording_->lag);
        // Voices still playing join the draining ones, so a single loop deletes every source. That
        // comes before the buffers, which cannot be deleted while a source uses them.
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
        // A context must not be current when it is destroyed, and the device can close only after
        // its context is gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
        if (recording_) {
            std::string error;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.2f", recording_->wav->seconds());
            if (recording_->wav->Close(error))
                Log::Info("audio", std::string("recorded ") + seconds + " s to " + recording_->wav->path());
            else
                Log::Warning("audio", error);
        }
    }

    bool IsNull() const override { return false; }
    const std::string& Name() const override { return name_; }

    BufferId Upload(const AudioClip& clip) override {
        Current();
        std::vector<ALshort> pcm(clip.data().size());
        // Maps -1..1 to -32767..32767, rounding to nearest: 0.5 becomes 16384.
        std::transform(clip.data().begin(), clip.data().end(), pcm.begin(),
                       [](float s) { return static_cast<ALshort>(std::lround(s * 32767.0f)); });
        ALuint b = 0;
        // Clears an error left by an earlier call, so that the check below reports only the call
        // in between.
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
        if (recording_) recording_->names[b] = clip.name();
        return b;
    }

    void Release(BufferId buffer) override {
        // An id that is unknown or already released is ignored, so a buffer is not deleted twice.
        if (!buffers_.erase(buffer)) return;
        if (recording_) recording_->names.erase(buffer);
        Current();
        alGetError();
        alDeleteBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) doomed_.push_back(buffer); // a draining voice still reads it
    }

    VoiceId Start(BufferId buffer, const VoiceParams& p, double offsetSeconds) override {
        // Buffer 0 is a failed upload; the caller gets voice 0 and carries on without sound.
        if (!buffer) return 0;
        Current();
        ALuint s = 0;
        alGetError();
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0; // every channel busy
        // Positions arrive already relative to the listener, so the OpenAL listener stays at its
        // default place and only its gain is set.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        Apply(s, p);
        if (offsetSeconds > 0) alSourcef(s, AL_SEC_OFFSET, static_cast<ALfloat>(offsetSeconds));
        alSourcePlay(s);
        voices_.insert(s);
        // A voice started now comes out of the mixer lag frames later, and the cue point goes
        // where it is heard: with 1000 frames written and a lag of 64, at frame 1064.
        if (recording_) recording_->wav->Mark(recording_->wav->frames() + recording_->lag, recording_->names[buffer]);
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
        // alSourcePlay resumes a paused source where it was held, but restarts one that is already
        // playing. Callers therefore send only real changes of state.
        if (paused)
            alSourcePause(voice);
        else
            alSourcePlay(voice);
    }

    void Stop(VoiceId voice) override {
        if (!voices_.erase(voice)) return;
        Current();
        alSourceStop(voice);
        // Detaches the buffer, so that this source no longer stands in the way of deleting it.
        alSourcei(voice, AL_BUFFER, 0);
        alDeleteSources(1, &voice);
    }

    void Finish(VoiceId voice) override {
        if (!voices_.erase(voice)) return;
        Current();
        // A source left looping would never reach the stopped state that Collect waits for. Once
        // out of voices_, the id is ignored by Update, Pause and Stop, so the tail plays on with
        // its last settings.
        alSourcei(voice, AL_LOOPING, AL_FALSE);
        draining_.push_back(voice);
    }

    void Collect() override {
        if (draining_.empty() && doomed_.empty()) return;
        Current();
        // Sources are deleted first, since that may free the very buffers the second pass tries to
        // delete.
        std::erase_if(draining_, [](ALuint s) {
            ALint state = AL_STOPPED;
            alGetSourcei(s, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) return false;
            alSourcei(s, AL_BUFFER, 0);
            alDeleteSources(1, &s);
            return true;
        });
        // Deleting fails as long as some source still uses the buffer; it then stays in the list
        // for the next Collect.
        std::erase_if(doomed_, [](ALuint b) {
            alGetError();
            alDeleteBuffers(1, &b);
            return alGetError() == AL_NO_ERROR;
        });
    }

    void SetMasterGain(float gain) override {
        Current();
        // Gain on the listener scales all sources of this context at once, so voices need no
        // update when the master volume changes.
        alListenerf(AL_GAIN, std::max(gain, 0.0f));
    }

    void RenderTo(double runSeconds) override {
        if (!recording_) return;
        const double frames = std::max(runSeconds, 0.0) * recording_->wav->frequency();
        // The file is kept lag frames behind the clock: at 2 s, 44100 Hz and a lag of 64 it is
        // filled to frame 88136. The destructor mixes the frames held back.
        recording_->Render(device_, static_cast<int64_t>(std::llround(frames)) - recording_->lag);
    }

private:
    // Several worlds may each hold a device; calls go to this one's context.
    void Current() {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    static void Apply(ALuint s, const VoiceParams& p) {
        alSourcef(s, AL_GAIN, std::max(p.gain, 0.0f));
        // Keeps the rate above 0: a pitch of 0 becomes 0.0001, which all but stands still.
        alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.0001f, 100.0f));
        alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        alSource3f(s, AL_POSITION, p.position.x, p.position.y, -p.position.z); // OpenAL looks down -z
        alSourcef(s, AL_REFERENCE_DISTANCE, std::max(p.minDistance, 0.001f));
        // A maximum below the minimum is raised to it, so 10 and 5 give 10 and 10 and the clamping
        // range is not turned round.
        alSourcef(s, AL_MAX_DISTANCE, std::max(p.maxDistance, p.minDistance));
        alSourcef(s, AL_ROLLOFF_FACTOR, std::max(p.rolloff, 0.0f));
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unique_ptr<Recording> recording_;
    std::string name_;
    std::unordered_set<ALuint> buffers_, voices_;
    std::vector<ALuint> draining_;
    std::vector<ALuint> doomed_; // released buffers waiting for their last voice
};

} // namespace

std::unique_ptr<AudioDevice> OpenOpenALDevice(std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "alcOpenDevice found no output";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // A context that was created but cannot be made current is destroyed before the device closes.
    if (!context || !alcMakeContextCurrent(context)) {
        error = "alcCreateContext failed";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // From here on the returned object owns the device and the context.
    return std::make_unique<OpenALAudioDevice>(device, context);
}

bool OpenALCanRecord(std::string& error) {
    // A null device asks about the library itself, so this works before any device is open.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return true;
    error = "this OpenAL has no ALC_SOFT_loopback, which recording needs";
    return false;
}

std::unique_ptr<AudioDevice> OpenOpenALRecorder(std::unique_ptr<WavWriter> wav, std::string& error) {
    if (!wav || !wav->isOpen()) {
        error = "no open WAV file to record into";
        return nullptr;
    }
    if (!OpenALCanRecord(error)) return nullptr;
    // The loopback functions belong to an extension and are fetched by name. Each pointer may be
    // null, which is checked once for all of them below.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto recording = std::make_unique<Recording>();
    recording->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device || !supported || !recording->render) {
        error = "OpenAL Soft's loopback mixer did not open";
        if (device) alcCloseDevice(device);
        return nullptr;
    }
    const ALCint channels = wav->channels() == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
    if (!supported(device, wav->frequency(), channels, ALC_SHORT_SOFT)) {
        error = "OpenAL Soft cannot mix 16-bit PCM at " + std::to_string(wav->frequency()) + " Hz";
        alcCloseDevice(device);
        return nullptr;
    }
    // Plain stereo whatever a user's OpenAL configuration asks for: the file is what a speaker pair plays.
    std::vector<ALCint> attrs{ALC_FORMAT_CHANNELS_SOFT, channels,      ALC_FORMAT_TYPE_SOFT,
                              ALC_SHORT_SOFT,           ALC_FREQUENCY, wav->frequency()};
    // The HRTF key is passed only to a device that knows the extension.
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    // A zero ends the attribute list.
    attrs.push_back(0);
    ALCcontext* context = alcCreateContext(device, attrs.data());
    if (!context || !alcMakeContextCurrent(context)) {
        error = "alcCreateContext failed on the loopback mixer";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // Samples are interleaved, so 1024 stereo frames need 2048 values.
    recording->block.resize(1024 * static_cast<size_t>(wav->channels()));
    // The mixer's limiter looks ahead, so a voice comes out this much after it starts: the mix keeps that far
    // behind the file's clock, and a sound started at frame n of the file is heard from frame n.
    if (alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) {
        auto get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
        ALCint64SOFT latency = 0;
        if (get) get(device, ALC_DEVICE_LATENCY_SOFT, 1, &latency);
        // Latency comes in nanoseconds: 1,000,000 ns at 44100 Hz is 44.1, rounded to 44 frames.
        // Without the extension the lag stays 0.
        recording->lag = std::max<int64_t>(0, std::llround(static_cast<double>(latency) * wav->frequency() / 1e9));
    }
    // Handed over last, because the steps above still read the format from it.
    recording->wav = std::move(wav);
    return std::make_unique<OpenALAudioDevice>(device, context, std::move(recording));
}

std::unique_ptr<WavWriter> OpenRecordingFile(const std::string& path, std::string& error) {
    auto wav = std::make_unique<WavWriter>();
    if (!wav->Open(path, 2, kRecordRate, error)) return nullptr;
    return wav;
}

} // namespace engine
