// PlaySfxOnClick: a button's click sound (and a throttled tap of vibration), 0.1 s of real time after the click.
#pragma once
#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "sound/SoundType.h"

class PlaySfxOnClick : public engine::Behaviour {
    SPOKES_COMPONENT(PlaySfxOnClick)
public:
    SoundType soundType = SoundType::ButtonClick;
    bool useHaptic = true;
    engine::Ref<engine::Button> _btn; // the button on this object, taken at creation

    static constexpr float kDelay = 0.1f;

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnClick();
};
