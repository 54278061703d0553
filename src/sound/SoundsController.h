// SoundsController: plays the named sounds on a pool of one-shot sources, and the music on its own source.
#pragma once
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "sound/SoundType.h"
#include "sound/SoundsData.h"

// Gameplay code calls the static operations, so nobody holds the controller itself.
class SoundsController : public engine::Behaviour {
    SPOKES_COMPONENT(SoundsController)
public:
    // The scene's own music source, for PlayMusic() / StopMusic() scene actions.
    engine::Ref<engine::AudioSource> bg_audioSource;

    // Plays the effect when GlobalPrefs.Sound is not 0, a controller exists and effects are allowed.
    static void PlaySound(SoundType sound);
    // A random variant of the sound, at the volume and pitch of its plain row.
    static void PlayMultiSound(SoundType sound);
    // After delay seconds of game time; gated by SoundEffects only.
    static void PlayDelayedSound(SoundType sound, float delay);
    // Loops the sound's clip as music at its table volume, pitch 1; cancels a fade in progress.
    static void PlayMusicSound(SoundType sound);
    // Fades the music to silence, then stops it.
    static void StopMusicSound(float fadeOutDuration);
    static void SetSoundSfxState(bool state);
    static void SetMusicSoundState(bool state);
    static void SetGameSoundState(bool state);
    // The registered controller, else the first one in the loaded scenes (then remembered).
    static SoundsController* _soundController();
    // How often the loaded scenes were searched for a controller: once, not on every call, while there is none.
    static unsigned lookupSearches();

    // Effects are allowed; shared by every controller and kept across scene changes.
    static bool SoundEffects();
    static void SetSoundEffects(bool state);
    // Music is allowed on this controller.
    bool BackgroundMusic() const { return backgroundMusic_; }
    void SetBackgroundMusic(bool state) { backgroundMusic_ = state; }

    // Scene actions.
    void PlayMusic();
    void StopMusic();
    void SetSoundState(bool state);
    void SetMusicState(bool state);

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    // What the pool holds: sources ever made, and those idle now.
    size_t oneShotSourceCount() const { return oneShotSources_.size(); }
    size_t idleSourceCount() const { return _audioSources.size(); }
    engine::AudioSource* musicSource() const { return _musicAudioSource.Get(); }
    const SoundsData* soundsData() const { return _soundsData.get(); }

private:
    void PlayEffect(SoundType sound);
    void PlayEffect(SoundType sound, const engine::AudioClipPtr& clip, float volume, float pitch);
    void PlayMusicClip(SoundType sound, const engine::AudioClipPtr& clip, float volume, float pitch, bool loop);
    static void LogPlayed(const char* how, SoundType sound, const engine::AudioClip& clip);
    engine::AudioSource& TakeSource();
    engine::AudioSource& MusicSource();
    engine::Routine ReturnToPool(engine::Ref<engine::AudioSource> source, double afterSeconds);
    engine::Routine DelayedEffect(SoundType sound, float delay);

    std::shared_ptr<SoundsData> _soundsData;
    std::vector<engine::Ref<engine::AudioSource>> _audioSources; // idle sources, used as a stack
    std::vector<engine::Ref<engine::AudioSource>> oneShotSources_;
    engine::Ref<engine::AudioSource> _musicAudioSource;
    bool backgroundMusic_ = false;
};
