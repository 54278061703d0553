// RateUsController: opens the rate-us panel once per install, when the configured level has loaded.
#pragma once
#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class RateUsController : public engine::Behaviour {
    SPOKES_COMPONENT(RateUsController)
public:
    engine::Ref<engine::GameObject> pnlRateUs;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    // On every level load: the panel when the player has reached the configured level.
    void CheckForRateUs();

private:
    ScopedSubscription loaded_;
};
