// TimeScaleController: the three hub handlers.
#include "flow/TimeScaleController.h"

#include "flow/EventManager.h"
#include "platform/core/Time.h"

using engine::Time;

// Turns the hub's slow-motion, pause and resume events into changes of the engine clock while the
// component is enabled. No earlier scale is remembered, so resuming sets 1 even if slow motion was
// on before the pause.
void TimeScaleController::OnEnable() {
    EventManager::OnSetTimeScale.Subscribe({this, &TimeScaleController::SetTimeScale});
    EventManager::OnPauseGame.Subscribe({this, &TimeScaleController::PauseGame});
    EventManager::OnResumeGame.Subscribe({this, &TimeScaleController::ResumeGame});
}

void TimeScaleController::OnDisable() {
    EventManager::OnSetTimeScale.Unsubscribe({this, &TimeScaleController::SetTimeScale});
    EventManager::OnPauseGame.Unsubscribe({this, &TimeScaleController::PauseGame});
    EventManager::OnResumeGame.Unsubscribe({this, &TimeScaleController::ResumeGame});
}

void TimeScaleController::SetTimeScale(float timeScale) {
    Time::SetTimeScale(timeScale);
    // Uses the scale as the clock reports it: at 0.5 the step becomes 0.01.
    Time::SetFixedDeltaTime(Time::timeScale() * kNormalFixedStep);
}

void TimeScaleController::PauseGame() { Time::SetTimeScale(0); }
void TimeScaleController::ResumeGame() { Time::SetTimeScale(1); }
