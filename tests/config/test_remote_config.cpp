// Tuning record: the values a run works with before (or without) the loading flow.
#include <gtest/gtest.h>

#include <map>

#include "config/RemoteConfig.h"
#include "config/RemoteDefaults.h"

namespace {

// Two values are spoiled first, so the checks on them fail if ResetToInitialValues skips a field.
// The settings are shared by the whole process, so a test that changes one has to reset it or the
// next test sees the change.
TEST(RemoteConfig, InitialValuesHoldUntilLoadingReadsTheLocalKeys) {
    RemoteConfig::max_speed = 99;
    RemoteConfig::ab_test_group = "group_b";
    RemoteConfig::ResetToInitialValues();
    EXPECT_EQ(RemoteConfig::max_speed, 27.0f);
    EXPECT_EQ(RemoteConfig::acceleration, 0.5f);
    EXPECT_EQ(RemoteConfig::gravity, 1.0f);
    EXPECT_EQ(RemoteConfig::interstitialAdDelay, 30);
    EXPECT_EQ(RemoteConfig::interstitialQuickAdDelay, 30);
    EXPECT_EQ(RemoteConfig::ad_start_level, 1);
    // The initial group differs from the "default" that RemoteDefaults holds for the same key, so
    // the two sources can be told apart.
    EXPECT_EQ(RemoteConfig::ab_test_group, "local_default");
    EXPECT_TRUE(RemoteConfig::enableAppOpen);
    EXPECT_TRUE(RemoteConfig::enableNoInternet);
    EXPECT_TRUE(RemoteConfig::enableMultiplier);
    EXPECT_FALSE(RemoteConfig::enableCompetitiveNpcs);
    EXPECT_EQ(RemoteConfig::rateus_start_level, 3);
    EXPECT_EQ(RemoteConfig::multiplierLevel, 3);
    EXPECT_EQ(RemoteConfig::rv_offer_start_level, 3);
    EXPECT_EQ(RemoteConfig::rv_offer_level_interval, 3);
    EXPECT_EQ(RemoteConfig::collision_level, 2);
    EXPECT_EQ(RemoteConfig::boss_offer_start_level, 3);
    EXPECT_EQ(RemoteConfig::boss_offer_level_interval, 5);
}

TEST(RemoteDefaults, IntegersAndTextsAsTheServiceExpectsThem) {
    std::map<std::string, std::variant<int, std::string>> byKey;
    // emplace reports false when the key is already in the map, so a duplicate fails by name
    // instead of hiding behind the first entry.
    for (const auto& d : RemoteDefaults())
        EXPECT_TRUE(byKey.emplace(d.key, d.value).second) << d.key;
    EXPECT_EQ(byKey.size(), 13u);
    EXPECT_EQ(byKey.at("ad_delay"), (std::variant<int, std::string>(30)));
    // One text carries three numbers, equal to the initial max_speed 27, acceleration 0.5 and
    // gravity 1.
    EXPECT_EQ(byKey.at("speed_acceleration_gravity"), (std::variant<int, std::string>(std::string("27_0.5_1"))));
    EXPECT_EQ(byKey.at("ab_test_group"), (std::variant<int, std::string>(std::string("default"))));
}

} // namespace
