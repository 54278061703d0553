// ServedEntries: reads what the remote-configuration server answers, {"entries": {"key": "text", ...}}.
// The answer is outside input: sizes, key names and value types are checked before anything is kept.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ServedEntries {
    static constexpr size_t kMaxBodyBytes = 64 * 1024;
    static constexpr size_t kMaxEntries = 256;
    static constexpr size_t kMaxKeyBytes = 64;
    static constexpr size_t kMaxValueBytes = 1024;

    std::map<std::string, std::string> values;
    // One line per entry that was left out (bad key, value of another type, too long), naming the key.
    std::vector<std::string> skipped;

    // False, with the reason, when the body as a whole is refused (too large, not JSON, no "entries"
    // object, too many entries); no entry is kept then. Values are texts; integers and booleans are
    // taken as their decimal or "true"/"false" text, anything else is skipped.
    static bool Parse(std::string_view body, ServedEntries& out, std::string& error);
    // Letters, digits and '_', 1 to kMaxKeyBytes long.
    static bool IsValidKey(std::string_view key);
    // Printable text (no control characters), at most kMaxValueBytes.
    static bool IsValidValue(std::string_view value);
};

} // namespace engine
