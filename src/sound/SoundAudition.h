// SoundAudition: a test-scene helper that plays listed sounds one after another, then the music, logging each.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"
#include "sound/SoundType.h"

// For listening to the sound table in a captured run; the game's scenes do not use it.
class SoundAudition : public engine::Behaviour {
    SPOKES_COMPONENT(SoundAudition)
public:
    float startDelay = 1;            // game seconds before the first sound
    float gap = 0.5f;                // silence between two sounds
    std::vector<SoundType> sounds;   // through PlaySound, one at a time
    std::vector<SoundType> variants; // through PlayMultiSound
    SoundType music = SoundType::Empty;
    float musicSeconds = 8;
    float musicFade = 1;
    bool quitWhenDone = false;
    engine::Ref<engine::Text> label; // optional: shows what is playing now

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;

private:
    engine::Routine Run();
    engine::Routine Slot(const char* how, SoundType sound, double seconds);
    void Show(const std::string& text);
};
