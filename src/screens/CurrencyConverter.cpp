// CurrencyConverter: one rule and one suffix table for every coin amount on screen.
#include "screens/CurrencyConverter.h"

#include <cmath>
#include <cstdio>

namespace {
// Turns an amount into short text such as "1.2k", optionally with the coin tag before or after it.
// Reduce scales the number and picks a suffix index, SuffixText maps the index to letters, and
// Format joins the parts in the caller's buffer. The two string functions are wrappers that differ
// only in where the tag goes.
constexpr const char* kCoinTag = "<sprite=0> ";

// "", k, M, B, T, then aa..az and ba..bz.
const char* SuffixText(int i) {
    static const char* kFixed[] = {"", "k", "M", "B", "T"};
    static char pairs[52][3] = {};
    static const bool made = [] {
        for (int k = 0; k < 52; ++k) {
            pairs[k][0] = static_cast<char>('a' + k / 26);
            pairs[k][1] = static_cast<char>('a' + k % 26);
            pairs[k][2] = 0;
        }
        return true;
    }();
    (void)made;
    // Five fixed entries and 52 pairs make up the 57 of kSuffixCount: index 5 is "aa", 31 is "ba"
    // and 56 is "bz".
    if (i < 0 || i >= CurrencyConverter::kSuffixCount) return "";
    return i < 5 ? kFixed[i] : pairs[i - 5];
}
} // namespace

const char* CurrencyConverter::Suffix(int index) { return SuffixText(index); }

void CurrencyConverter::Reduce(float d, float& reduced, int& suffix) {
    int i = 0;
    // Each step keeps one decimal, truncated (1234 -> 1.2). The table ends at its last entry.
    while (d >= 900 && i < kSuffixCount - 1) {
        ++i;
        d = std::floor(d / 100) / 10;
    }
    reduced = d;
    suffix = i;
}

size_t CurrencyConverter::Format(float d, Icon icon, char* out, size_t size) {
    if (size == 0) return 0;
    float reduced = 0;
    int i = 0;
    Reduce(d, reduced, i);
    // Whole values drop the decimal: 2000 reads "2k", not "2.0k".
    const bool fraction = reduced != std::floor(reduced);
    const char* before = icon == Icon::Before ? kCoinTag : "";
    const char* after = icon == Icon::After ? kCoinTag : "";
    int n = fraction
                ? std::snprintf(out, size, "%s%.1f%s%s", before, static_cast<double>(reduced), SuffixText(i), after)
                : std::snprintf(out, size, "%s%.0f%s%s", before, static_cast<double>(reduced), SuffixText(i), after);
    if (n < 0) {
        out[0] = 0;
        return 0;
    }
    // snprintf returns the length it wanted, so a cut-off text reports what really fits, without
    // the terminator.
    return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

std::string CurrencyConverter::ConvertToMetricPrefixNotation(float d) {
    char buf[64];
    return std::string(buf, Format(d, Icon::Before, buf, sizeof buf));
}

std::string CurrencyConverter::ConvertToMetricSuffixNotation(float d) {
    char buf[64];
    return std::string(buf, Format(d, Icon::After, buf, sizeof buf));
}
