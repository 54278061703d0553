// AnalyticsManager: the analytics facade; each operation sends one logical event to both services.
#pragma once
#include <string>

#include "config/AdNetwork.h"
#include "platform/core/Component.h"

// Offers game code static calls that take plain level numbers, AdNetwork values and texts, so
// callers deal with neither service directly. The scene component matters for start-up and
// teardown; the event calls need no instance. Level events come in normal, boss and bonus forms,
// and AnalyticsSender chooses among them when a hub event arrives, handing over a number that
// already has one added. Other callers have to pass the same one-based number, or their events
// land one level too low.
class AnalyticsManager : public engine::Behaviour {
    SPOKES_COMPONENT(AnalyticsManager)
public:
    // On creation: survives scene loads, initialises both services and reports level completions
    // for the level flow.
    void Awake() override;
    void OnDestroy() override;

    // Lifecycle.
    static void LogFirstLaunchEvent();
    static void LogSessionStartEvent();
    static void LogSessionEndEvent();
    // The caller supplies just the level; the operation of this name in ByteBrewAnalyticsManager
    // also takes an install year, an install day and a config text.
    static void SetUserPropertiesEvent(int lvl);

    // Levels: N is the level number (zero-based index + 1).
    static void LogLevelLoadEvent(int level);
    // Has to keep the shape void(int), like its normal and bonus siblings, because AnalyticsSender
    // passes the three as plain function pointers.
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
    // Skipping exists for boss levels alone, and AnalyticsSender has no handler for it, so whoever
    // calls this must add one to the zero-based boss counter first.
    static void LogBossLevelSkipEvent(int level);

    // Advertising.
    static void LogInterstitialTriedEvent(AdNetwork network);
    static void LogInterstitialSuccessEvent(AdNetwork network);
    static void LogInterstitialFailedEvent(AdNetwork network);
    static void LogInterstitialShownEvent(const std::string& placement, AdNetwork network);
    static void LogInterVideoDisplayFailedEvent(AdNetwork network);
    static void LogRewardedVideoTriedEvent(AdNetwork network);
    static void LogRewardedVideoSuccessEvent(AdNetwork network);
    static void LogRewardedVideoFailedEvent(AdNetwork network);
    static void LogRewardedVideoShownEvent(const std::string& placement, AdNetwork network);
    static void LogRewardedVideoDisplayFailedEvent(AdNetwork network);
    static void LogMrecTriedEvent(AdNetwork ad);
    static void LogMrecLoadSuccessEvent(AdNetwork network);
    static void LogMrecLoadFailedEvent(AdNetwork network);
    static void LogMRecShownEvent(const std::string& placement, AdNetwork network);
    // Takes no network, unlike the shown event: both services record a hidden MREC by placement
    // alone.
    static void LogMRecHideEvent(const std::string& placement);
    // GAManager has an operation of this name that takes the network as text;
    // ByteBrewAnalyticsManager declares none.
    static void LogMrecFailedToDisplayEvent(AdNetwork network);
    static void LogBannerTriedEvent(AdNetwork network);
    static void LogBannerLoadSuccessEvent(AdNetwork network);
    static void LogBannerLoadFailedEvent(AdNetwork network);
    static void LogBannerShownEvent(AdNetwork network);
    static void LogBannerHideEvent(AdNetwork network);
    static void LogBannerFailedToDisplayEvent(AdNetwork network);

    // Other events.
    static void LogCardUpgradeEvent(const std::string& type);
    static void LogSkinShopOpen(int level);
    static void LogRagdollSpawnedEvent(int level);
    static void LogSkinUnlock(const std::string& name);
    static void LogSkinUnlockLevelComplete(const std::string& name);
};
