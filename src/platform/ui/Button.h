// Button: a control that raises onClick when tapped while interactable.
#pragma once
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class Button : public Selectable, public PointerClickHandler {
    SPOKES_COMPONENT(Button)
public:
    UiEvent<> onClick;
    void Visit(FieldVisitor& v) override;
    void OnPointerClick(PointerEventData& e) override;
    // Clicks from code, as a tap would (does nothing while not interactable).
    void Press();
    int clickCount() const { return clicks_; }

private:
    int clicks_ = 0;
};

} // namespace engine
