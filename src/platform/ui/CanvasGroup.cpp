// CanvasGroup: scene fields (the ui system applies the group while it walks the canvas).
#include "platform/ui/CanvasGroup.h"

#include "platform/serial/FieldVisitor.h"

namespace engine {

void CanvasGroup::Visit(FieldVisitor& v) {
    v("alpha", alpha)("interactable", interactable)("blocksRaycasts", blocksRaycasts)("ignoreParentGroups",
                                                                                      ignoreParentGroups);
}

} // namespace engine
