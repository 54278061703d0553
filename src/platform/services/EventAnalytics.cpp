// EventAnalytics: custom and progression events and user attributes recorded in call order.
#include "platform/services/EventAnalytics.h"

#include "platform/core/Log.h"
#include "platform/services/EventStore.h"

namespace engine {

namespace {
bool g_initialized = false;

void Record(const char* type, std::string name, nlohmann::ordered_json params) {
    AnalyticsEvent e;
    e.service = EventAnalytics::kService;
    e.type = type;
    e.name = std::move(name);
    e.params = std::move(params);
    EventStore::Instance().Append(std::move(e));
}
} // namespace

const char* ToString(ProgressionType t) {
    switch (t) {
    case ProgressionType::Started:
        return "Started";
    case ProgressionType::Completed:
        return "Completed";
    case ProgressionType::Failed:
        return "Failed";
    }
    return "?";
}

void EventAnalytics::Initialize(const std::string& appId, const std::string& appKey) {
    if (appId.empty() || appKey.empty())
        Log::Warning("analytics", "event analytics app id or key is not set; events are still recorded locally");
    g_initialized = true;
}
bool EventAnalytics::IsInitialized() { return g_initialized; }

void EventAnalytics::NewCustomEvent(const std::string& name, const Params& params) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (auto& [k, v] : params)
        p[k] = v;
    Record("custom", name, std::move(p));
}

void EventAnalytics::NewProgressionEvent(ProgressionType type, const std::string& environment,
                                         const std::string& stage) {
    nlohmann::ordered_json p;
    p["type"] = ToString(type);
    p["environment"] = environment;
    p["stage"] = stage;
    Record("progression", environment + ":" + stage, std::move(p));
}

void EventAnalytics::SetCustomUserAttribute(const std::string& name, int value) {
    Record("user_attribute", name, {{"value", value}});
}
void EventAnalytics::SetCustomUserAttribute(const std::string& name, const std::string& value) {
    Record("user_attribute", name, {{"value", value}});
}

} // namespace engine
