// EventAnalytics: custom and progression events and user attributes recorded in call order.
#include "platform/services/EventAnalytics.h"

#include "platform/core/Log.h"
#include "platform/services/EventStore.h"

namespace engine {

namespace {
bool g_initialized = false;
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
    // Missing credentials are only logged: the flag below is set either way, and the recording
    // methods do not consult it.
    if (appId.empty() || appKey.empty())
        Log::Info("analytics", "event analytics app id or key is not set; events are recorded locally only");
    g_initialized = true;
}
bool EventAnalytics::IsInitialized() { return g_initialized; }

void EventAnalytics::NewCustomEvent(const std::string& name, const Params& params) {
    // Starts as an object so that empty params are stored as {} and not null. A repeated key keeps
    // its first position and takes the last value: (a,1), (b,2), (a,3) gives {"a":"3","b":"2"}.
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (auto& [k, v] : params)
        p[k] = v;
    EventStore::Record(kService, "custom", name, std::move(p));
}

void EventAnalytics::NewProgressionEvent(ProgressionType type, const std::string& environment,
                                         const std::string& stage) {
    nlohmann::ordered_json p;
    p["type"] = ToString(type);
    p["environment"] = environment;
    p["stage"] = stage;
    // The row's name joins both parts, so environment "forest" and stage "3" are stored under
    // "forest:3"; the progression type is found only in params.
    EventStore::Record(kService, "progression", environment + ":" + stage, std::move(p));
}

// The int is stored as a JSON number, {"value":5}, where the string overload stores {"value":"5"}.
void EventAnalytics::SetCustomUserAttribute(const std::string& name, int value) {
    EventStore::Record(kService, "user_attribute", name, {{"value", value}});
}
void EventAnalytics::SetCustomUserAttribute(const std::string& name, const std::string& value) {
    EventStore::Record(kService, "user_attribute", name, {{"value", value}});
}

} // namespace engine
