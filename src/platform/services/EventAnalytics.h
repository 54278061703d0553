// EventAnalytics: our stand-in for the second analytics service (custom events, progressions, attributes).
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class ProgressionType { Started, Completed, Failed };

class EventAnalytics {
public:
    static constexpr const char* kService = "event_analytics";
    static void Initialize(const std::string& appId, const std::string& appKey);
    static bool IsInitialized();

    using Params = std::vector<std::pair<std::string, std::string>>; // kept in the order given
    static void NewCustomEvent(const std::string& name, const Params& params = {});
    static void NewProgressionEvent(ProgressionType type, const std::string& environment, const std::string& stage);
    static void SetCustomUserAttribute(const std::string& name, int value);
    static void SetCustomUserAttribute(const std::string& name, const std::string& value);
};

const char* ToString(ProgressionType t);

} // namespace engine
