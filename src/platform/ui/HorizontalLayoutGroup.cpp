// HorizontalLayoutGroup: left-to-right placement of the children's rectangles.
#include "platform/ui/HorizontalLayoutGroup.h"

#include "platform/serial/FieldVisitor.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Lays out active children in a row, overwriting their anchors, pivot and position but not their
// size. Inactive children and those without a RectTransform take no space or spacing. Padding is
// read as left, right, top, bottom.
void HorizontalLayoutGroup::Visit(FieldVisitor& v) {
    v("spacing", spacing)("padding", padding)("fitWidth", fitWidth);
    v.Enum("childAlignment", childAlignment,
           {{VerticalAlign::Top, "Top"}, {VerticalAlign::Middle, "Middle"}, {VerticalAlign::Bottom, "Bottom"}});
}

void HorizontalLayoutGroup::Arrange() {
    auto* self = GetComponent<RectTransform>();
    if (!self) return;
    float a = childAlignment == VerticalAlign::Top ? 1.0f : childAlignment == VerticalAlign::Middle ? 0.5f : 0.0f;
    float dy = childAlignment == VerticalAlign::Top      ? -padding.z
               : childAlignment == VerticalAlign::Bottom ? padding.w
                                                         : 0;
    float x = padding.x;
    bool first = true;
    for (Transform* child : transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        auto* rt = child->gameObject().GetComponent<RectTransform>();
        if (!rt) continue;
        if (!first) x += spacing;
        first = false;
        // Scaled width counts: with left padding 10 and spacing 5, children 100 and 50 wide start
        // at 10 and 115, and the row ends at 165.
        float w = rt->sizeDelta.x * child->localScale().x;
        rt->anchorMin = rt->anchorMax = {0, a};
        rt->pivot = {0, a};
        Vector2 p{x, dy};
        if (rt->anchoredPosition() != p) rt->SetAnchoredPosition(p);
        x += w;
    }
    x += padding.y;
    // Skipped when the anchors stretch, as sizeDelta is then not the width itself.
    if (fitWidth && self->anchorMin.x == self->anchorMax.x) self->sizeDelta.x = x;
}

} // namespace engine
