// RectTransform: an interface rectangle laid out inside its parent by anchors, pivot, position and size.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

// A rectangle; x/y is the lower-left corner (y up).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
    SPOKES_COMPONENT(RectTransform)
public:
    // Fractions of the parent rectangle the corners hang on; equal values pin a point.
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    // The point of this rectangle that sits at the anchored position (0..1 across it).
    Vector2 pivot{0.5f, 0.5f};
    // Size beyond what the anchors span; with pinned anchors it is the size itself.
    Vector2 sizeDelta{100, 100};

    void Visit(FieldVisitor& v) override;
    void Awake() override;

    // The pivot's offset from the anchor point, in the parent's units. Moving the Transform
    // (a tween of flying coins) moves this too.
    Vector2 anchoredPosition();
    void SetAnchoredPosition(Vector2 p);
    void SetSizeDelta(Vector2 s) { sizeDelta = s; }
    void SetAnchors(Vector2 min, Vector2 max) { anchorMin = min, anchorMax = max; }
    // Stretches over the whole parent with the given insets (left-bottom, right-top).
    void Stretch(Vector2 insetMin = {0, 0}, Vector2 insetMax = {0, 0});

    // This rectangle in its own space, relative to the pivot.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Distances of the corners from their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsets(Vector2 offsetMin, Vector2 offsetMax);

    // Corners in world space (screen pixels for a screen canvas): bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // Screen-aligned bounds of the corners.
    Rect WorldRect() const;
    // Whether a world point lies inside the rectangle (rotation and scale respected).
    bool ContainsWorldPoint(Vector2 world) const;

    RectTransform* parentRect() const;
    // Writes the anchored position into the Transform for the parent's current size.
    void Sync();

private:
    Vector2 AnchorReference() const;
    Vector2 anchoredPosition_{0, 0};
    Vector2 written_{0, 0}, lastReference_{0, 0};
    bool hasWritten_ = false;
};

} // namespace engine
