// RectTransform: anchor arithmetic and the link between anchored position and Transform position.
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/serial/FieldVisitor.h"

namespace engine {

// Works out a rectangle from its parent's size, anchors and sizeDelta, and keeps the anchored
// position and the Transform in step. Sync joins the two: it first takes in a move made on the
// Transform, then writes the wanted position back; anchoredPosition and GetWorldCorners run it
// before they read. Sizes are not cached, as rect() climbs the parents on each call, but a
// position follows a resized parent only at the next Sync.
void RectTransform::Visit(FieldVisitor& v) {
    v("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot)("sizeDelta", sizeDelta);
    v("anchoredPosition", anchoredPosition_);
    if (v.reading()) hasWritten_ = false; // the file's value wins over the Transform's
}

// Makes the first Sync write the anchored position instead of taking the Transform's as a move.
void RectTransform::Awake() { hasWritten_ = false; }

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
    Vector2 parentSize{0, 0};
    if (auto* p = parentRect()) parentSize = p->size();
    Vector2 s = parentSize * (anchorMax - anchorMin) + sizeDelta;
    // The pivot is the origin: a parent 400 wide, anchors 0 to 1 and sizeDelta −20 give a width of
    // 380, and with pivot 0.5 x is −190.
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference() const {
    auto* p = parentRect();
    if (!p) return {0, 0};
    Rect pr = p->rect();
    // Between spread anchors the reference lies at the pivot's fraction of the gap: anchors 0 and
    // 1 with pivot 0.5 give the parent's middle.
    Vector2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
    return pr.min() + pr.size() * anchor;
}

void RectTransform::Sync() {
    Vector2 ref = AnchorReference();
    Vector3 lp = transform().localPosition();
    // Someone moved the Transform since we wrote it: that move is the new anchored position.
    if (hasWritten_ && (lp.x != written_.x || lp.y != written_.y)) anchoredPosition_ = Vector2(lp) - lastReference_;
    // An outside move was measured from lastReference_, the reference in force when it was made;
    // adding the new one carries the rectangle along with a resized parent.
    Vector2 want = ref + anchoredPosition_;
    if (lp.x != want.x || lp.y != want.y) transform().SetLocalPosition({want.x, want.y, lp.z});
    written_ = want;
    lastReference_ = ref;
    hasWritten_ = true;
}

Vector2 RectTransform::anchoredPosition() {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    // Absorbs any pending Transform move first; otherwise the second Sync would take that move as
    // newer and overwrite p.
    Sync();
    anchoredPosition_ = p;
    Sync();
}

void RectTransform::Stretch(Vector2 insetMin, Vector2 insetMax) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // An inset counts inwards but offsetMax counts up and right, so an inset of 10 becomes −10.
    SetOffsets(insetMin, -insetMax);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Vector2 parentSize{0, 0};
    if (auto* p = parentRect()) parentSize = p->size();
    // For size 250 in a parent 400 wide with anchors 0 to 0.5, the anchors span 200 and sizeDelta
    // becomes 50.
    sizeDelta[axis] = size - parentSize[axis] * (anchorMax[axis] - anchorMin[axis]);
}

Vector2 RectTransform::offsetMin() const {
    Rect r = rect();
    Vector2 ap = const_cast<RectTransform*>(this)->anchoredPosition();
    auto* p = parentRect();
    Vector2 ps = p ? p->size() : Vector2(0, 0);
    // Corner position relative to the min anchor.
    Vector2 anchorRefToMinAnchor = (anchorMax - anchorMin) * pivot * ps;
    return ap + anchorRefToMinAnchor + r.min();
}

Vector2 RectTransform::offsetMax() const { return offsetMin() + sizeDelta; }

void RectTransform::SetOffsets(Vector2 newMin, Vector2 newMax) {
    sizeDelta = newMax - newMin;
    auto* p = parentRect();
    Vector2 ps = p ? p->size() : Vector2(0, 0);
    Vector2 span = (anchorMax - anchorMin) * ps;
    // Pivot point = min anchor + offsetMin + pivot * size; expressed from the anchor reference.
    Vector2 size = span + sizeDelta;
    Vector2 pivotFromMinAnchor = newMin + pivot * size;
    // Stretched over a width of 400 with offsets 10 and −10 and pivot 0.5: size 380, pivot at 10 +
    // 190 = 200, less 200 for the reference, so the anchored position is 0.
    SetAnchoredPosition(pivotFromMinAnchor - span * pivot);
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const_cast<RectTransform*>(this)->Sync();
    Rect r = rect();
    const Transform& t = transform();
    out[0] = t.TransformPoint({r.xMin(), r.yMin(), 0});
    out[1] = t.TransformPoint({r.xMin(), r.yMax(), 0});
    out[2] = t.TransformPoint({r.xMax(), r.yMax(), 0});
    out[3] = t.TransformPoint({r.xMax(), r.yMin(), 0});
}

Rect RectTransform::WorldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // Under rotation any corner can be the outermost, so all four are compared.
    for (auto& p : c)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsWorldPoint(Vector2 world) const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    // A zero scale flattens the rectangle and cannot be inverted, so no point counts as inside.
    if (s.x == 0 || s.y == 0) return false;
    Vector3 local = t.InverseTransformPoint({world.x, world.y, t.position().z});
    return rect().Contains({local.x, local.y});
}

} // namespace engine
