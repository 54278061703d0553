// Toggle: flipping and its faces.
#include "platform/ui/Toggle.h"

#include "platform/serial/FieldVisitor.h"

namespace engine {

// Flips a stored state on click and shows the matching face object, telling listeners only of real
// changes.
void Toggle::Visit(FieldVisitor& v) {
    VisitSelectable(v);
    v("isOn", isOn_)("onFace", onFace)("offFace", offFace)("onValueChanged", onValueChanged.persistentCalls);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::SetIsOn(bool on, bool notify) {
    bool changed = on != isOn_;
    isOn_ = on;
    // Faces are refreshed even when the state is unchanged, and before the event, so listeners
    // find them up to date.
    ShowFaces();
    if (changed && notify) onValueChanged.Invoke(on);
}

void Toggle::ShowFaces() {
    if (auto* f = onFace.Get()) f->SetActive(isOn_);
    if (auto* f = offFace.Get()) f->SetActive(!isOn_);
}

} // namespace engine
