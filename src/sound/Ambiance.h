// Ambiance: a recurring sound, played at once and then every delay seconds of game time.
#pragma once
#include "platform/core/Component.h"
#include "sound/SoundType.h"

class Ambiance : public engine::Behaviour {
    SPOKES_COMPONENT(Ambiance)
public:
    float delay = 5;
    SoundType sound = SoundType::Empty;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;

private:
    engine::Routine Repeat();
};
