// Attribution: revenue records and token events go to the event store under "attribution".
#include "platform/services/Attribution.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/services/EventStore.h"

namespace engine {

// Checks a record, turns it into JSON and hands it to EventStore::Record; a refused record is
// logged and stores nothing. Both Track methods are static and keep no state of their own, so
// their calls need no order, and true means the record was handed over.
bool Attribution::IsValidToken(const std::string& token) {
    return token.size() == 6 &&
           std::all_of(token.begin(), token.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool Attribution::TrackAdRevenue(const AttributionAdRevenue& record) {
    if (record.source.empty() || record.currency.empty()) {
        Log::Warning("analytics", "attribution refused an ad-revenue record without a source or currency");
        return false;
    }
    nlohmann::ordered_json p;
    p["source"] = record.source;
    p["revenue"] = record.revenue;
    p["currency"] = record.currency;
    // Optional names are left out when empty, so a reader must expect an absent key rather than a
    // blank one.
    if (!record.adRevenueNetwork.empty()) p["ad_revenue_network"] = record.adRevenueNetwork;
    if (!record.adRevenueUnit.empty()) p["ad_revenue_unit"] = record.adRevenueUnit;
    if (!record.adRevenuePlacement.empty()) p["ad_revenue_placement"] = record.adRevenuePlacement;
    EventStore::Record(kService, "ad_revenue", record.source, std::move(p));
    return true;
}

bool Attribution::TrackEvent(const AttributionEvent& event) {
    if (!IsValidToken(event.token)) {
        Log::Warning("analytics", "attribution refused an event whose token is not 6 letters or digits");
        return false;
    }
    // Starting from object() stores an event without parameters as {} instead of null. A repeated
    // key keeps its last value: k=1 then k=2 stores k=2.
    nlohmann::ordered_json callback = nlohmann::ordered_json::object();
    for (const auto& [k, v] : event.callbackParameters)
        callback[k] = v;
    nlohmann::ordered_json p;
    p["callback_params"] = std::move(callback);
    EventStore::Record(kService, "event", event.token, std::move(p));
    return true;
}

} // namespace engine
