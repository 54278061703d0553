// AudioSource: hands its voices to the audio system, which owns their clocks.
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

namespace engine {

// Turns the play, pause and stop calls of a component into calls on the world's AudioSystem,
// keeping only voice handles: one for the main clip and a list for the one-shots. Starting a sound
// goes through GetSystem; the other calls use a lookup that may give null, and then do nothing or
// report silence.
AudioSystem* AudioSource::System() const {
    World* w = World::CurrentOrNull();
    return w ? w->FindSystem<AudioSystem>() : nullptr;
}

void AudioSource::Play() {
    if (!clip) return;
    AudioSystem& sys = World::Current().GetSystem<AudioSystem>();
    // The old handle may be 0 or belong to a voice that has ended; AudioSystem::Stop ignores both.
    sys.Stop(main_);
    main_ = sys.Play(*this, clip, 1.0f, false);
}

void AudioSource::Stop() {
    AudioSystem* sys = System();
    if (!sys) return;
    sys->Stop(main_);
    for (auto h : oneShots_)
        sys->Stop(h);
    main_ = 0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (AudioSystem* sys = System()) {
        sys->SetPaused(main_, true);
        for (auto h : oneShots_)
            sys->SetPaused(h, true);
    }
}

void AudioSource::UnPause() {
    if (AudioSystem* sys = System()) {
        sys->SetPaused(main_, false);
        for (auto h : oneShots_)
            sys->SetPaused(h, false);
    }
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioSystem& sys = World::Current().GetSystem<AudioSystem>();
    // Nothing tells the source that a one-shot has ended, so dead handles are dropped before a new
    // one is added. Otherwise the list would grow with each shot.
    std::erase_if(oneShots_, [&](uint64_t h) { return !sys.IsActive(h); });
    if (auto h = sys.Play(*this, oneShot, volumeScale, true)) oneShots_.push_back(h);
}

bool AudioSource::isPlaying() const {
    AudioSystem* sys = System();
    if (!sys) return false;
    return sys->IsPlaying(main_) ||
           std::any_of(oneShots_.begin(), oneShots_.end(), [sys](uint64_t h) { return sys->IsPlaying(h); });
}

double AudioSource::time() const {
    AudioSystem* sys = System();
    return sys ? sys->Position(main_) : 0.0;
}

void AudioSource::Visit(FieldVisitor& v) {
    v("clip", clip)("volume", volume)("pitch", pitch)("loop", loop)("playOnStart", playOnStart)("mute", mute);
    v("spatialBlend", spatialBlend)("panStereo", panStereo)("minDistance", minDistance)("maxDistance", maxDistance);
}

void AudioSource::OnEnable() {
    if (playOnStart && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }
// Harmless after OnDisable: main_ is already 0 and the list is empty.
void AudioSource::OnDestroy() { Stop(); }

} // namespace engine
