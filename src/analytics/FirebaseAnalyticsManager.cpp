// FirebaseAnalyticsManager: records each diagnostic text instead of throwing it away.
#include "analytics/FirebaseAnalyticsManager.h"

#include "platform/services/EventStore.h"

void FirebaseAnalyticsManager::LogStringEvent(const std::string& value) {
    engine::AnalyticsEvent e;
    e.service = kService;
    e.type = "text";
    e.name = "string_event";
    e.params["value"] = value;
    engine::EventStore::Instance().Append(std::move(e));
}
