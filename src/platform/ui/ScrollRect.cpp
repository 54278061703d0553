// ScrollRect: dragging, clamping to the viewport and inertia in real time.
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Moves a content rectangle inside a viewport by drag, by glide after release, or by a normalized
// position. Limits works out the range of anchored positions that keeps the viewport filled, and
// the other operations rely on it. A drag moves the content and tracks a smoothed speed, release
// hands that speed to velocity when inertia is on, and LateUpdate spends it and clamps again.
void ScrollRect::Visit(FieldVisitor& v) {
    v("content", content)("viewport", viewport)("horizontal", horizontal)("vertical", vertical);
    v("inertia", inertia)("decelerationRate", decelerationRate);
}

RectTransform* ScrollRect::View() const {
    if (auto* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

// Without content or a view both limits equal the current position, so clamping changes nothing.
// Example on one axis: a viewport from -50 to 50 and content from -250 to 50 give atStart 200 and
// atEnd 0, so the content may move up by as much as 200.
void ScrollRect::Limits(Vector2& lo, Vector2& hi) {
    RectTransform* c = content.Get();
    RectTransform* view = View();
    lo = hi = c ? c->anchoredPosition() : Vector2(0);
    if (!c || !view) return;
    // Content's rectangle in the viewport's space at its current position.
    Vector3 cp = view->transform().InverseTransformPoint(c->transform().position());
    Rect cr = c->rect();
    Rect vr = view->rect();
    Vector2 ap = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        float cMin = cp[axis] + cr.min()[axis], cSize = cr.size()[axis];
        float vMin = vr.min()[axis], vSize = vr.size()[axis];
        // Position offsets that put the content's start at the viewport's start, or its end at the end.
        float atStart = vMin - cMin;
        float atEnd = (vMin + vSize) - (cMin + cSize);
        // Content that fits gets a single allowed position, its minimum edge on the viewport's.
        if (cSize <= vSize) atEnd = atStart;
        lo[axis] = ap[axis] + std::min(atStart, atEnd);
        hi[axis] = ap[axis] + std::max(atStart, atEnd);
    }
}

// Only the axis that hit a limit loses its speed; the other keeps gliding.
void ScrollRect::Clamp() {
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 lo, hi;
    Limits(lo, hi);
    Vector2 p = c->anchoredPosition();
    Vector2 q = glm::clamp(p, lo, hi);
    if (q != p) {
        c->SetAnchoredPosition(q);
        for (int axis = 0; axis < 2; ++axis)
            if (q[axis] != p[axis]) velocity[axis] = 0;
    }
}

Vector2 ScrollRect::normalizedPosition() {
    RectTransform* c = content.Get();
    if (!c) return {0, 0};
    Vector2 lo, hi;
    Limits(lo, hi);
    Vector2 p = c->anchoredPosition();
    Vector2 out{0, 0};
    // Moving the content left (lower x) scrolls towards its end.
    if (hi.x > lo.x) out.x = (hi.x - p.x) / (hi.x - lo.x);
    // Vertically 0 is the content's top and 1 its bottom, since raising the content scrolls
    // towards its end. An axis without range stays 0.
    if (hi.y > lo.y) out.y = (p.y - lo.y) / (hi.y - lo.y);
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 lo, hi;
    Limits(lo, hi);
    Vector2 p = c->anchoredPosition();
    if (horizontal) p.x = hi.x - (hi.x - lo.x) * std::clamp(n.x, 0.0f, 1.0f);
    if (vertical) p.y = lo.y + (hi.y - lo.y) * std::clamp(n.y, 0.0f, 1.0f);
    c->SetAnchoredPosition(p);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = {0, 0}; }

void ScrollRect::OnBeginDrag(PointerEventData&) {
    dragging_ = true;
    dragVelocity_ = {0, 0};
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* c = content.Get();
    if (!c) return;
    // Divides the pointer's movement by the parent's scale so the content keeps up with the
    // finger: 30 at scale 1.5 moves it 20. The floor avoids dividing by zero.
    Vector3 s = c->transform().parent() ? c->transform().parent()->lossyScale() : Vector3(1);
    Vector2 d{horizontal ? e.delta.x / std::max(s.x, 1e-6f) : 0, vertical ? e.delta.y / std::max(s.y, 1e-6f) : 0};
    c->SetAnchoredPosition(c->anchoredPosition() + d);
    Clamp();
    float dt = Time::unscaledDeltaTime();
    // Averages with earlier frames, so one uneven frame does not decide the throw: a steady 1000
    // from rest reads 500, 750, 875.
    if (dt > 0) dragVelocity_ = glm::mix(dragVelocity_, d / dt, 0.5f);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
    if (inertia) velocity = dragVelocity_;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c || dragging_) return;
    float dt = Time::unscaledDeltaTime();
    if (inertia && dt > 0 && glm::length(velocity) > 1) {
        c->SetAnchoredPosition(c->anchoredPosition() + velocity * dt);
        // Raising the rate to the elapsed time makes the slowdown independent of frame rate: a
        // rate of 0.1 leaves a tenth after one second, in however many frames.
        velocity *= std::pow(decelerationRate, dt);
    } else {
        velocity = {0, 0};
    }
    // Runs even at rest, so content or a viewport that changed size is brought back within limits.
    Clamp();
}

} // namespace engine
