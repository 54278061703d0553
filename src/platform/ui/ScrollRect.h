// ScrollRect: drags a content rectangle inside a viewport (the shop's horizontal card list), with inertia.
#pragma once
#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

class RectTransform;

class ScrollRect : public Behaviour, public DragHandler {
    SPOKES_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport; // its own rectangle when unset
    bool horizontal = true;
    bool vertical = false;
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept after one second
    Vector2 velocity{0, 0};          // canvas units per second

    void Visit(FieldVisitor& v) override;
    void LateUpdate() override;

    // 0 shows the start of the content, 1 its end (per axis).
    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 p);

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    RectTransform* View() const;
    // How far the content may move on each axis: [min, max] of its anchored position.
    void Limits(Vector2& lo, Vector2& hi);
    void Clamp();
    bool dragging_ = false;
    Vector2 dragVelocity_{0, 0};
};

} // namespace engine
