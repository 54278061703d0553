// PlayMusicOnStart: starts the game's music when its scene starts, on the controller's music source.
#pragma once
#include "platform/core/Component.h"
#include "sound/SoundType.h"

// Through PlayMusicSound, so the music switch governs it and a later StopMusicSound fades this very music.
class PlayMusicOnStart : public engine::Behaviour {
    SPOKES_COMPONENT(PlayMusicOnStart)
public:
    SoundType music = SoundType::BG_Music;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
};
