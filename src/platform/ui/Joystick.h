// Joystick: the on-screen stick over the play area: pointer down, a direction on every drag, pointer up.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class RectTransform;

class Joystick : public Behaviour, public PointerDownHandler, public DragHandler, public PointerUpHandler {
    SPOKES_COMPONENT(Joystick)
public:
    enum class AxisOptions { Both, Horizontal };
    enum class Type { Fixed, Floating };

    float deadZone = 0.1f; // fraction of the radius within which the direction is zero
    float radius = 150;    // canvas units of finger travel for a full deflection
    AxisOptions axisOptions = AxisOptions::Both;
    Type joystickType = Type::Floating; // floating: the centre is where the finger went down
    Ref<RectTransform> background;      // optional visuals: the ring (centre of a fixed stick)
    Ref<RectTransform> handle;          // and the knob, moved with the direction

    // The game's event hub hangs on these.
    UiEvent<> onPointerDown;
    UiEvent<Vector2> onDrag;
    UiEvent<> onPointerUp;

    void Visit(FieldVisitor& v) override;
    void OnDisable() override;

    Vector2 direction() const { return direction_; }
    bool held() const { return held_; }

    // Offset of the finger from the centre, in canvas units, to a direction: each axis −1..1,
    // the vertical one zeroed for a horizontal stick, zero inside the dead zone, length capped at 1.
    static Vector2 Direction(Vector2 offset, float radius, float deadZone, AxisOptions axes);

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

private:
    Vector2 ToCanvas(Vector2 screenDelta) const;
    void MoveHandle();
    Vector2 centre_{0, 0}; // screen pixels
    Vector2 direction_{0, 0};
    bool held_ = false;
};

} // namespace engine
