// RichText: a small tag scanner; malformed or unknown tags stay literal so mistakes are visible.
#include "platform/ui/RichText.h"

#include <cctype>

namespace engine {
namespace {

// Turns label markup into a flat list of runs, each carrying text or a sprite index plus the
// colour in force. The parser scans left to right with a stack of open colours: a valid tag
// changes the stack or adds a sprite run, and anything else becomes literal text. Colour values
// are read as hex digits after a '#', otherwise looked up in a table of names. Stripping reuses
// the same parser, so both agree on what counts as a tag.
struct Named {
    const char* name;
    uint32_t rgb;
};
// The rich-text colours labels use (the game's own strings say green, red, blue).
constexpr Named kNamed[] = {
    {"black", 0x000000},   {"white", 0xFFFFFF},     {"red", 0xFF0000},      {"green", 0x00FF00}, {"blue", 0x0000FF},
    {"yellow", 0xFFFF00},  {"orange", 0xFF8000},    {"purple", 0xA020F0},   {"cyan", 0x00FFFF},  {"aqua", 0x00FFFF},
    {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF},   {"grey", 0x808080},     {"gray", 0x808080},  {"lime", 0x00FF00},
    {"brown", 0xA52A2A},   {"maroon", 0x800000},    {"navy", 0x000080},     {"olive", 0x808000}, {"silver", 0xC0C0C0},
    {"teal", 0x008080},    {"lightblue", 0xADD8E6}, {"darkblue", 0x0000A0},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Removes one matching pair only. A lone or mismatched quote stays in the value and makes the
// later parse fail, and the length test keeps a single quote from serving as both ends.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Digits only, so signs and spaces fail. Six digits at most keeps the value under a million, well
// inside an int; out is written only on success.
bool ParseIndex(std::string_view v, int& out) {
    v = Unquote(v);
    if (v.empty() || v.size() > 6) return false;
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

} // namespace

// Leaves out untouched on failure.
bool ParseRichColor(std::string_view v, Color& out) {
    v = Unquote(v);
    if (v.empty()) return false;
    if (v[0] == '#') {
        std::string_view h = v.substr(1);
        if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
        int d[8];
        for (size_t i = 0; i < h.size(); ++i)
            if ((d[i] = HexDigit(h[i])) < 0) return false;
        // Short forms repeat each digit, which is a multiplication by 17: 8 becomes 0x88 = 136 and
        // F becomes 255. Long forms join two digits, so 80 gives 128.
        auto byte = [&](size_t i) { return (h.size() <= 4) ? d[i] * 17 : d[i * 2] * 16 + d[i * 2 + 1]; };
        size_t n = h.size() <= 4 ? h.size() : h.size() / 2;
        out = Color(byte(0) / 255.0f, byte(1) / 255.0f, byte(2) / 255.0f, n == 4 ? byte(3) / 255.0f : 1.0f);
        return true;
    }
    for (auto& n : kNamed) {
        std::string_view name = n.name;
        if (name.size() != v.size()) continue;
        bool eq = true;
        // Only the input is lowered, so names in the table must be lower case to match.
        for (size_t i = 0; i < v.size() && eq; ++i)
            eq = std::tolower(static_cast<unsigned char>(v[i])) == name[i];
        if (eq) {
            out = Color(((n.rgb >> 16) & 255) / 255.0f, ((n.rgb >> 8) & 255) / 255.0f, (n.rgb & 255) / 255.0f, 1);
            return true;
        }
    }
    return false;
}

std::vector<TextRun> ParseRichText(std::string_view s, int spriteCount) {
    std::vector<TextRun> runs;
    std::vector<Color> stack;
    // Extends the last run when it is text in the same colour. Literal '<' characters arrive
    // separately, so "a<b" is appended in three pieces yet ends as one run.
    auto appendText = [&](std::string_view t) {
        bool colored = !stack.empty();
        Color c = colored ? stack.back() : Color();
        if (!runs.empty() && runs.back().sprite < 0 && runs.back().colored == colored &&
            (!colored || runs.back().color == c)) {
            runs.back().text.append(t);
            return;
        }
        runs.push_back({std::string(t), -1, colored, c});
    };
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            size_t next = s.find('<', i);
            if (next == std::string_view::npos) next = s.size();
            appendText(s.substr(i, next - i));
            i = next;
            continue;
        }
        size_t close = s.find('>', i + 1);
        std::string_view tag = close == std::string_view::npos ? std::string_view() : s.substr(i + 1, close - i - 1);
        bool handled = false;
        // A '<' inside the candidate means the '>' belongs to a later tag. In "1 < 2 <color=red>"
        // the first '<' turns literal and the scan still reaches the real tag.
        if (close != std::string_view::npos && tag.find('<') == std::string_view::npos) {
            Color c;
            int index = 0;
            if (StartsWith(tag, "color=") && ParseRichColor(tag.substr(6), c)) {
                stack.push_back(c);
                handled = true;
            } else if (tag == "/color" && !stack.empty()) {
                stack.pop_back();
                handled = true;
            } else if ((StartsWith(tag, "sprite=") && ParseIndex(tag.substr(7), index)) ||
                       (StartsWith(tag, "sprite index=") && ParseIndex(tag.substr(13), index))) {
                // An index beyond the available sprites leaves the tag unhandled, so it shows as
                // written.
                if (index < spriteCount) {
                    bool colored = !stack.empty();
                    runs.push_back({"", index, colored, colored ? stack.back() : Color()});
                    handled = true;
                }
            }
        }
        if (handled) {
            i = close + 1;
        } else {
            // Only the bracket is emitted; what follows is scanned again as ordinary input.
            appendText("<");
            ++i;
        }
    }
    return runs;
}

// Sprite runs have empty text and so add nothing.
std::string StripRichText(std::string_view text, int spriteCount) {
    std::string out;
    for (auto& r : ParseRichText(text, spriteCount))
        out += r.text;
    return out;
}

} // namespace engine
