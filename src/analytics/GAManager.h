// GAManager: the game-analytics service's side of every facade operation (design, progression and ad events).
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/services/GameAnalytics.h"

// Declares the calls through which game code reports sessions, level progress, advertising steps
// and shop activity to the analytics service. The methods are static and the class declares no
// instance data, so callers report through the class name without holding an object. Initialize
// takes the service keys from settings and subscribes to impression data, while the Log methods
// take just the facts of a single event. Level events come in plain, boss and bonus variants, and
// advertising events are split by format and by step.
class GAManager : public engine::Behaviour {
    SPOKES_COMPONENT(GAManager)
public:
    // The stored marker for the once-per-install guard: with a different text, installs that have
    // already reported their first launch would no longer be recognised.
    static constexpr const char* GaFirstSessionKey = "GaFirstSessionKey";

    // Keys from settings "analytics.game_key" / "analytics.secret_key"; also subscribes to impression data.
    // (There is no tracking-authorisation prompt on our platforms, so nothing waits for one.)
    static void Initialize();
    // "ads.sdk_name": the mediation SDK named in ad events.
    static std::string AdSdkName();

    // Lifecycle.
    static void LogFirstLaunchEvent(); // once per install, guarded by GaFirstSessionKey
    static void LogSessionStartEvent();
    static void LogSessionEndEvent();

    // Levels.
    static void LogLevelLoadEvent(int level);
    // The level number does not say which kind of level it is, so the caller must choose the
    // plain, boss or bonus variant to match the level being played.
    static void LogBossLevelLoadEvent(int level);
    static void LogBonusLevelLoadEvent(int level);
    static void LogLevelStartEvent(int level);
    static void LogBossLevelStartEvent(int level);
    static void LogBonusLevelStartEvent(int level);
    static void LogLevelCompletedEvent(int level);
    static void LogBossLevelCompletedEvent(int level);
    static void LogBonusLevelCompletedEvent(int level);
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
    // Skipping is declared for boss levels alone; there is no plain or bonus counterpart.
    static void LogBossLevelSkipEvent(int level);

    // Advertising; network is an AdNetwork value name.
    static void LogInterstitialTriedEvent(const std::string& network);
    static void LogInterstitialSuccessEvent(const std::string& network);
    static void LogInterstitialFailedEvent(const std::string& network);
    // Placement comes first and network second. Both are strings, so swapped arguments would still
    // compile.
    static void LogInterstitialShownEvent(const std::string& placement, const std::string& network);
    static void LogInterVideoDisplayFailedEvent(const std::string& network);
    static void LogRewardedVideoTriedEvent(const std::string& network);
    static void LogRewardedVideoSuccessEvent(const std::string& network);
    static void LogRewardedVideoFailedEvent(const std::string& network);
    static void LogRewardedVideoShownEvent(const std::string& placement, const std::string& network);
    static void LogRewardedVideoDisplayFailedEvent(const std::string& network);
    static void LogMrecTriedEvent(const std::string& network);
    static void LogMrecLoadSuccessEvent(const std::string& network);
    static void LogMrecLoadFailedEvent(const std::string& network);
    static void LogMRecShownEvent(const std::string& placement, const std::string& network);
    // Hiding an MRec is reported by placement, whereas LogBannerHideEvent takes a network; the two
    // are not interchangeable.
    static void LogMRecHideEvent(const std::string& placement);
    static void LogMrecFailedToDisplayEvent(const std::string& network);
    static void LogBannerTriedEvent(const std::string& network);
    static void LogBannerLoadSuccessEvent(const std::string& network);
    static void LogBannerLoadFailedEvent(const std::string& network);
    // Unlike the shown events of the other three formats, this one carries no placement.
    static void LogBannerShownEvent(const std::string& network);
    static void LogBannerHideEvent(const std::string& network);
    static void LogBannerFailedToDisplayEvent(const std::string& network);

    // Other.
    static void LogCardUpgradeEvent(const std::string& type);
    static void LogSkinShopOpen(int level);
    static void LogRagdollSpawnedEvent(int level);
    static void LogSkinUnlock(const std::string& name);
    // Has the same signature as LogSkinUnlock, so the choice of method is what tells an unlock on
    // level completion from another one.
    static void LogSkinUnlockLevelComplete(const std::string& name);
    static void LogWeaponSpawnedUnlock(int level, const std::string& weaponName);

private:
    // Private helper for the rewarded format: the step is an AdAction value instead of a separate
    // method name, and no network is passed.
    static void LogGARewardedVideoEvent(engine::AdAction adAction, const std::string& placement);
    static void LogGAInterstitialVideoEvent(engine::AdAction adAction, const std::string& placement);
};
