// PlaySfx: plays its sound when a scene action or an animation event calls PlaySound().
#pragma once
#include "platform/core/Component.h"
#include "sound/SoundType.h"

class PlaySfx : public engine::Behaviour {
    SPOKES_COMPONENT(PlaySfx)
public:
    SoundType soundType = SoundType::Empty;

    void PlaySound();
    void Visit(engine::FieldVisitor& v) override;
};
