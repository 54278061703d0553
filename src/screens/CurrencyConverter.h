// CurrencyConverter: coin amounts on screen in metric notation (1.2k, 0.9M), with or without the coin icon tag.
#pragma once
#include <cstddef>
#include <string>

class CurrencyConverter {
public:
    // "<sprite=0> " then the number and its suffix.
    static std::string ConvertToMetricPrefixNotation(float d);
    // The number and its suffix, then "<sprite=0> ".
    static std::string ConvertToMetricSuffixNotation(float d);

    enum class Icon { None, Before, After };
    // The same into a caller's buffer (no allocation, for labels that count every frame); returns the length.
    static size_t Format(float d, Icon icon, char* out, size_t size);
    // The number and its suffix alone, e.g. "1.2" and "k" for 1234.
    static void Reduce(float d, float& reduced, int& suffix);
    static const char* Suffix(int index);
    static constexpr int kSuffixCount = 57;
};
