// SoundsController: the sound table lookups, the one-shot pool, the music source and its fade.
#include "sound/SoundsController.h"

#include "flow/GlobalPrefs.h"
#include "platform/core/Log.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"
#include "sound/ServiceLookup.h"

using engine::AudioClipPtr;
using engine::AudioSource;
using engine::Ref;
using Keldrin::Tools::GlobalPrefs;

namespace {

// One flag for all controllers; Awake sets it again from GlobalPrefs whenever a controller is
// created.
bool g_soundEffects = true;
ServiceLookup<SoundsController> g_lookup;

constexpr float kFreshSourceVolume = 0.5f;
constexpr double kReturnSlack = 0.5; // seconds a source rests after its clip before it is reused

// KillTweensOf takes a bare address, and the Object part of a source need not lie at the same
// address as the source itself. Casting first gives the stop and the restart of music the same
// key.
const void* FadeKey(const AudioSource& source) { return static_cast<const engine::Object*>(&source); }

} // namespace

// ---- static entry points ----------------------------------------------------------------------

SoundsController* SoundsController::_soundController() { return g_lookup.Get(); }
unsigned SoundsController::lookupSearches() { return g_lookup.searches(); }

bool SoundsController::SoundEffects() { return g_soundEffects; }
void SoundsController::SetSoundEffects(bool state) { g_soundEffects = state; }

void SoundsController::PlaySound(SoundType sound) {
    // Checked ahead of the lookup, so with the switch off no controller is searched for.
    if (GlobalPrefs::Sound() == 0) return;
    SoundsController* c = _soundController();
    if (!c || !g_soundEffects) return;
    c->PlayEffect(sound);
}

void SoundsController::PlayMultiSound(SoundType sound) {
    SoundsController* c = _soundController();
    if (!c) return;
    const SoundsData* data = c->_soundsData.get();
    // A sound without variants passes a null clip, which PlayEffect logs as an error, whereas
    // PlaySound stays silent for a sound without a clip.
    c->PlayEffect(sound, data ? data->VariantClip(sound) : nullptr, data ? data->Volume(sound) : 1.0f,
                  data ? data->Pitch(sound) : 1.0f);
}

void SoundsController::PlayDelayedSound(SoundType sound, float delay) {
    // The routine runs on the controller found now, but the effects flag is tested only when the
    // delay ends. Effects switched off during the wait therefore silence the sound.
    if (SoundsController* c = _soundController()) c->StartRoutine(c->DelayedEffect(sound, delay));
}

void SoundsController::PlayMusicSound(SoundType sound) {
    SoundsController* c = _soundController();
    if (!c) return;
    const SoundsData* data = c->_soundsData.get();
    c->PlayMusicClip(sound, data ? data->Clip(sound) : nullptr, data ? data->Volume(sound) : 1.0f, 1.0f, true);
}

void SoundsController::StopMusicSound(float fadeOutDuration) {
    SoundsController* c = _soundController();
    // Looks at the existing source instead of calling MusicSource(), so stopping music that was
    // never started creates nothing.
    AudioSource* source = c ? c->_musicAudioSource.Get() : nullptr;
    if (!source) return;
    auto& tweens = engine::Tweens();
    tweens.KillTweensOf(FadeKey(*source)); // a second stop restarts the fade from where the first left it
    // The callbacks hold a Ref and test it on each use, because the source may be destroyed while
    // the fade runs.
    Ref<AudioSource> ref(source);
    tweens
        .To<float>([ref] { return ref ? ref->volume : 0.0f; },
                   [ref](const float& v) {
                       if (ref) ref->volume = v;
                   },
                   0.0f, fadeOutDuration)
        .SetTarget(*source)
        .OnComplete([ref] {
            if (ref) ref->Stop();
        });
}

void SoundsController::SetSoundSfxState(bool state) { SetSoundEffects(state); }

void SoundsController::SetMusicSoundState(bool state) {
    if (SoundsController* c = _soundController()) c->SetBackgroundMusic(state);
}

void SoundsController::SetGameSoundState(bool state) {
    SetSoundSfxState(state);
    SetMusicSoundState(state);
}

// ---- instance ---------------------------------------------------------------------------------

void SoundsController::Visit(engine::FieldVisitor& v) { v("bg_audioSource", bg_audioSource); }

void SoundsController::Awake() {
    // Registering lets the static entry points find this controller without searching the scenes;
    // a later controller takes the place of an earlier one.
    g_lookup.Register(*this);
    _soundsData = engine::Resources::Load<SoundsData>("Sounds");
    backgroundMusic_ = GlobalPrefs::Music() == 1; // Music before Sound: reading Sound also sets the master volume
    g_soundEffects = GlobalPrefs::Sound() == 1;
}

// Forget clears the lookup only if it still points here, so when a new controller has already
// registered, the end of the old one leaves it in place.
void SoundsController::OnDestroy() { g_lookup.Forget(*this); }

void SoundsController::PlayMusic() {
    // Works on the scene's bg_audioSource and asks GlobalPrefs directly. The music started by
    // PlayMusicSound has its own source and obeys backgroundMusic_ instead.
    if (GlobalPrefs::Music() > 0 && bg_audioSource) bg_audioSource->Play();
}

void SoundsController::StopMusic() {
    if (bg_audioSource) bg_audioSource->Stop();
}

void SoundsController::SetSoundState(bool state) { SetSoundEffects(state); }
void SoundsController::SetMusicState(bool state) { SetBackgroundMusic(state); }

void SoundsController::PlayEffect(SoundType sound) {
    if (!_soundsData) return;
    AudioClipPtr clip = _soundsData->Clip(sound);
    if (!clip) return; // a type without a clip (Empty) is silence, not an error
    PlayEffect(sound, clip, _soundsData->Volume(sound), _soundsData->Pitch(sound));
}

void SoundsController::PlayEffect(SoundType sound, const AudioClipPtr& clip, float volume, float pitch) {
    // Needed here although PlaySound has tested it, because PlayMultiSound and DelayedEffect
    // arrive without a test.
    if (!g_soundEffects) return;
    if (!clip) {
        engine::Log::Error("sound", "AudioClip is null");
        return;
    }
    AudioSource& source = TakeSource();
    source.clip = clip;
    source.volume = volume;
    source.pitch = pitch;
    source.Play();
    LogPlayed("play", sound, *clip);
    // The slack is added to the clip's length, so a 1.2 s clip has its source returned after 1.7
    // s.
    StartRoutine(ReturnToPool(Ref<AudioSource>(&source), clip->length() + kReturnSlack));
}

// Hands out the most recently returned source, or makes one when none is idle. A source leaves
// _audioSources while in use, so a second sound cannot take it and overlapping sounds get sources
// of their own.
AudioSource& SoundsController::TakeSource() {
    while (!_audioSources.empty()) {
        Ref<AudioSource> top = _audioSources.back();
        _audioSources.pop_back();
        // An idle source may have been destroyed since its return; its dead entry is already
        // popped and the loop tries the next.
        if (top) return *top;
    }
    auto& object = engine::GameObject::Create("OneShotAudio", gameObject().scene());
    object.transform().SetParent(&transform(), false);
    auto& source = object.AddComponent<AudioSource>();
    // Only a starting value: PlayEffect sets the row's volume before it plays.
    source.volume = kFreshSourceVolume;
    source.playOnStart = false;
    source.loop = false;
    // Entries are never removed, so oneShotSourceCount() is a running total, while
    // idleSourceCount() rises and falls.
    oneShotSources_.emplace_back(&source);
    return source;
}

engine::Routine SoundsController::ReturnToPool(Ref<AudioSource> source, double afterSeconds) {
    co_await engine::WaitForSeconds(afterSeconds);
    // The source can be destroyed during the wait, and then there is nothing to return.
    if (!source) co_return;
    // Gives up this source's hold on the clip, so that an idle source does not keep it loaded.
    source->clip.reset();
    _audioSources.push_back(source);
}

engine::Routine SoundsController::DelayedEffect(SoundType sound, float delay) {
    co_await engine::WaitForSeconds(delay);
    PlayEffect(sound);
}

AudioSource& SoundsController::MusicSource() {
    // Created on first use and then reused, so a new piece of music replaces the current one
    // instead of playing over it.
    if (AudioSource* existing = _musicAudioSource.Get()) return *existing;
    auto& object = engine::GameObject::Create("BgmAudio", gameObject().scene());
    object.transform().SetParent(&transform(), false);
    auto& source = object.AddComponent<AudioSource>();
    source.volume = kFreshSourceVolume;
    source.playOnStart = true;
    source.loop = true;
    _musicAudioSource.Reset(&source);
    return source;
}

void SoundsController::PlayMusicClip(SoundType sound, const AudioClipPtr& clip, float volume, float pitch, bool loop) {
    // Tested before the clip, so a missing clip is not logged while music is off.
    if (!backgroundMusic_) return;
    if (!clip) {
        engine::Log::Error("sound", "AudioClip is null");
        return;
    }
    AudioSource& source = MusicSource();
    // A fade still running from StopMusicSound would keep lowering the volume set below and, at
    // its end, stop the new music.
    engine::Tweens().KillTweensOf(FadeKey(source));
    source.clip = clip;
    source.volume = volume;
    source.pitch = pitch;
    source.loop = loop;
    source.Play();
    LogPlayed("music", sound, *clip);
}

// One line per sound started: what a run sounded like can be read back against its recording.
void SoundsController::LogPlayed(const char* how, SoundType sound, const engine::AudioClip& clip) {
    engine::Log::Info("sound", std::string(how) + " " + SoundTypeName(sound) + " (" + clip.name() + ")");
}
