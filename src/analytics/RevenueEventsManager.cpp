// RevenueEventsManager: one impression, one row per outside record.
#include "analytics/RevenueEventsManager.h"

#include <charconv>
#include <utility>
#include <vector>

#include "platform/serial/Settings.h"
#include "platform/services/Attribution.h"
#include "platform/services/PlatformAnalytics.h"

using engine::AdMediation;

namespace {
// Forwards the revenue of a paid impression to two services. Initialize hooks one handler to the
// notices of the four formats and remembers here each notice with the id its Add returned, because
// Remove needs that pair. The handler then sends the analytics event, the attribution record and,
// if a token is set, the attribution event, in that order.
std::vector<std::pair<engine::AdNotice<std::string, engine::AdInfo>*, int>> g_subscriptions;

// The shortest text that reads back as the same double ("0.0123").
std::string DoubleText(double value) {
    // The shortest form of a double needs at most 24 characters, so to_chars cannot run out of
    // room. It writes no terminating zero, hence the string is built from the end pointer.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}
} // namespace

std::string RevenueEventsManager::AdjustAdRevenueEvent() {
    return engine::Settings::GetString("ads.revenue_event_token");
}
std::string RevenueEventsManager::AdPlatform() { return engine::Settings::GetString("ads.ad_platform", "max"); }
std::string RevenueEventsManager::AttributionSource() {
    return engine::Settings::GetString("ads.attribution_source", "max_sdk");
}

void RevenueEventsManager::Initialize() {
    // Old handlers go before new ones are added; otherwise a second Initialize would report each
    // impression twice.
    for (auto& [notice, id] : g_subscriptions)
        notice->Remove(id);
    g_subscriptions.clear();
    auto& m = AdMediation::Instance();
    for (auto* notice : {&m.Interstitial.OnAdRevenuePaid, &m.Rewarded.OnAdRevenuePaid, &m.Banner.OnAdRevenuePaid,
                         &m.MRec.OnAdRevenuePaid})
        g_subscriptions.emplace_back(notice, notice->Add(&RevenueEventsManager::OnAdRevenuePaidEvent));
}

void RevenueEventsManager::OnAdRevenuePaidEvent(const std::string&, const engine::AdInfo& info) {
    // Read once, so the analytics event, the record and the callback text carry the same amount.
    const double revenue = info.revenue;
    engine::PlatformAnalytics::LogEvent(FirebaseRevenueEvent, {{"ad_platform", AdPlatform()},
                                                               {"ad_source", info.networkName},
                                                               {"ad_unit_name", info.adUnitIdentifier},
                                                               {"ad_format", info.adFormat},
                                                               {"value", revenue},
                                                               {"currency", std::string("USD")}});
    engine::AttributionAdRevenue record(AttributionSource());
    record.SetRevenue(revenue, "USD");
    record.adRevenueNetwork = info.networkName;
    record.adRevenueUnit = info.adUnitIdentifier;
    engine::Attribution::TrackAdRevenue(record);
    // Without a configured token the event is skipped, but the analytics event and the revenue
    // record above have already been sent.
    if (const std::string token = AdjustAdRevenueEvent(); !token.empty()) {
        engine::AttributionEvent event(token);
        event.AddCallbackParameter("ad_revenue_event", DoubleText(revenue));
        engine::Attribution::TrackEvent(event);
    }
}
