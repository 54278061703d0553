// Settings numbers: only finite values in range are taken; anything else falls back, said once per key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/serial/Settings.h"

using namespace engine;

namespace {

// The dots step into nested objects, so this has to match the object built in the test below:
// "analytics", then "upload_interval_seconds".
constexpr const char* kKey = "analytics.upload_interval_seconds";

// The value is kept as JSON, not as a double, so that texts and booleans can stand in the table
// beside numbers.
struct NumberCase {
    const char* name;
    nlohmann::json value;
    double expected;
    const char* warning; // a piece of it; nullptr when none is due
};

// Found by GoogleTest through the argument's namespace when it prints a parameter. Without it, the
// report would show the struct in a generic form instead of the case name.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class SettingsNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(SettingsNumbers, FallBackWithOneWarningNamingTheKey) {
    const NumberCase& c = GetParam();
    // Replaces all settings and also clears the record of keys already warned about. The cases
    // share one key, so without that only the first bad one in a process would warn.
    Settings::SetJson({{"analytics", {{"upload_interval_seconds", c.value}}}});
    std::vector<std::string> warnings;
    int sink = Log::AddSink([&](LogLevel l, std::string_view, std::string_view t) {
        if (l == LogLevel::Warning) warnings.emplace_back(t);
    });
    double first = Settings::GetNumber(kKey, 10, 1, 86400);
    // The repeated read has to give the same number but add no second warning.
    double again = Settings::GetNumber(kKey, 10, 1, 86400);
    Log::RemoveSink(sink);
    EXPECT_EQ(first, c.expected);
    EXPECT_EQ(again, c.expected);
    if (!c.warning) {
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty vector.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        return;
    }
    ASSERT_EQ(warnings.size(), 1u);
    // The expected piece ends in a space to close the number: "0 " matches a logged 0 but not
    // 0.999.
    EXPECT_NE(warnings[0].find(std::string(kKey) + " = " + c.warning), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("from 1 to 86400; using 10"), std::string::npos) << warnings[0];
}

// Both bounds belong to the range: 1 and 86400 are taken, 0.999 and 86400.5 are not. A fraction
// inside it, 2.5, is kept unrounded. The text "NaN" and the number NaN are separate cases, told
// apart in the warning by the quotes.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsNumbers,
    ::testing::Values(NumberCase{"zero", 0, 10, "0 "}, NumberCase{"negative", -1, 10, "-1 "},
                      NumberCase{"huge", 1e308, 10, "1e+308 "}, NumberCase{"text", "text", 10, "\"text\" "},
                      NumberCase{"nan_text", "NaN", 10, "\"NaN\" "},
                      NumberCase{"nan", std::numeric_limits<double>::quiet_NaN(), 10, "nan "},
                      NumberCase{"infinite", std::numeric_limits<double>::infinity(), 10, "inf "},
                      NumberCase{"boolean", true, 10, "true "}, NumberCase{"just_below", 0.999, 10, "0.999 "},
                      NumberCase{"just_above", 86400.5, 10, "86400.5 "}, NumberCase{"lowest", 1, 1, nullptr},
                      NumberCase{"highest", 86400, 86400, nullptr}, NumberCase{"fraction", 2.5, 2.5, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Four reads of the first settings give two warnings, for a.x and a.y: the absent key gives none
// and the second read of a.x is silent. The read after SetJson adds the third.
TEST(SettingsNumber, AbsentKeyIsQuietAndEachBadKeyIsSaidOnce) {
    Settings::SetJson({{"a", {{"x", -5}, {"y", "slow"}}}});
    std::vector<std::string> warnings;
    int sink = Log::AddSink([&](LogLevel l, std::string_view, std::string_view t) {
        if (l == LogLevel::Warning) warnings.emplace_back(t);
    });
    EXPECT_EQ(Settings::GetNumber("a.missing", 3, 0, 9), 3);
    EXPECT_EQ(Settings::GetNumber("a.x", 3, 0, 9), 3);
    EXPECT_EQ(Settings::GetNumber("a.y", 4, 0, 9), 4);
    EXPECT_EQ(Settings::GetNumber("a.x", 3, 0, 9), 3);
    Settings::SetJson({{"a", {{"x", 99}}}}); // new settings: a bad value is said again
    EXPECT_EQ(Settings::GetNumber("a.x", 3, 0, 9), 3);
    Log::RemoveSink(sink);
    ASSERT_EQ(warnings.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(warnings[0].rfind("a.x = -5 ", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1].rfind("a.y = \"slow\" ", 0), 0u) << warnings[1];
    EXPECT_EQ(warnings[2].rfind("a.x = 99 ", 0), 0u) << warnings[2];
}

// A key the shipped defaults lack is most often misspelt: said by its full name, the rest applies.
TEST(SettingsFile, EveryUnknownKeyOfTheOverrideIsNamed) {
    const auto path =
        std::filesystem::temp_directory_path() / ("spokes-settings-" + std::to_string(::getpid()) + ".json");
    // The unknown object is reported once as 'colour', not again for the sky inside it. Giving
    // urls as plain text draws no unknown-key warning.
    std::ofstream(path) << R"({"network": {"reachability": "offline", "reachabilty": "online"},
                               "ads": {"sdk_name": "max"}, "colour": {"sky": 1}, "urls": "plain"})";
    std::vector<std::string> warnings;
    // Unknown keys are reported during Load, so the sink has to be in place before it.
    int sink = Log::AddSink([&](LogLevel l, std::string_view, std::string_view t) {
        if (l == LogLevel::Warning) warnings.emplace_back(t);
    });
    std::string error;
    const bool loaded = Settings::Load(SPOKES_SOURCE_DIR "/assets/settings.json", path.string(), error);
    Log::RemoveSink(sink);
    // Removed ahead of the assertions, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(Settings::GetString("network.reachability"), "offline");
    // nlohmann::json sorts object keys, so 'colour' comes before 'network' although the file has
    // them the other way round.
    ASSERT_EQ(warnings.size(), 2u); // in key order
    EXPECT_NE(warnings[0].find("unknown key 'colour'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("unknown key 'network.reachabilty'"), std::string::npos) << warnings[1];
}

} // namespace
