// MultiSoundEffect: a row of the sound table with variants; one clip is picked at random each time.
#pragma once
#include <vector>

#include "platform/audio/AudioClip.h"
#include "sound/SoundType.h"

struct MultiSoundEffect {
    SoundType type = SoundType::Empty;
    std::vector<engine::AudioClipPtr> clip; // at least one

    void Visit(engine::FieldVisitor& v);
};
