// MultiplierEnabler: the complete screen offers the claim button (spinner multiplier) or a plain button.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class MultiplierEnabler : public engine::Behaviour {
    SPOKES_COMPONENT(MultiplierEnabler)
public:
    engine::Ref<engine::GameObject> multiplierBtn;
    engine::Ref<engine::GameObject> normalBtn;

    // In bonus levels or from the configured level on, while the remote switch allows it.
    static bool MultiplierApplies();

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
};
