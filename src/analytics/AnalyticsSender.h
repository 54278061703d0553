// AnalyticsSender: turns the hub's level events into the facade's normal, boss or bonus level events.
#pragma once
#include "platform/core/Component.h"

class AnalyticsSender : public engine::Behaviour {
    SPOKES_COMPONENT(AnalyticsSender)
public:
    // Subscribes on every enable and keeps the handlers through a disable, so a second enable doubles them.
    void OnEnable() override;
    // The handlers point at this object: every copy goes with it.
    void OnDestroy() override;

    void SendLevelLoadEvent();
    void SendLevelStartEvent();
    void SendLevelFailEvent();
    void SendLevelRetryEvent();
    void SendFinishLineEvent();
    void SendClickNextOnCompleteEvent();
    void SendClickClaimOnCompleteEvent();

private:
    int subscriptions_ = 0;
};
