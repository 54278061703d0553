// NpcHitPopup: the knock-down popup of the riding interface. Each copy replays its entrance animations
// when the screen controller spawns it, fades out at the end of its moment and goes back to its pool, so a
// run of knock-downs reuses a few copies.
#pragma once
#include "platform/core/Component.h"

class NpcHitPopup : public engine::Behaviour {
    SPOKES_COMPONENT(NpcHitPopup)
public:
    // Real seconds: slow motion does not hold it up.
    float lifetime = 1.2f;
    float fadeTime = 0.3f; // the last part of the lifetime, fading out

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

    float age() const { return age_; }

private:
    float age_ = 0;
};
