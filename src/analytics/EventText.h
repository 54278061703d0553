// EventText: fills the catalogue's "{0}"-style event ids, so the ids in code read as the catalogue does.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace analytics_text {

// Each "{i}" becomes the i-th value; anything else is copied as written.
inline std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
            pattern[i + 1] <= '9') {
            const size_t index = static_cast<size_t>(pattern[i + 1] - '0');
            if (index < values.size()) {
                out += *(values.begin() + index);
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

// Numbers in events: decimal, no grouping.
inline std::string Number(int value) { return std::to_string(value); }

} // namespace analytics_text
