// Testing: a test scene's coin balance, set when the component is created.
#pragma once
#include "platform/core/Component.h"

class Testing : public engine::Behaviour {
    SPOKES_COMPONENT(Testing)
public:
    bool testing = false;
    int testCash = 0;

    void Visit(engine::FieldVisitor& v) override;
    // With testing set: the balance becomes testCash, once per component.
    void Awake() override;
};
