// CheckInternet: blocks play under the no-internet panel while the device reports no network (when the
// remote switch enableNoInternet is on); Try Again runs the checks again.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Button.h"

class CheckInternet : public engine::Behaviour {
    SPOKES_COMPONENT(CheckInternet)
public:
    static constexpr double kCheckSeconds = 1; // game time

    engine::Ref<engine::GameObject> internetNotAvailableCanvas;
    engine::Ref<engine::Button> tryAgainButton;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Time scale back to 1, then a check at once and every second while online.
    void InvokeInternet();
    // One check; false (and the schedule ends) when offline: the game freezes under the panel.
    bool CheckForInternet();

private:
    engine::Routine Checks();
    engine::RoutineHandle checks_{};
};
