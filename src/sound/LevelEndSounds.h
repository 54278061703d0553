// LevelEndSounds: the sound of a completed level and of a failed one, played as the hub announces them.
#pragma once
#include "platform/core/Component.h"
#include "sound/SoundType.h"

// Lives in the game scene beside the sound controller, so every level gets its ending sounds.
class LevelEndSounds : public engine::Behaviour {
    SPOKES_COMPONENT(LevelEndSounds)
public:
    SoundType completeSound = SoundType::LevelComplete;
    SoundType failSound = SoundType::LevelFail;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Completed(bool canShowCompleteScreen);
    void Failed();
};
