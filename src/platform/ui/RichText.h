// RichText: splits a label's text into runs by its <color=...> and <sprite=N> tags.
#pragma once
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

struct TextRun {
    std::string text; // empty for a sprite
    int sprite = -1;  // inline sprite index, or -1 for text
    bool colored = false;
    Color color; // when colored; otherwise the label's own colour applies
    bool operator==(const TextRun&) const = default;
};

// Tags: <color=name>, <color=#RRGGBB>, <color=#RRGGBBAA> (quotes allowed) closed by </color>, nesting;
// <sprite=N> with 0 <= N < spriteCount. Anything else that looks like a tag is shown as written.
std::vector<TextRun> ParseRichText(std::string_view text, int spriteCount = INT_MAX);

// Named colours (red, green, blue, white, black, yellow, orange, purple, ...) and #RGB forms.
bool ParseRichColor(std::string_view value, Color& out);

// The text without any valid tag (what a screen reader or a log would show).
std::string StripRichText(std::string_view text, int spriteCount = INT_MAX);

} // namespace engine
