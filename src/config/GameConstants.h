// GameConstants: the remote-configuration keys and the local keys their values are kept under.
#pragma once

// Names the texts under which each setting travels: the remote keys are asked of the configuration
// service, the local ones address the value stored in Prefs. WriteFetched copies from the first
// set to the second, and LoadLocalConfigs then reads only the second. The two spellings differ, so
// the pairing exists solely in WriteFetched. A changed local text leaves values already stored on
// a device under the old key.
struct GameConstants {
    // Remote keys.
    static constexpr const char* ABTESTGROUP = "ab_test_group";
    static constexpr const char* INTERSTITIALADDELAY = "ad_delay";
    static constexpr const char* ADSTARTLEVEL = "ad_start_level";
    static constexpr const char* ENABLE_APPOPEN = "enable_appopen";
    static constexpr const char* ENABLE_NO_INTERNET = "enable_no_internet";
    // Holds a "_"-joined text such as "3_3", not a boolean; LoadLocalConfigs uses its first part.
    static constexpr const char* ENABLE_RATE_US = "enable_rate_us";
    static constexpr const char* ENABLE_MULTIPLIER = "enable_multiplier";
    // Served as an integer, although the key text starts with "enable".
    static constexpr const char* MULTIPLIER_LEVEL = "enable_multiplier_level";
    static constexpr const char* ENABLE_RV_OFFER = "enable_rv_offer";
    static constexpr const char* SPEED_ACCELERATION_GRAVITY = "speed_acceleration_gravity";
    static constexpr const char* COLLISION_LEVEL = "collision_level";
    static constexpr const char* BOSS_LEVEL = "boss_level";
    static constexpr const char* ENABLE_COMPETITIVE_NPCS = "enable_competitive_npcs";

    // Local keys.
    static constexpr const char* LOCAL_GROUPNAMEKEY = "GroupNameKey";
    // Has no remote counterpart: its presence alone tells AssignOfflineDefaults that values have
    // been written.
    static constexpr const char* LOCAL_ASSIGNDEFAULTGROUPKEY = "AssignLocalDefault";
    static constexpr const char* LOCAL_INTERADDELAY = "interstitialAdDelay";
    static constexpr const char* LOCAL_ADSTARTLEVEL = "AdStartLevel";
    static constexpr const char* LOCAL_ENABLE_APPOPENAD = "AppOpenAdKey";
    static constexpr const char* LOCAL_ENABLE_NO_INTERNET = "NoInternetKey";
    static constexpr const char* LOCAL_ENABLE_RATE_US = "EnableRateUs";
    static constexpr const char* LOCAL_ENABLE_MULTIPLIER = "EnableMultiplier";
    static constexpr const char* LOCAL_MULTIPLIER_LEVEL = "EnableMultiplierLevel";
    static constexpr const char* LOCAL_ENABLE_RV_OFFER = "EnableRvOffer";
    static constexpr const char* LOCAL_SPEED_ACCELERATION_GRAVITY = "SpeedAccelerationGravity";
    static constexpr const char* LOCAL_COLLISION_LEVEL = "CollisionLevel";
    static constexpr const char* LOCAL_BOSS_LEVEL = "BossLevel";
    static constexpr const char* LOCAL_ENABLE_COMPETITIVE_NPCS = "EnableCompetitiveNpcs";
};
