// TimerCountDown: a fixed "Ad in .." caption shown for a set time of game time, then switched off.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

class TimerCountDown : public engine::Behaviour {
    SPOKES_COMPONENT(TimerCountDown)
public:
    static constexpr const char* kCaption = "Ad in <color=blue>3s</color>";
    float TimeLeft = 0;
    bool TimerOn = false;
    engine::Ref<engine::Text> TimerTxt;
    float seconds = 5;

    float Seconds() const { return seconds; }
    void SetSeconds(float s) { seconds = s; }

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;
};
