// Joystick: direction rules and the events of one finger on the play area.
#include "platform/ui/Joystick.h"

#include <algorithm>

#include "platform/serial/FieldVisitor.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Turns one finger's press into a direction and three events. OnPointerDown fixes centre_, each
// drag measures from it, and release returns direction_ to zero; held_ makes drags and releases
// without a press do nothing. MoveHandle shows direction_, so it runs after each change.
void Joystick::Visit(FieldVisitor& v) {
    v("deadZone", deadZone)("radius", radius);
    v.Enum("axisOptions", axisOptions, {{AxisOptions::Both, "Both"}, {AxisOptions::Horizontal, "Horizontal"}});
    v.Enum("joystickType", joystickType, {{Type::Fixed, "Fixed"}, {Type::Floating, "Floating"}});
    v("background", background)("handle", handle);
}

Vector2 Joystick::Direction(Vector2 offset, float radius, float deadZone, AxisOptions axes) {
    if (radius <= 0) return {0, 0};
    Vector2 d = offset / radius;
    // Done before the length is taken, so vertical travel cannot leave the dead zone.
    if (axes == AxisOptions::Horizontal) d.y = 0;
    float m = glm::length(d);
    // With radius 150 and dead zone 0.1, an offset of 10 gives zero and one of 30 gives 0.2.
    if (m <= deadZone || m == 0) return {0, 0};
    if (m > 1) d /= m;
    return d;
}

Vector2 Joystick::ToCanvas(Vector2 screenDelta) const {
    Vector3 s = transform().lossyScale();
    // At scale 2, 100 pixels are 50 canvas units, the unit radius is in.
    return {screenDelta.x / std::max(s.x, 1e-6f), screenDelta.y / std::max(s.y, 1e-6f)};
}

void Joystick::OnPointerDown(PointerEventData& e) {
    held_ = true;
    if (joystickType == Type::Floating) {
        centre_ = e.position;
        if (auto* bg = background.Get())
            bg->transform().SetPosition({e.position.x, e.position.y, bg->transform().position().z});
    } else {
        RectTransform* c = background.Get() ? background.Get() : GetComponent<RectTransform>();
        centre_ = c ? c->WorldRect().center() : e.position;
    }
    onPointerDown.Invoke();
    // Needs held_ set above. A press off the centre of a fixed stick thus steers at once, before
    // the finger moves.
    OnDrag(e);
}

void Joystick::OnDrag(PointerEventData& e) {
    if (!held_) return;
    direction_ = Direction(ToCanvas(e.position - centre_), radius, deadZone, axisOptions);
    MoveHandle();
    onDrag.Invoke(direction_);
}

void Joystick::OnPointerUp(PointerEventData&) {
    if (!held_) return;
    // Cleared before the event, so a handler that disables the stick does not cause a second
    // release.
    held_ = false;
    direction_ = {0, 0};
    MoveHandle();
    onPointerUp.Invoke();
}

void Joystick::OnDisable() {
    // A finger still down when the play area hides ends its press.
    if (held_) {
        PointerEventData e;
        OnPointerUp(e);
    }
}

void Joystick::MoveHandle() {
    if (auto* h = handle.Get()) h->SetAnchoredPosition(direction_ * radius);
}

} // namespace engine
