// AdTimerCountDown: a label counting down to an interstitial ("Ad in 2.4s"), which it asks for at the end.
#pragma once
#include "ads/AdsPlacement.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Text;
}

class AdTimerCountDown : public engine::Behaviour {
    SPOKES_COMPONENT(AdTimerCountDown)
public:
    float TimeLeft = 0;
    bool TimerOn = false;
    engine::Ref<engine::Text> TimerTxt;
    float seconds = 3;
    AdsPlacement adsPlacement = AdsPlacement::level_complete;

    float Seconds() const { return seconds; }
    void SetSeconds(float s) { seconds = s; }
    void SetPlacement(AdsPlacement ads) { adsPlacement = ads; }

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;
    void UpdateTimer(float currentTime);
    int interstitialsAsked() const { return asked_; }

private:
    int asked_ = 0;
};
