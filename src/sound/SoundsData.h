// SoundsData: the "Sounds" data asset, the table from each SoundType to its clip, volume, pitch and variants.
#pragma once
#include <vector>

#include "platform/serial/Resources.h"
#include "sound/MultiSoundEffect.h"
#include "sound/SoundEffect.h"

class SoundsData : public engine::DataAsset {
public:
    std::vector<SoundEffect> m_SoundEffectArray;
    std::vector<MultiSoundEffect> m_MultiSoundEffectArray;

    // Refuses a table with two rows for one type in the same array.
    void Visit(engine::FieldVisitor& v) override;

    // The clip of the first row of that type, or null.
    engine::AudioClipPtr Clip(SoundType type) const;
    // Of the last row of that type; 1 without one.
    float Volume(SoundType type) const;
    float Pitch(SoundType type) const;
    // A uniformly random clip of the first variant row of that type, or null.
    engine::AudioClipPtr VariantClip(SoundType type) const;
    const MultiSoundEffect* Variants(SoundType type) const;
};
