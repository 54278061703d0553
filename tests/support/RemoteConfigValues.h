// The values a player runs with before any fetched configuration applies, checked in one place.
#pragma once
#include <gtest/gtest.h>

#include "config/RemoteConfig.h"

namespace testsupport {

inline void ExpectOfflineDefaults() {
    EXPECT_EQ(RemoteConfig::interstitialAdDelay, 30);
    EXPECT_EQ(RemoteConfig::ad_start_level, 0);
    EXPECT_FALSE(RemoteConfig::enableAppOpen);
    EXPECT_EQ(RemoteConfig::multiplierLevel, 3);
    EXPECT_EQ(RemoteConfig::rateus_start_level, 3);
    EXPECT_EQ(RemoteConfig::max_speed, 27.0f);
    EXPECT_EQ(RemoteConfig::acceleration, 0.5f);
    EXPECT_EQ(RemoteConfig::gravity, 1.0f);
}

} // namespace testsupport
