// PlatformAnalytics: our stand-in for the platform's own analytics service (typed event parameters).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class PlatformAnalytics {
public:
    static constexpr const char* kService = "platform_analytics";
    using Value = std::variant<std::string, double, int64_t>;
    using Params = std::vector<std::pair<std::string, Value>>; // kept in the order given

    // Names are what the service accepts: 1 to 40 letters, digits and "_", starting with a letter.
    // Anything else is refused with a warning and not recorded.
    static bool LogEvent(const std::string& name, const Params& params = {});
    static bool IsValidName(const std::string& name);
};

} // namespace engine
