// TimeScaleController: applies slow-motion and pause requests from the hub to the game clock.
#pragma once
#include "platform/core/Component.h"

class TimeScaleController : public engine::Behaviour {
    SPOKES_COMPONENT(TimeScaleController)
public:
    void OnEnable() override;
    void OnDisable() override;

    // The fixed step follows the scale, so physics keeps 50 steps per real second in slow motion.
    void SetTimeScale(float timeScale);
    // Pause and resume leave the fixed step as it is.
    void PauseGame();
    void ResumeGame();

    static constexpr float kNormalFixedStep = 0.02f;
};
