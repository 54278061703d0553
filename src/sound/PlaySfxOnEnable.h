// PlaySfxOnEnable: plays its sound 0.1 s of real time after each time its object is enabled.
#pragma once
#include "platform/core/Component.h"
#include "sound/SoundType.h"

class PlaySfxOnEnable : public engine::Behaviour {
    SPOKES_COMPONENT(PlaySfxOnEnable)
public:
    SoundType soundType = SoundType::ButtonClick;

    static constexpr float kDelay = 0.1f;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
};
