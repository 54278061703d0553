// Graphic: shared colour handling and rectangle raycasts.
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Keeps a graphic's own colour apart from its control's state tint, which is multiplied in only on
// reading. Awake adds a missing RectTransform, which rectTransform() and Raycast use without a
// test.
void Graphic::VisitGraphic(FieldVisitor& v) { v("color", color)("raycastTarget", raycastTarget); }

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

RectTransform& Graphic::rectTransform() const { return *GetComponent<RectTransform>(); }

bool Graphic::Raycast(Vector2 worldPoint) const { return rectTransform().ContainsWorldPoint(worldPoint); }

Color Graphic::effectiveColor() const { return color * stateTint_; }

} // namespace engine
