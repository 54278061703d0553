// JoystickInput: the joystick's callbacks become OnPointerDown, OnPointerDrag and OnPointerUp.
#include "flow/JoystickInput.h"

#include "flow/EventManager.h"
#include "platform/serial/FieldVisitor.h"

using namespace engine;

void JoystickInput::Visit(FieldVisitor& v) { v("joystick", joystick); }

Joystick* JoystickInput::Stick() { return joystick ? joystick.Get() : GetComponent<Joystick>(); }

void JoystickInput::OnEnable() {
    Joystick* stick = Stick();
    if (!stick) return;
    // The joystick raises its first drag right after the down, as the bicycle expects.
    stick->onPointerDown.AddListener(this, [] { EventManager::DoFirePointerDown(); });
    stick->onDrag.AddListener(this, [](Vector2 direction) { EventManager::DoFirePointerDrag(direction); });
    stick->onPointerUp.AddListener(this, [] { EventManager::DoFirePointerUp(); });
    hooked_ = stick;
}

void JoystickInput::OnDisable() {
    if (Joystick* stick = hooked_.Get()) {
        stick->onPointerDown.RemoveListenersOf(this);
        stick->onDrag.RemoveListenersOf(this);
        stick->onPointerUp.RemoveListenersOf(this);
    }
    hooked_.Reset();
}
