// LoadingTimeout: moves the game on from the loading scene after 8 s of game time, whatever the
// configuration is doing: logs the launch events, fills its slider and opens the game scene.
#pragma once
#include "platform/core/Component.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Slider.h"

class LoadingTimeout : public engine::Behaviour {
    SPOKES_COMPONENT(LoadingTimeout)
public:
    static constexpr float kHoldSeconds = 0.5f;   // real time, before the slider fills
    static constexpr float kSliderSeconds = 0.5f; // the slider's tween

    engine::Ref<engine::Slider> slider;
    float TIME_OUT = 8;
    float timeoutCounter = 0;
    bool isTimeOut = false;

    void Visit(engine::FieldVisitor& v) override;
    void Update() override;

private:
    void Finish();
};

namespace launch_events {
// LogFirstLaunchEvent, LogSessionStartEvent and SetUserPropertiesEvent(LevelNo + 1).
void Log();
// The scene after the active one in the build order.
void OpenNextScene();
} // namespace launch_events
