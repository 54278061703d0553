// rating_events: one row per step of the prompt.
#include "rating/RatingEvents.h"

#include "platform/services/EventStore.h"

namespace rating_events {

void Record(const std::string& name, nlohmann::ordered_json params) {
    engine::EventStore::Record(kService, "rateus", name, std::move(params));
}

} // namespace rating_events
