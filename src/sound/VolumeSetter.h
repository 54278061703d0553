// VolumeSetter: silences the audio source on its object when the sound switch is off at start.
#pragma once
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

class VolumeSetter : public engine::Behaviour {
    SPOKES_COMPONENT(VolumeSetter)
public:
    engine::Ref<engine::AudioSource> audioSource;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
};
