// PlatformAnalytics: events with typed parameters go to the event store under "platform_analytics".
#include "platform/services/PlatformAnalytics.h"

#include <cctype>

#include "platform/core/Log.h"
#include "platform/services/EventStore.h"

namespace engine {

// Checks names and records events with typed parameters. LogEvent applies the same name rule
// twice: a bad event name refuses the whole event, while a bad parameter name drops only that
// parameter and the rest is still recorded.
bool PlatformAnalytics::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool PlatformAnalytics::LogEvent(const std::string& name, const Params& params) {
    if (!IsValidName(name)) {
        Log::Warning("analytics", "platform analytics refused an event with a malformed name");
        return false;
    }
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params) {
        if (!IsValidName(key)) {
            Log::Warning("analytics", "platform analytics dropped a malformed parameter name of \"" + name + "\"");
            continue;
        }
        // Each value keeps its own JSON type, string, floating point or integer. A repeated key
        // overwrites the earlier value.
        std::visit([&p, &name = key](const auto& v) { p[name] = v; }, value);
    }
    EventStore::Record(kService, "event", name, std::move(p));
    return true;
}

} // namespace engine
