// SoundEffect: one row of the sound table: a sound's clip with its volume and pitch.
#pragma once
#include "platform/audio/AudioClip.h"
#include "sound/SoundType.h"

struct SoundEffect {
    SoundType type = SoundType::Empty;
    engine::AudioClipPtr clip;
    float volume = 1; // 0..1
    float pitch = 1;  // 1 = as recorded

    // Refuses a volume outside 0..1 and a pitch that is not above 0.
    void Visit(engine::FieldVisitor& v);
};
