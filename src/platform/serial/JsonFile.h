// JsonFile: reading and parsing a JSON file with one clear error line.
#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// On failure error is "<path>: <unreadable>" or "<path>: malformed JSON: <why>", and doc is untouched.
bool ReadJsonFile(const std::string& path, nlohmann::json& doc, std::string& error,
                  std::string_view unreadable = "cannot read the file");
bool ReadJsonFile(const std::string& path, nlohmann::ordered_json& doc, std::string& error,
                  std::string_view unreadable = "cannot read the file");

} // namespace engine
