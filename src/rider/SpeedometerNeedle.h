// SpeedometerNeedle: turns the speedometer needle between its rest angles and rotationLimit with the speed fraction.
#pragma once
#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class SpeedometerNeedle : public engine::Behaviour {
    SPOKES_COMPONENT(SpeedometerNeedle)
public:
    engine::Vector3 rotationLimit{0, 0, 90}; // local Euler degrees at full speed
    engine::Vector3 ogRot{0, 0, 0};          // local Euler degrees at rest, taken at start

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void SetNeedleRotation(float percentage);

private:
    void TakeRestPose();
    bool hasRest_ = false;
    ScopedSubscription speed_;
};
