// SplashController: starts the advertising manager, fills the splash bar over 5 s and opens the loading scene.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Slider.h"

class SplashController : public engine::Behaviour {
    SPOKES_COMPONENT(SplashController)
public:
    static constexpr float kBarSeconds = 5;     // game time, the tween's
    static constexpr float kHoldSeconds = 0.5f; // real time, after the bar is full

    engine::Ref<engine::Slider> LoadingBarFill;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;

private:
    engine::Routine OpenLoadingScene();
};
