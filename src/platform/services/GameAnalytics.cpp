// GameAnalytics: design, progression and ad events recorded in call order.
#include "platform/services/GameAnalytics.h"

#include "platform/core/Log.h"
#include "platform/services/AdMediation.h"
#include "platform/services/EventStore.h"

namespace engine {

namespace {
// Turns game calls and ad revenue notices into events for the shared store. Each recording
// function builds ordered JSON parameters and passes them to EventStore::Record under the same
// service name. Design, progression and ad events come straight from the caller, while impressions
// arrive through handlers that SubscribeToImpressions adds to the ad formats' notices. Initialize
// only sets a flag, and no recording function checks it, so recording does not depend on that
// call.
bool g_initialized = false;
bool g_impressions = false;
// Each notice is paired with the id its Add returned, which Remove needs later. The pointers refer
// to members of the AdMediation instance and own nothing.
std::vector<std::pair<AdNotice<std::string, AdInfo>*, int>> g_impressionHandlers;

void RecordImpression(const AdInfo& info) {
    nlohmann::ordered_json p;
    p["ad_unit"] = info.adUnitIdentifier;
    p["ad_format"] = info.adFormat;
    p["ad_source"] = info.networkName;
    p["placement"] = info.placement;
    p["revenue"] = info.revenue;
    p["currency"] = "USD";
    EventStore::Record(GameAnalytics::kService, "impression", "impression:" + info.adFormat, std::move(p));
}
} // namespace

const char* ToString(ProgressionStatus s) {
    switch (s) {
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}
const char* ToString(AdAction a) {
    switch (a) {
    case AdAction::Show:
        return "Show";
    case AdAction::Clicked:
        return "Clicked";
    case AdAction::FailedShow:
        return "FailedShow";
    case AdAction::RewardReceived:
        return "RewardReceived";
    }
    return "?";
}
const char* ToString(AdType t) {
    switch (t) {
    case AdType::RewardedVideo:
        return "RewardedVideo";
    case AdType::Interstitial:
        return "Interstitial";
    case AdType::Banner:
        return "Banner";
    }
    return "?";
}

void GameAnalytics::Initialize(const std::string& gameKey, const std::string& secretKey) {
    // Empty keys cause only this log line; the flag below is set either way.
    if (gameKey.empty() || secretKey.empty())
        Log::Info("analytics", "game analytics keys are not set; events are recorded locally only");
    g_initialized = true;
}
bool GameAnalytics::IsInitialized() { return g_initialized; }

void GameAnalytics::NewDesignEvent(const std::string& eventId) {
    EventStore::Record(kService, "design", eventId, nlohmann::ordered_json::object());
}

void GameAnalytics::NewProgressionEvent(ProgressionStatus status, const std::string& p1, const std::string& p2,
                                        const std::string& p3, std::optional<int> score) {
    nlohmann::ordered_json params;
    params["status"] = ToString(status);
    // The name joins the non-empty parts: "world1", "" and "boss" give "world1:boss", with
    // progression03 set and progression02 absent.
    std::string name = p1;
    params["progression01"] = p1;
    if (!p2.empty()) {
        params["progression02"] = p2;
        name += ":" + p2;
    }
    if (!p3.empty()) {
        params["progression03"] = p3;
        name += ":" + p3;
    }
    // Left out when not given, so a real score of 0 stays distinct from no score.
    if (score) params["score"] = *score;
    EventStore::Record(kService, "progression", name, std::move(params));
}

void GameAnalytics::NewAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement) {
    nlohmann::ordered_json params;
    params["action"] = ToString(action);
    params["ad_type"] = ToString(type);
    params["sdk"] = sdkName;
    params["placement"] = placement;
    // The std::string wrapper is needed because two C strings cannot be joined with +. A shown
    // banner at "menu" becomes "Show:Banner:menu".
    EventStore::Record(kService, "ad", std::string(ToString(action)) + ":" + ToString(type) + ":" + placement,
                       std::move(params));
}

// Once per process: a second call replaces the first subscription.
void GameAnalytics::SubscribeToImpressions() {
    // Must come before the clear, which discards the ids; handlers left behind would record the
    // same impression a second time.
    for (auto& [notice, id] : g_impressionHandlers)
        notice->Remove(id);
    g_impressionHandlers.clear();
    auto& m = AdMediation::Instance();
    for (auto* notice : {&m.Interstitial.OnAdRevenuePaid, &m.Rewarded.OnAdRevenuePaid, &m.Banner.OnAdRevenuePaid,
                         &m.MRec.OnAdRevenuePaid})
        g_impressionHandlers.emplace_back(
            notice, notice->Add([](const std::string&, const AdInfo& info) { RecordImpression(info); }));
    g_impressions = true;
}
bool GameAnalytics::SubscribedToImpressions() { return g_impressions; }

} // namespace engine
