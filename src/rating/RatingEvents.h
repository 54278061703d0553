// rating_events: what the rating prompt did, kept in the event store under "rating" (not uploaded).
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace rating_events {

inline constexpr const char* kService = "rating";
void Record(const std::string& name, nlohmann::ordered_json params = nlohmann::ordered_json::object());

} // namespace rating_events
