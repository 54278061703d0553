// UserInfo: lifetime facts kept in the engine's key-value store (first launch, day-3/day-7 flags,
// watched-ad counts); UserInfoManager: the hooks for lifetime events (only the rewarded count acts).
#pragma once
#include <cstdint>
#include <string>

// A date and time as ticks (100 ns since 1 January of year 1) with its kind, and the reversible
// 64-bit packed form that stores it: universal time carries bit 62, local time bit 63 (its ticks
// held as universal time), unspecified neither.
struct PackedDateTime {
    enum class Kind { Unspecified, Utc, Local };
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    int64_t ticks = 0;
    Kind kind = Kind::Unspecified;

    static PackedDateTime Now(); // local time, from the game's clock
    int64_t ToBinary() const;
    // False for a value no date can come from.
    static bool FromBinary(int64_t data, PackedDateTime& out);
};

class UserInfo {
public:
    static inline const std::string FirstLaunchDatePrefKey = "FirstLaunchDatePrefKey";
    static inline const std::string Day3EventLoggedPrefsKey = "Day3EventLoggedPrefsKey";
    static inline const std::string Day7EventLoggedPrefsKey = "Day7EventLoggedPrefsKey";
    static inline const std::string WatchedRewardedCountPrefKey = "WatchedRewardedCountPrefKey";
    static inline const std::string WatchedInterstitialCountPrefKey = "WatchedInterstitialCountPrefKey";

    // Any assignment stores now as the first launch date when none is stored.
    static void SetGameLaunched(bool value);
    // Whole days from the first launch (now when absent or unreadable) to now, toward zero.
    static int DaysSinceFirstLaunch();
    static bool Day3EventLogged();
    static void SetDay3EventLogged(bool value);
    static bool Day7EventLogged();
    static void SetDay7EventLogged(bool value);
    static int WatchedRewardedCount();
    static void SetWatchedRewardedCount(int value);
    static int WatchedInterstitialCount();
    static void SetWatchedInterstitialCount(int value);

private:
    static void SaveTime(const std::string& key, const PackedDateTime& value);
    static PackedDateTime LoadTime(const std::string& key, const PackedDateTime& defaultValue);
    static bool LoadBool(const std::string& key, bool defaultValue);
    static void SaveBool(const std::string& key, bool value);
};

class UserInfoManager {
public:
    static void Initialize() {}
    static void ContinueInitialize() {}
    static void LogLevel5CompleteEvent() {}
    static void LogAdjustEvent(const std::string&) {}
    static void LogInAppPurchaseEvent(const std::string&, double, const std::string&, const std::string&) {}
    static void LogInAppFailedEvent(const std::string&, const std::string&) {}

private:
    // A watched rewarded ad adds one to the lifetime count; nothing calls it yet.
    static void OnRewardedVideoShown(const std::string& placement, bool result);
    static void LogRetentionEvent() {}
    static void LogD3RetainedEvent() {}
    static void LogD7RetainedEvent() {}
    static void LogWatchRewarded5Event() {}
    static void LogWatchRewarded10Event() {}
    static void LogWatchRewarded15Event() {}
};
