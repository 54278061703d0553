// SpeedTrigger: gives the first computer rider to pass through it a new follow speed.
#pragma once
#include "platform/core/Component.h"

class SpeedTrigger : public engine::Behaviour {
    SPOKES_COMPONENT(SpeedTrigger)
public:
    float speedToSet = 10;
    bool hasTriggered = false;

    void Visit(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
};
