// ServedEntries: the defensive reader of the configuration server's answer.
#include "platform/services/ServedEntries.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/serial/JsonFile.h"

namespace engine {

// Turns the body of an answer into a checked map of texts, in two steps. A fault of the body as a
// whole ends Parse with a reason and no entries; a fault of one entry adds a line to the skipped
// list and the others are kept. Both checks of keys and values work on bytes, so a letter of
// several bytes uses up more of a value's limit.
bool ServedEntries::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
    for (unsigned char c : key)
        if (!(std::isalnum(c) || c == '_')) return false;
    return true;
}

bool ServedEntries::IsValidValue(std::string_view value) {
    if (value.size() > kMaxValueBytes) return false;
    // Unsigned, so the bytes of UTF-8 letters count as 0x80 and up and pass; tabs and line breaks
    // do not.
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f) return false; // a value ends up in log lines
    return true;
}

bool ServedEntries::Parse(std::string_view body, ServedEntries& out, std::string& error) {
    out = {};
    if (body.size() > kMaxBodyBytes) {
        error = "the answer is " + std::to_string(body.size()) + " bytes, more than " + std::to_string(kMaxBodyBytes);
        return false;
    }
    nlohmann::json doc;
    if (!ParseJsonText(body, "remote configuration", doc, error)) return false;
    if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_object()) {
        error = "the answer has no \"entries\" object";
        return false;
    }
    const auto& entries = doc["entries"];
    if (entries.size() > kMaxEntries) {
        error =
            "the answer has " + std::to_string(entries.size()) + " entries, more than " + std::to_string(kMaxEntries);
        return false;
    }
    ServedEntries parsed;
    for (const auto& [key, value] : entries.items()) {
        if (!IsValidKey(key)) {
            // The refused key is not quoted, as it may hold control characters and the line goes
            // to the log.
            parsed.skipped.push_back("a key that is not letters, digits and '_' (at most 64)");
            continue;
        }
        std::string text;
        if (value.is_string())
            text = value.get<std::string>();
        else if (value.is_number_integer())
            text = value.dump();
        else if (value.is_boolean())
            text = value.get<bool>() ? "true" : "false";
        else {
            // Fractions end up here too: 15 is kept as "15", 1.5 is skipped.
            parsed.skipped.push_back(key + ": a " + value.type_name() + ", not a text");
            continue;
        }
        if (!IsValidValue(text)) {
            parsed.skipped.push_back(key + ": longer than " + std::to_string(kMaxValueBytes) +
                                     " bytes or with control characters");
            continue;
        }
        parsed.values[key] = std::move(text);
    }
    out = std::move(parsed);
    return true;
}

} // namespace engine
