// JoystickInput: hands the play area's joystick to the event hub: down, drag with the direction, up.
#pragma once
#include "platform/core/Component.h"
#include "platform/ui/Joystick.h"

class JoystickInput : public engine::Behaviour {
    SPOKES_COMPONENT(JoystickInput)
public:
    engine::Ref<engine::Joystick> joystick; // the same object's when not set

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Joystick* Stick();
    engine::Ref<engine::Joystick> hooked_;
};
