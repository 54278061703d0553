// One stored analytics row as upload JSON: any bytes in, valid JSON or a refusal out, never a throw.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/services/EventEncoding.h"

using engine::EncodeEventForUpload;

namespace {

// Nested(2) gives "[[]]": valid JSON whose nesting equals depth, so a refusal of it can only be
// about the depth.
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// How many U+FFFD come out is part of what is checked: the sequence cut short, "\xe2\x82", becomes
// one, while the surrogate's three bytes become three, since no two of them begin a valid
// character.
TEST(EventEncoding, InvalidBytesBecomeReplacementCharacters) {
    struct Case {
        std::string name, params;
        std::string wantName; // as the collector reads it
        nlohmann::json wantParams;
    } cases[] = {
        {"level_load:level_1", R"({"level":"1"})", "level_load:level_1", {{"level", "1"}}},
        {"skin_unlocked:skin_\xff\xfe", "{}", "skin_unlocked:skin_\uFFFD\uFFFD", nlohmann::json::object()},
        {"cut_short_\xe2\x82", "", "cut_short_\uFFFD", nlohmann::json::object()},
        {"\xc0\xaf", "{}", "\uFFFD\uFFFD", nlohmann::json::object()},           // overlong '/'
        {"\xed\xa0\x80", "{}", "\uFFFD\uFFFD\uFFFD", nlohmann::json::object()}, // a surrogate
        {"ok", "{\"skin\":\"bike_\xff\"}", "ok", {{"skin", "bike_\uFFFD"}}},
        {"caf\xc3\xa9 \xf0\x9f\x9a\xb2", "{}", "caf\u00e9 \U0001F6B2", nlohmann::json::object()}, // valid stays
    };
    for (const auto& c : cases) {
        const auto e =
            EncodeEventForUpload(7, "game_analytics", "design", c.name, c.params, "2024-01-01T00:00:00.000Z");
        // A refusal has to stop the test here, because json is then empty and the parse below
        // would throw.
        ASSERT_TRUE(e.ok) << c.wantName << ": " << e.refusal;
        const auto row = nlohmann::json::parse(e.json); // throws on anything but valid UTF-8 JSON
        EXPECT_EQ(row["name"], c.wantName);
        EXPECT_EQ(row["params"], c.wantParams) << c.wantName;
        EXPECT_EQ(row["seq"], 7);
        EXPECT_EQ(row["service"], "game_analytics");
        EXPECT_EQ(row["at"], "2024-01-01T00:00:00.000Z");
    }
}

TEST(EventEncoding, ParamsThatNestTooDeepOrAreNotJsonAreRefused) {
    // The cases sit on both sides of the limit: kMaxParamsDepth is accepted and one level more is
    // refused. The text with a zero byte passes its length, 9, because a plain literal would end
    // at that byte and test a shorter text.
    struct Case {
        std::string params;
        bool ok;
    } cases[] = {
        {Nested(100000), false},
        {Nested(engine::kMaxParamsDepth + 1), false},
        {std::string(100000, '{'), false},
        {Nested(engine::kMaxParamsDepth), true},
        {R"({"s":")" + std::string(300, '[') + R"("})", true}, // brackets in a string are text
        {"{\"level\":", false},
        {std::string("{\"a\":\"\0\"}", 9), false},
    };
    for (const auto& c : cases) {
        const auto e = EncodeEventForUpload(1, "event_analytics", "custom", "n", c.params, "t");
        // The message is cut to 40 characters because some of these texts run to 100000 and more.
        EXPECT_EQ(e.ok, c.ok) << c.params.substr(0, 40);
        if (c.ok) {
            EXPECT_TRUE(e.refusal.empty());
            EXPECT_TRUE(nlohmann::json::accept(e.json));
        } else {
            EXPECT_FALSE(e.refusal.empty());
            EXPECT_TRUE(e.json.empty());
        }
    }
    // Ties the refusal text to the number 256, so a change of the depth limit or of that wording
    // has to be made here too.
    EXPECT_NE(EncodeEventForUpload(1, "s", "t", "n", Nested(100000), "t").refusal.find("nested deeper than 256"),
              std::string::npos);
}

} // namespace
