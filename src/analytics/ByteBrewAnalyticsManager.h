// ByteBrewAnalyticsManager: the second analytics service's side of every facade operation (custom events).
#pragma once
#include <string>

// Translates event calls into custom events of the second service, and normal level starts,
// completions and failures into progression events as well. The methods are static and hold no
// state in memory; the one lasting mark is the first-launch key in the preferences. Level numbers
// are turned into text on the way out, while networks must already arrive as text. Initialize
// hands over the app id and key, and the event methods do not check whether it has run, so call it
// first.
class ByteBrewAnalyticsManager {
public:
    // The name under which installs remember that their first launch was reported. Changing it
    // would make existing installs report a first launch once more.
    static constexpr const char* FirstSessionKey = "FirstSessionKeyByteBrew";

    // App id and key from settings "analytics.event_app_id" / "analytics.event_app_key".
    static void Initialize();

    // Lifecycle. The overloads with a value send a custom event of that name.
    static void LogFirstLaunchEvent(); // once per install, guarded by FirstSessionKey
    // Not guarded: each call sends.
    static void LogFirstLaunchEvent(const std::string& value);
    static void LogSessionStartEvent();
    static void LogSessionStartEvent(const std::string& value);
    static void LogSessionEndEvent();
    static void LogSessionEnd(const std::string& value);
    // Year and day are neighbouring integers, so swapping them compiles without a complaint and
    // files the user under the wrong install date.
    static void SetUserPropertiesEvent(int installYear, int installDay, const std::string& value, int level);

    // Levels: one custom event with "level" = N.
    static void LogLevelLoadEvent(int level);
    static void LogBossLevelLoadEvent(int level);
    static void LogBonusLevelLoadEvent(int level);
    // Also opens a progression for the level, which the boss and bonus starts do not.
    static void LogLevelStartEvent(int level);
    static void LogBossLevelStartEvent(int level);
    static void LogBonusLevelStartEvent(int level);
    // Also sends a Completed progression, so pass the number used at the start.
    static void LogLevelCompletedEvent(int level);
    static void LogBossLevelCompletedEvent(int level);
    static void LogBonusLevelCompletedEvent(int level);
    // Also sends a Failed progression under the same stage name as the start.
    static void LogLevelFail(int level);
    static void LogBossLevelFailEvent(int level);
    static void LogBonusLevelFailEvent(int level);
    static void LogLevelRestartEvent(int level);
    static void LogBossLevelRestartEvent(int level);
    static void LogBonusLevelRestartEvent(int level);
    static void LogFinishPointEvent(int level);
    static void LogBossFinishPointEvent(int level);
    static void LogBonusFinishPointEvent(int level);
    static void LogClickNextOnCompleteScreen(int level);
    static void LogClickBossNextOnCompleteScreen(int level);
    static void LogClickBonusNextOnCompleteScreen(int level);
    static void LogClickClaimOnCompleteScreen(int level);
    static void LogClickBossClaimOnCompleteScreen(int level);
    static void LogClickBonusClaimOnCompleteScreen(int level);
    static void LogBossLevelSkipEvent(int level);

    // Advertising: no parameter, or "placement" = the placement or the network's value name.
    static void LogInterstitialTriedEvent();
    static void LogInterstitialSuccessEvent();
    static void LogInterstitialFailedEvent();
    static void LogInterstitialShownEvent(const std::string& placement);
    static void LogInterVideoDisplayFailedEvent();
    static void LogRewardedVideoTriedEvent();
    static void LogRewardedVideoSuccessEvent();
    static void LogRewardedVideoFailedEvent();
    static void LogRewardedVideoShownEvent(const std::string& placement);
    static void LogRewardedVideoDisplayFailedEvent();
    // The network's name ends up under the key "placement", as it does for the banner events; the
    // MREC shown and hide events put a real placement there.
    static void LogMrecTriedEvent(const std::string& network);
    static void LogMrecLoadSuccessEvent(const std::string& network);
    static void LogMrecLoadFailedEvent(const std::string& network);
    static void LogMRecShownEvent(const std::string& placement);
    static void LogMRecHideEvent(const std::string& placement);
    static void LogBannerTriedEvent(const std::string& network);
    static void LogBannerLoadSuccessEvent(const std::string& network);
    static void LogBannerLoadFailedEvent(const std::string& network);
    static void LogBannerShownEvent(const std::string& network);
    static void LogBannerHideEvent(const std::string& network);

    // Other.
    static void LogCardUpgradeEvent(const std::string& type);
    // The level is the one the player is on, sent like any other level event.
    static void LogSkinShopOpen(int level);
    static void LogRagdollSpawnedEvent(int level);
    static void LogSkinUnlock(const std::string& name);
    static void LogSkinUnlockLevelComplete(const std::string& name);
};
