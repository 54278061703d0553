// The local keys between the configuration service and the tuning record: the test-group rule, the
// offline defaults, fetched values, and stored texts that do not parse.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "../support/RemoteConfigValues.h"
#include "../support/TestDir.h"
#include "config/GameConstants.h"
#include "config/LocalConfigs.h"
#include "config/RemoteConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

using engine::Prefs;
using G = GameConstants;
namespace fs = std::filesystem;

namespace {

// Fixture giving each test its own preferences database in a fresh directory. The RemoteConfig
// fields are static and outlive a test, so they are reset both before and after it. Warnings
// logged meanwhile collect in `warnings`, where tests can check that a load was silent or which
// key it complained about.
class LocalConfigsTest : public ::testing::Test {
protected:
    fs::path dir = testsupport::FreshTestDir("spokes_localcfg_");
    std::vector<std::string> warnings;
    int sink = -1;
    void SetUp() override {
        ASSERT_TRUE(Prefs::Open((dir / "prefs.sqlite").string()));
        RemoteConfig::ResetToInitialValues();
        // The sink captures this fixture, so it may not outlive it. Only texts at Warning level
        // are kept; other levels would upset the exact counts below.
        sink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view, std::string_view text) {
            if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
        });
    }
    void TearDown() override {
        // The sink goes first, since it writes into a member of this object. The database is
        // closed before its directory is deleted.
        engine::Log::RemoveSink(sink);
        Prefs::Close();
        RemoteConfig::ResetToInitialValues();
        fs::remove_all(dir);
    }
};

TEST(TestGroupRule, AppliesForDefaultOrATestGroupOnly) {
    struct Case {
        const char* stored;
        const char* remote;
        bool applied;
    };
    // Rows list the stored group first, while the call takes the fetched one first. A fetched
    // "default" is taken in every row. "group_b" replaces a stored "group_a", but is refused over
    // "local_default" or "default": an install already in the default group does not move into a
    // test group.
    for (const Case& c :
         {Case{"", "group_b", true}, Case{"", "default", true}, Case{"local_default", "default", true},
          Case{"local_default", "group_b", false}, Case{"default", "default", true}, Case{"default", "group_b", false},
          Case{"group_a", "group_b", true}, Case{"group_a", "default", true}})
        EXPECT_EQ(local_configs::ShouldApplyFetched(c.remote, c.stored), c.applied) << c.stored << " / " << c.remote;
}

TEST_F(LocalConfigsTest, TheFirstOfflineLaunchWritesTheOfflineDefaultsOnce) {
    ASSERT_TRUE(local_configs::AssignOfflineDefaults());
    local_configs::LoadLocalConfigs();
    EXPECT_EQ(Prefs::GetString(G::LOCAL_GROUPNAMEKEY), "local_default");
    EXPECT_EQ(Prefs::GetString(G::LOCAL_ASSIGNDEFAULTGROUPKEY), "local_assigned_group");
    // The ad start level is not among the stored defaults. Its missing key must not count as a bad
    // text, which the empty warning list below confirms.
    EXPECT_FALSE(Prefs::HasKey(G::LOCAL_ADSTARTLEVEL));
    testsupport::ExpectOfflineDefaults();
    EXPECT_TRUE(warnings.empty());
    // Stored once: a later offline launch keeps what is there.
    Prefs::SetString(G::LOCAL_SPEED_ACCELERATION_GRAVITY, "31_0.5_1");
    EXPECT_FALSE(local_configs::AssignOfflineDefaults());
    EXPECT_EQ(Prefs::GetString(G::LOCAL_SPEED_ACCELERATION_GRAVITY), "31_0.5_1");
}

TEST_F(LocalConfigsTest, FetchedValuesAreWrittenAndIntegersCutTo32Bits) {
    // The callback stands in for the configuration service. It is asked by the service's keys and
    // answers with a text and an integer; the results are then read back through the LOCAL_ keys
    // by LoadLocalConfigs.
    local_configs::WriteFetched([](const std::string& key) {
        // 4294967296 + 45 needs 33 bits; keeping the low 32 leaves 45, the value expected below.
        if (key == G::INTERSTITIALADDELAY) return local_configs::Served{"", (int64_t{1} << 32) + 45};
        if (key == G::ABTESTGROUP) return local_configs::Served{"group_b", 0};
        if (key == G::ENABLE_RATE_US) return local_configs::Served{"5_1", 5};
        if (key == G::SPEED_ACCELERATION_GRAVITY) return local_configs::Served{"30_0.8_1.2", 30};
        return local_configs::Served{"true", 7};
    });
    local_configs::LoadLocalConfigs();
    EXPECT_EQ(RemoteConfig::ab_test_group, "group_b");
    EXPECT_EQ(RemoteConfig::interstitialAdDelay, 45);
    EXPECT_EQ(RemoteConfig::ad_start_level, 7);
    EXPECT_EQ(RemoteConfig::rateus_start_level, 5); // the second number has no effect
    EXPECT_EQ(RemoteConfig::max_speed, 30.0f);
    // Fetched values leave the same assigned mark as the offline defaults do.
    EXPECT_EQ(Prefs::GetString(G::LOCAL_ASSIGNDEFAULTGROUPKEY), "local_assigned_group");
}

// Decimals are read with "." whatever the language of the device says.
TEST_F(LocalConfigsTest, CompoundTextsReadTheSameUnderACommaDecimalLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale owns the facet and deletes it. A locale built this way has no name, so making it
    // global leaves the C library's locale alone; that one is switched separately on the next
    // line.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    const bool cLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    Prefs::SetString(G::LOCAL_SPEED_ACCELERATION_GRAVITY, "30_0.8_1.2");
    local_configs::LoadLocalConfigs();
    // Both locales are process-wide and would carry the comma into later tests, so they are put
    // back as soon as the load is done.
    std::locale::global(previous);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(RemoteConfig::max_speed, 30.0f);
    EXPECT_EQ(RemoteConfig::acceleration, 0.8f);
    EXPECT_EQ(RemoteConfig::gravity, 1.2f);
    if (!cLocale) std::printf("note: no comma-decimal C locale installed; the C++ locale alone was switched\n");
}

// Mended: a stored text that does not parse keeps the entry's value and names its key; the rest apply.
TEST_F(LocalConfigsTest, AStoredTextThatDoesNotParseKeepsItsValueAndTheOthersStillApply) {
    struct Case {
        const char* key;
        const char* text;
        std::function<bool()> kept; // the entry's fields still hold their initial values
    };
    // A compound text applies whole or not at all: "30_0.8" lacks its third part, so even the
    // readable 30 is dropped and the speed stays 27. The two switches start out opposite, app open
    // on and competitive NPCs off, so a bad text that simply meant false or true would be caught.
    const std::vector<Case> cases = {
        {G::LOCAL_SPEED_ACCELERATION_GRAVITY, "30_0.8",
         [] {
             return RemoteConfig::max_speed == 27.0f && RemoteConfig::acceleration == 0.5f &&
                    RemoteConfig::gravity == 1.0f;
         }},
        {G::LOCAL_SPEED_ACCELERATION_GRAVITY, "30_fast_1.2", [] { return RemoteConfig::max_speed == 27.0f; }},
        {G::LOCAL_SPEED_ACCELERATION_GRAVITY, "30_0,8_1.2", [] { return RemoteConfig::acceleration == 0.5f; }},
        {G::LOCAL_BOSS_LEVEL, "4",
         [] { return RemoteConfig::boss_offer_start_level == 3 && RemoteConfig::boss_offer_level_interval == 5; }},
        {G::LOCAL_ENABLE_RV_OFFER, "_3", [] { return RemoteConfig::rv_offer_start_level == 3; }},
        {G::LOCAL_ENABLE_RATE_US, "", [] { return RemoteConfig::rateus_start_level == 3; }},
        {G::LOCAL_ENABLE_APPOPENAD, "yes", [] { return RemoteConfig::enableAppOpen; }},
        {G::LOCAL_ENABLE_COMPETITIVE_NPCS, "1", [] { return !RemoteConfig::enableCompetitiveNpcs; }},
    };
    for (const Case& c : cases) {
        // Without this reset, the 31 loaded by an earlier case would still be there when a later
        // one expects 27.
        RemoteConfig::ResetToInitialValues();
        warnings.clear();
        // Every other entry holds a good, non-initial text.
        Prefs::SetString(G::LOCAL_SPEED_ACCELERATION_GRAVITY, "31_0.7_1.1");
        Prefs::SetString(G::LOCAL_BOSS_LEVEL, "4_6");
        Prefs::SetString(G::LOCAL_ENABLE_RV_OFFER, "5_2");
        Prefs::SetString(G::LOCAL_ENABLE_RATE_US, "6_1");
        // "FALSE" and " True " also check that letter case and surrounding spaces do not matter.
        // Both differ from the initial values, so applying them is visible.
        Prefs::SetString(G::LOCAL_ENABLE_APPOPENAD, "FALSE");
        Prefs::SetString(G::LOCAL_ENABLE_COMPETITIVE_NPCS, " True ");
        Prefs::SetString(G::LOCAL_ENABLE_NO_INTERNET, "true");
        Prefs::SetString(G::LOCAL_ENABLE_MULTIPLIER, "true");
        Prefs::SetInt(G::LOCAL_INTERADDELAY, 40);
        // Must follow the good texts, as it overwrites one of them with the bad one.
        Prefs::SetString(c.key, c.text);
        local_configs::LoadLocalConfigs();
        EXPECT_TRUE(c.kept()) << c.key << " = " << c.text;
        // Stops the test on a mismatch, because the next line reads the first warning.
        ASSERT_EQ(warnings.size(), 1u) << c.key << " = " << c.text;
        EXPECT_NE(warnings[0].find(std::string("\"") + c.key + "\""), std::string::npos) << warnings[0];
        // The others applied.
        EXPECT_EQ(RemoteConfig::interstitialAdDelay, 40);
        // Held as a string so that the comparisons below go by characters, not by pointer.
        const std::string bad = c.key;
        if (bad != G::LOCAL_SPEED_ACCELERATION_GRAVITY) {
            EXPECT_EQ(RemoteConfig::max_speed, 31.0f);
        }
        if (bad != G::LOCAL_BOSS_LEVEL) {
            EXPECT_EQ(RemoteConfig::boss_offer_start_level, 4);
        }
        if (bad != G::LOCAL_ENABLE_APPOPENAD) {
            EXPECT_FALSE(RemoteConfig::enableAppOpen);
        }
        if (bad != G::LOCAL_ENABLE_COMPETITIVE_NPCS) {
            EXPECT_TRUE(RemoteConfig::enableCompetitiveNpcs);
        }
    }
}

TEST_F(LocalConfigsTest, TheSummaryListsEveryValueUnderItsLabel) {
    RemoteConfig::acceleration = 0.8f;
    const std::string full = local_configs::Summary(true);
    // Searching backwards from position 0 can match only at the start, so this checks the opening
    // lines and leaves the rest free.
    EXPECT_EQ(
        full.rfind(">>>>> Remote Configs <<<<<<\nGroupName:  local_default\nInterDelay:  30\nAdStartLevel:  1\n", 0),
        0u)
        << full;
    // The line breaks on both sides pin the whole line: 0.8f must print as 0.8, without further
    // digits.
    EXPECT_NE(full.find("\nAcceleration:  0.8\n"), std::string::npos) << full;
    EXPECT_NE(full.find("\nEnableCompetitiveNpcs:  False"), std::string::npos) << full;
    // The short form ends after the ad start level with no line break, so the acceleration set
    // above does not appear.
    EXPECT_EQ(local_configs::Summary(false),
              ">>>>> Remote Configs <<<<<<\nGroupName:  local_default\nInterDelay:  30\nAdStartLevel:  1");
}

} // namespace
