// RemoteConfig: the run's tuning values, read directly by every reader when it needs them.
#pragma once
#include <cstdint>
#include <string>

struct RemoteConfig {
    static inline int32_t interstitialAdDelay = 30;
    static inline int32_t interstitialQuickAdDelay = 30; // no key sets it
    static inline int32_t ad_start_level = 1;
    static inline std::string ab_test_group = "local_default";
    static inline bool enableAppOpen = true;
    static inline bool enableNoInternet = true;
    static inline int32_t rateus_start_level = 3;
    static inline bool enableMultiplier = true;
    static inline int32_t multiplierLevel = 3;
    static inline int32_t rv_offer_start_level = 3;
    static inline int32_t rv_offer_level_interval = 3;
    static inline float max_speed = 27;
    static inline float acceleration = 0.5f;
    static inline float gravity = 1;
    static inline int32_t collision_level = 2;
    static inline int32_t boss_offer_start_level = 3;
    static inline int32_t boss_offer_level_interval = 5; // no reader
    static inline bool enableCompetitiveNpcs = false;

    // Back to the values every run starts with (tests run many "runs" in one process).
    static void ResetToInitialValues();
};
