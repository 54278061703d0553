// FirebaseAnalyticsManager: records each diagnostic text instead of throwing it away.
#include "analytics/FirebaseAnalyticsManager.h"

#include "platform/services/EventStore.h"

void FirebaseAnalyticsManager::LogStringEvent(const std::string& value) {
    engine::EventStore::Record(kService, "text", "string_event", {{"value", value}});
}
