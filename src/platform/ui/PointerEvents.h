// PointerEvents: what a finger press, move and release carries, and the handler interfaces controls implement.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace engine {

struct PointerEventData {
    int pointerId = 0;
    Vector2 position{0, 0};       // screen pixels, origin bottom left
    Vector2 delta{0, 0};          // since the previous event of this finger
    Vector2 pressPosition{0, 0};  // where it went down
    Ref<GameObject> pointerPress; // receives up and click
    Ref<GameObject> pointerDrag;  // receives the drag events
    Ref<GameObject> rawHit;       // what the raycast hit at the press
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true; // a handler may start dragging on the first move
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    // Before the first move: set e.useDragThreshold = false to get every move.
    virtual void OnInitializePotentialDrag(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData& e) = 0;
    virtual void OnEndDrag(PointerEventData&) {}
};

} // namespace engine
