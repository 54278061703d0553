// AdTestScript: test buttons that reach the ad network straight through the manager's test hooks.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"

class AdTestScript : public engine::Behaviour {
    SPOKES_COMPONENT(AdTestScript)
public:
    // Forwarded to the manager's hooks.
    engine::Ref<engine::Button> MaxCallRewarded, MaxCallInterstitial, MaxCallBanner, MaxHideBanner, MaxCallMrec;
    // These only look the manager up.
    engine::Ref<engine::Button> CallRewarded, CallInterstitial, CallBanner, HideBanner, CallMrec, HideMrec, MaxHideMrec;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<engine::Ref<engine::Button>*> All();
};
