// Selectable: the shared part of controls: interactable flag, colour tint and press feedback.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

class Graphic;

class Selectable : public Behaviour, public PointerDownHandler, public PointerUpHandler {
public:
    static constexpr const char* kTypeName = "Selectable";

    bool interactable = true;
    // The graphic tinted by the state; the first graphic on the object when unset.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.82f, 0.82f, 0.82f, 1};
    Color disabledColor{0.7f, 0.7f, 0.7f, 0.6f};
    // Scale of the control while pressed (drawn only; the Transform is untouched).
    float pressedScale = 0.94f;

    void VisitSelectable(FieldVisitor& v);

    // Interactable, and every canvas group above allows interaction.
    bool IsInteractable() const { return interactable && groupsAllow_; }
    bool isPressed() const { return pressed_; }
    void SetGroupsAllow(bool allow) { groupsAllow_ = allow; }
    void RefreshVisual();
    Graphic* target() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override;

private:
    bool pressed_ = false;
    bool groupsAllow_ = true;
};

} // namespace engine
