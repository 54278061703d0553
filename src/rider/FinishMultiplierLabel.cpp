// FinishMultiplierLabel: the zone block's "x5" label, found and written when the level is authored.
#include <string>

#include "platform/render/TextMesh.h"
#include "platform/serial/FieldVisitor.h"
#include "rider/FinishMultiplier.h"

using namespace engine;

namespace {
// The first label below the block, the block itself excluded.
TextMesh* FirstTextBelow(Transform& t) {
    for (Transform* child : t.children()) {
        if (auto* label = child->GetComponent<TextMesh>()) return label;
        if (auto* label = FirstTextBelow(*child)) return label;
    }
    return nullptr;
}
} // namespace

void FinishMultiplier::VisitLabel(FieldVisitor& v) { v("text", text); }

void FinishMultiplier::CacheLabel() {
    text.Reset(FirstTextBelow(transform()));
    if (!text) return;
    std::string label = "x"; // built in two steps: GCC 12 warns falsely about "x" + string
    label += std::to_string(multiplier);
    text->SetText(label);
}
