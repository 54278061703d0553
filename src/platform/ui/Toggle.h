// Toggle: an on/off switch shown by two face objects (one visible per state).
#pragma once
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class Toggle : public Selectable, public PointerClickHandler {
    SPOKES_COMPONENT(Toggle)
public:
    Ref<GameObject> onFace;
    Ref<GameObject> offFace;
    UiEvent<bool> onValueChanged;

    void Visit(FieldVisitor& v) override;
    void OnEnable() override { ShowFaces(); }
    void OnPointerClick(PointerEventData& e) override;

    bool isOn() const { return isOn_; }
    // Shows the faces; raises onValueChanged when the state changes and notify is set.
    void SetIsOn(bool on, bool notify = true);

private:
    void ShowFaces();
    bool isOn_ = true;
};

} // namespace engine
