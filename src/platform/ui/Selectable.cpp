// Selectable: state tint and pressed state.
#include "platform/ui/Selectable.h"

#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Graphic.h"

namespace engine {

// Passes the control's settings to a field visitor and turns its state into one tint on the target
// graphic: disabled wins over pressed, and pressed over normal.
void Selectable::VisitSelectable(FieldVisitor& v) {
    v("interactable", interactable)("targetGraphic", targetGraphic)("normalColor", normalColor);
    v("pressedColor", pressedColor)("disabledColor", disabledColor)("pressedScale", pressedScale);
}

Graphic* Selectable::target() const {
    if (auto* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::RefreshVisual() {
    Graphic* g = target();
    if (!g) return;
    g->SetStateTint(!IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    RefreshVisual();
}

// Has no interactable check, so a control that is switched off while held still drops its pressed
// state.
void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    RefreshVisual();
}

// Clears the press so the control does not come back still pressed when it is enabled again.
void Selectable::OnDisable() {
    pressed_ = false;
    RefreshVisual();
}

} // namespace engine
