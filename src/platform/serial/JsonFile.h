// JsonFile: reading and parsing JSON from files or memory, within size and nesting limits.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Every JSON text the game reads stays within these. Deeper or larger input is refused before
// the parser sees it: the parser's and the document's recursion would otherwise run off the stack.
constexpr std::uint64_t kMaxJsonBytes = 64ull << 20;
constexpr int kMaxJsonDepth = 256;

// Parses text held in memory (label names it in messages, e.g. a path or "remote configuration").
// On failure error starts with "<label>: " and doc is untouched.
bool ParseJsonText(std::string_view text, const std::string& label, nlohmann::json& doc, std::string& error);
bool ParseJsonText(std::string_view text, const std::string& label, nlohmann::ordered_json& doc, std::string& error);

// The file's size is checked before it is read. On failure error is "<path>: <unreadable>",
// "<path>: malformed JSON: <why>" or "<path>: <limit exceeded>", and doc is untouched.
// The file's text, unparsed, under the same size limit and with the same errors.
bool ReadJsonText(const std::string& path, std::string& text, std::string& error,
                  std::string_view unreadable = "cannot read the file");
bool ReadJsonFile(const std::string& path, nlohmann::json& doc, std::string& error,
                  std::string_view unreadable = "cannot read the file");
bool ReadJsonFile(const std::string& path, nlohmann::ordered_json& doc, std::string& error,
                  std::string_view unreadable = "cannot read the file");

} // namespace engine
