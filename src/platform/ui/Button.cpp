// Button: click delivery.
#include "platform/ui/Button.h"

#include "platform/serial/FieldVisitor.h"

namespace engine {

// Pointer clicks and calls from code share Press, which counts and raises onClick only while the
// button is interactable, active and enabled.
void Button::Visit(FieldVisitor& v) {
    VisitSelectable(v);
    v("onClick", onClick.persistentCalls);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    ++clicks_;
    onClick.Invoke();
}

} // namespace engine
