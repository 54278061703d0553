// RevenueEventsManager: every advertising impression's revenue goes to the platform analytics service
// ("ad_impression") and to the attribution service (a revenue record and a revenue event).
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/services/AdMediation.h"

class RevenueEventsManager : public engine::Behaviour {
    SPOKES_COMPONENT(RevenueEventsManager)
public:
    static constexpr const char* FirebaseRevenueEvent = "ad_impression";
    // Settings: the attribution service's revenue-event token ("ads.revenue_event_token", 6 characters),
    // the mediation platform's name ("ads.ad_platform") and the attribution service's name for the
    // mediation SDK ("ads.attribution_source").
    static std::string AdjustAdRevenueEvent();
    static std::string AdPlatform();
    static std::string AttributionSource();

    // Subscribes to the revenue notices of all four formats; a second call replaces the first.
    static void Initialize();
    static void OnAdRevenuePaidEvent(const std::string& adUnitId, const engine::AdInfo& info);
};
