// AudioSystem: voice clocks, the lazy device, buffer caching and the per-frame push of source settings.
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/DriverChatter.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

namespace {
// Keeps a clock for each voice and decides from it when a sound ends, while the device only makes
// it audible. Play opens the device on first use, uploads the clip if it has no buffer yet and
// adds a voice. OnInput then advances the clocks, and OnEndFrame sends the sources' current
// settings, sweeps ended voices and frees buffers whose clip is gone. An ended voice is marked by
// handle 0 and stays in the vector until that sweep, so voices can end inside a loop without
// moving the others.
AudioOutput g_output = AudioOutput::Auto;
constexpr double kEndSlack = 1e-9; // float sums of frame times land a hair short of the length
// A recording's file, waiting for the next output to open.
std::unique_ptr<WavWriter> g_recording;
} // namespace

AudioSystem::AudioSystem() = default;

AudioSystem::~AudioSystem() {
    if (!device_) return;
    // Voices go before buffers, because OpenAL refuses to delete a buffer that a source still
    // uses.
    for (auto& v : voices_)
        if (v.deviceVoice) device_->Stop(v.deviceVoice);
    for (auto& [id, b] : buffers_)
        device_->Release(b.id);
}

void AudioSystem::SetOutput(AudioOutput output) { g_output = output; }
AudioOutput AudioSystem::Output() { return g_output; }

bool AudioSystem::CaptureToWav(const std::string& path, std::string& error) {
    // Asked first, so that an OpenAL that cannot record leaves no file behind.
    if (!OpenALCanRecord(error)) return false;
    auto wav = OpenRecordingFile(path, error);
    if (!wav) return false;
    g_recording = std::move(wav);
    return true;
}

void AudioSystem::EnsureDevice() {
    if (device_) return;
    if (g_recording) {
        // Copied because the writer is moved away below and the failure message still needs the
        // path.
        const std::string path = g_recording->path();
        std::string error;
        device_ = OpenOpenALRecorder(std::move(g_recording), error);
        if (device_)
            device_->RenderTo(Time::unscaledTime()); // nothing played before this moment of the run: silence
        else
            Log::Error("audio", "cannot record to " + path + " (" + error + "); playing silently");
    } else if (g_output == AudioOutput::Auto) {
        QuietDriverChatter();
        std::string error;
        device_ = OpenOpenALDevice(error);
        // No sound card is an ordinary machine (a server, a container): one line, then silence.
        if (!device_) Log::Info("audio", "no audio output found (" + error + "); the game plays silently");
    }
    // With output set to Null, or after a failed open, the null device steps in, so device_ is set
    // whenever this returns.
    if (device_)
        Log::Info("audio", "output: " + device_->Name());
    else
        device_ = CreateNullAudioDevice();
}

AudioDevice::BufferId AudioSystem::BufferFor(const AudioClipPtr& clip) {
    auto it = buffers_.find(clip->id());
    if (it != buffers_.end()) return it->second.id;
    AudioDevice::BufferId id = device_->Upload(*clip);
    // A failed upload is not cached, so the next Play of the clip tries again. The entry holds the
    // clip weakly and does not keep it alive.
    if (id) buffers_[clip->id()] = Buffer{clip, id};
    return id;
}

AudioSystem::VoiceHandle AudioSystem::Play(AudioSource& owner, const AudioClipPtr& clip, float volumeScale,
                                           bool oneShot) {
    if (!clip) return 0;
    EnsureDevice();
    Voice v{nextHandle_++, Ref<AudioSource>(&owner), clip, volumeScale, oneShot};
    if (clip->samples() > 0) {
        // A voice the device refuses is kept with deviceVoice 0: its clock runs and it counts as
        // playing, only unheard.
        v.deviceVoice = device_->Start(BufferFor(clip), ParamsFor(v), 0);
        if (!v.deviceVoice && !warnedNoChannel_) {
            warnedNoChannel_ = true;
            Log::Warning("audio", "no free output channel for \"" + clip->name() + "\"; it plays silently");
        }
        // OnInput pauses device voices only when the application's state changes, so one started
        // in the middle of a pause has to be held here.
        if (v.deviceVoice && appPaused_) device_->Pause(v.deviceVoice, true);
    }
    // Read before the move and before EndVoice zeroes it. For an empty clip the caller gets a
    // handle that is already inactive.
    const VoiceHandle h = v.handle;
    voices_.push_back(std::move(v));
    if (clip->samples() == 0) EndVoice(voices_.back()); // nothing to hear: over at once
    return h;
}

// Ended voices have handle 0 until the sweep, so a search for 0 could return one of them; callers
// rule out 0 first.
AudioSystem::Voice* AudioSystem::Find(VoiceHandle h) {
    for (auto& v : voices_)
        if (v.handle == h) return &v;
    return nullptr;
}
const AudioSystem::Voice* AudioSystem::Find(VoiceHandle h) const { return const_cast<AudioSystem*>(this)->Find(h); }

// A voice that played out is left to the device to finish, so its last samples are not cut; any
// other end is immediate.
void AudioSystem::EndVoice(Voice& v, bool playedOut) {
    if (v.deviceVoice && device_) {
        if (playedOut)
            device_->Finish(v.deviceVoice);
        else
            device_->Stop(v.deviceVoice);
    }
    v.deviceVoice = 0;
    v.handle = 0; // swept at the end of the frame
}

void AudioSystem::Stop(VoiceHandle voice) {
    if (auto* v = voice ? Find(voice) : nullptr) EndVoice(*v);
}

void AudioSystem::SetPaused(VoiceHandle voice, bool paused) {
    auto* v = voice ? Find(voice) : nullptr;
    if (!v || v->paused == paused) return;
    v->paused = paused;
    // While the application is paused the device voice is already held, so only the flag changes.
    // On return, OnInput resumes just the voices whose flag is clear.
    if (v->deviceVoice && !appPaused_) device_->Pause(v->deviceVoice, paused);
}

bool AudioSystem::IsActive(VoiceHandle voice) const { return voice && Find(voice); }

bool AudioSystem::IsPlaying(VoiceHandle voice) const {
    const auto* v = voice ? Find(voice) : nullptr;
    return v && !v->paused;
}

double AudioSystem::Position(VoiceHandle voice) const {
    const auto* v = voice ? Find(voice) : nullptr;
    return v ? v->position : 0.0;
}

void AudioSystem::OnInput() {
    // The step from the last frame to this one, with what sounded at the end of the last frame.
    if (device_) device_->RenderTo(Time::unscaledTime());
    const bool appPaused = Application::IsPaused();
    if (appPaused != appPaused_ && device_) { // backgrounded: hold every voice where it is
        for (auto& v : voices_)
            if (v.deviceVoice && !v.paused) device_->Pause(v.deviceVoice, appPaused);
    }
    appPaused_ = appPaused;
    if (appPaused_) return;
    const double dt = Time::unscaledDeltaTime();
    for (auto& v : voices_) {
        if (!v.handle || v.paused) continue;
        AudioSource* src = v.owner.Get();
        if (!src) {
            // The owner is gone, so the sound is cut and not played out.
            EndVoice(v);
            continue;
        }
        const double length = v.clip->length();
        // At pitch 2 a frame of 0.016 s moves the clock 0.032 s. A negative pitch counts as 0 and
        // holds the clock still.
        v.position += dt * std::max(src->pitch, 0.0f);
        if (v.position + kEndSlack < length) continue;
        // Wrapping keeps the overshoot: a 2 s loop whose clock reaches 2.01 s goes on at 0.01 s.
        if (!v.oneShot && src->loop && length > 0)
            v.position = std::fmod(v.position, length);
        else
            EndVoice(v, true);
    }
}

VoiceParams AudioSystem::ParamsFor(const Voice& v) const {
    VoiceParams p;
    const AudioSource* src = v.owner.Get();
    if (!src) return p;
    p.gain = src->mute ? 0.0f : std::max(src->volume, 0.0f) * v.volumeScale;
    p.pitch = std::max(src->pitch, 0.0f);
    p.loop = !v.oneShot && src->loop;
    p.minDistance = src->minDistance;
    p.maxDistance = src->maxDistance;
    const float blend = std::clamp(src->spatialBlend, 0.0f, 1.0f);
    const float pan = std::clamp(src->panStereo, -1.0f, 1.0f);
    // A pan of 0.6 gives (0.6, 0, 0.8), which is still at distance 1.
    const Vector3 flat(pan, 0.0f, std::sqrt(1.0f - pan * pan)); // one unit away, off to the panned side
    Vector3 rel = src->transform().position();
    if (const AudioListener* l = AudioListener::Active()) {
        // The offset is taken in world space first and then turned into the listener's own axes.
        // With no active listener the world position is used as it is, as if heard from the
        // origin.
        rel = glm::inverse(l->transform().rotation()) * (rel - l->transform().position());
    }
    p.position = flat * (1.0f - blend) + rel * blend;
    // At blend 0 the rolloff is 0 too, so distance does not change a flat sound.
    p.rolloff = blend;
    return p;
}

void AudioSystem::OnEndFrame() {
    // Drops voices that ended since the last frame, before they are looked at again. The second
    // sweep below takes those ended in the loop, and has to run before ReleaseUnusedBuffers
    // because a voice's clip pointer keeps its buffer in use.
    std::erase_if(voices_, [](const Voice& v) { return v.handle == 0; });
    if (!device_) return;
    const float master = AudioListener::volume();
    // masterSent_ starts at -1, outside the 0..1 range, so the first frame with a device sends the
    // volume.
    if (master != masterSent_) {
        device_->SetMasterGain(master);
        masterSent_ = master;
    }
    for (auto& v : voices_) {
        const AudioSource* src = v.owner.Get();
        if (!src || (!v.oneShot && src->clip != v.clip)) { // the source's clip was changed: the old one stops
            EndVoice(v);
            continue;
        }
        if (v.deviceVoice) device_->Update(v.deviceVoice, ParamsFor(v));
    }
    std::erase_if(voices_, [](const Voice& v) { return v.handle == 0; });
    device_->Collect();
    ReleaseUnusedBuffers();
}

void AudioSystem::ReleaseUnusedBuffers() {
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) { // voices hold their clip, so none plays this buffer
            device_->Release(it->second.id);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<AudioSystem::VoiceInfo> AudioSystem::Voices() const {
    std::vector<VoiceInfo> out;
    for (const auto& v : voices_)
        if (v.handle) out.push_back({v.clip->name(), v.owner.Get(), v.position, ParamsFor(v), v.oneShot, v.paused});
    return out;
}

} // namespace engine
