// Slider: value clamping, visuals by anchors, and pointer input along its rectangle.
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/serial/FieldVisitor.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Keeps a value in a range and shows it by moving the anchors of a fill and a handle rectangle.
// Presses and drags become a fraction of the slider's own rectangle, which goes through
// SetNormalizedValue to SetValue; that clamps, rounds, redraws and then raises the event. The
// visuals take their fraction from the stored value, so they show the rounded result and not the
// raw pointer position.
void Slider::Visit(FieldVisitor& v) {
    VisitSelectable(v);
    v("fillRect", fillRect)("handleRect", handleRect);
    v.Enum("direction", direction,
           {{Direction::LeftToRight, "LeftToRight"},
            {Direction::RightToLeft, "RightToLeft"},
            {Direction::BottomToTop, "BottomToTop"},
            {Direction::TopToBottom, "TopToBottom"}});
    v("minValue", minValue)("maxValue", maxValue)("wholeNumbers", wholeNumbers)("value", value_);
    v("onValueChanged", onValueChanged.persistentCalls);
}

void Slider::SetValue(float v, bool notify) {
    // minValue may be the larger of the two, while std::clamp needs its bounds in order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // Compared after clamping and rounding: with whole numbers, a drag from 2.1 to 2.4 stays at 2
    // and raises no event.
    bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t, bool notify) { SetValue(minValue + (maxValue - minValue) * t, notify); }

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // At t = 0.25 the fill spans anchors 0 to 0.25, or 0.75 to 1 when reversed.
    if (auto* fill = fillRect.Get()) {
        Vector2 mn{0, 0}, mx{1, 1};
        if (reverse)
            mn[axis] = 1 - t;
        else
            mx[axis] = t;
        fill->anchorMin = mn, fill->anchorMax = mx;
    }
    if (auto* handle = handleRect.Get()) {
        Vector2 mn = handle->anchorMin, mx = handle->anchorMax;
        mn[axis] = mx[axis] = reverse ? 1 - t : t;
        mn[1 - axis] = 0, mx[1 - axis] = 1;
        handle->anchorMin = mn, handle->anchorMax = mx;
    }
}

void Slider::SetFromPointer(Vector2 screen) {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Vector3 local = transform().InverseTransformPoint({screen.x, screen.y, 0});
    Rect r = rt->rect();
    int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    float len = axis == 0 ? r.width : r.height;
    if (len <= 0) return;
    // A rectangle from -50 to 50 with the pointer at local 25 gives (25 + 50) / 100 = 0.75.
    float t = ((axis == 0 ? local.x : local.y) - (axis == 0 ? r.xMin() : r.yMin())) / len;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(std::clamp(t, 0.0f, 1.0f));
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

} // namespace engine
