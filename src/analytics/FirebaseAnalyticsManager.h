// FirebaseAnalyticsManager: the diagnostic sink for caught failure texts ("crashlog: ...").
#pragma once
#include <string>

class FirebaseAnalyticsManager {
public:
    static constexpr const char* kService = "diagnostics";
    // Kept in the event store under "diagnostics"; uploaded only when "analytics.upload_diagnostics" is on.
    static void LogStringEvent(const std::string& value);
};
