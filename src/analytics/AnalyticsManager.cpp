// AnalyticsManager: the catalogue's rows, each calling the game-analytics side and then the second service.
#include "analytics/AnalyticsManager.h"

#include "analytics/ByteBrewAnalyticsManager.h"
#include "analytics/GAManager.h"
#include "analytics/RevenueEventsManager.h"
#include "config/RemoteConfig.h"
#include "flow/GlobalPrefs.h"
#include "flow/LevelAnalytics.h"
#include "platform/core/World.h"

using BB = ByteBrewAnalyticsManager;
using Keldrin::Tools::GlobalPrefs;

namespace {

// What the level controller reports through; forwards to the facade.
class FacadeLevelAnalytics final : public LevelAnalytics {
public:
    // Passes analytics calls on to two services, GAManager first and ByteBrewAnalyticsManager
    // second, giving each the arguments it takes; a few rows reach only one of them. Game code
    // calls the static methods of AnalyticsManager, while its component's Awake initialises the
    // services and the revenue events. Awake also installs a small adapter, through which level
    // code that knows only LevelAnalytics reaches the same methods. The last manager to be
    // destroyed takes the adapter out again.
    void LogLevelCompletedEvent(int level) override { AnalyticsManager::LogLevelCompletedEvent(level); }
    void LogBossLevelCompletedEvent(int level) override { AnalyticsManager::LogBossLevelCompletedEvent(level); }
    void LogBonusLevelCompletedEvent(int level) override { AnalyticsManager::LogBonusLevelCompletedEvent(level); }
};

// One adapter serves however many managers there are: it has no state, and its static lifetime
// keeps the installed pointer valid while they come and go.
FacadeLevelAnalytics g_levelAnalytics;
int g_liveManagers = 0; // the hook goes when the last manager does

} // namespace

void AnalyticsManager::Awake() {
    // The object survives scene loads, so a change of scene does not run OnDestroy and pull the
    // hook out.
    engine::Scenes().DontDestroyOnLoad(gameObject());
    // The services are initialised before the adapter is installed, so a level event that comes
    // through it finds that step done.
    BB::Initialize();
    GAManager::Initialize();
    RevenueEventsManager::Initialize();
    ++g_liveManagers;
    // A second manager installs the same pointer again, which changes nothing; only the count
    // tells how many depend on it.
    LevelAnalytics::Install(&g_levelAnalytics);
}

void AnalyticsManager::OnDestroy() {
    // With two managers alive, destroying one takes the count from 2 to 1 and the hook stays;
    // destroying the other reaches 0 and removes it. The comparison leaves alone a different
    // implementation that was installed in the meantime. The decrement stands first in the
    // condition, so it happens whatever the rest yields.
    if (--g_liveManagers == 0 && LevelAnalytics::Installed() == &g_levelAnalytics) LevelAnalytics::Install(nullptr);
}

// Nothing here checks that this is the first launch: each call is forwarded, so the caller has to
// make it just once.
void AnalyticsManager::LogFirstLaunchEvent() {
    GAManager::LogFirstLaunchEvent();
    BB::LogFirstLaunchEvent();
}
void AnalyticsManager::LogSessionStartEvent() {
    GAManager::LogSessionStartEvent();
    BB::LogSessionStartEvent();
}
void AnalyticsManager::LogSessionEndEvent() {
    GAManager::LogSessionEndEvent();
    BB::LogSessionEndEvent();
}
void AnalyticsManager::SetUserPropertiesEvent(int lvl) {
    // Goes to the second service alone. The install date and the test group are read at the time
    // of the call, so both have to be settled before it; only the level comes from the caller.
    BB::SetUserPropertiesEvent(GlobalPrefs::InstallYear(), GlobalPrefs::InstallDay(), RemoteConfig::ab_test_group, lvl);
}

// Every level row has the same shape: the game-analytics operation, then the second service's.
#define SPOKES_LEVEL_ROW(Op)                                                                                           \
    void AnalyticsManager::Op(int level) {                                                                             \
        GAManager::Op(level);                                                                                          \
        BB::Op(level);                                                                                                 \
    }
// Each row becomes a method of that name: LogLevelStartEvent(5) calls
// GAManager::LogLevelStartEvent(5) and then the same operation on the second service. A new row
// needs a declaration in the class and, on both services, an operation of the same name that
// accepts an int.
SPOKES_LEVEL_ROW(LogLevelLoadEvent)
SPOKES_LEVEL_ROW(LogBossLevelLoadEvent)
SPOKES_LEVEL_ROW(LogBonusLevelLoadEvent)
SPOKES_LEVEL_ROW(LogLevelStartEvent)
SPOKES_LEVEL_ROW(LogBossLevelStartEvent)
SPOKES_LEVEL_ROW(LogBonusLevelStartEvent)
SPOKES_LEVEL_ROW(LogLevelCompletedEvent)
SPOKES_LEVEL_ROW(LogBossLevelCompletedEvent)
SPOKES_LEVEL_ROW(LogBonusLevelCompletedEvent)
SPOKES_LEVEL_ROW(LogLevelFail)
SPOKES_LEVEL_ROW(LogBossLevelFailEvent)
SPOKES_LEVEL_ROW(LogBonusLevelFailEvent)
SPOKES_LEVEL_ROW(LogLevelRestartEvent)
SPOKES_LEVEL_ROW(LogBossLevelRestartEvent)
SPOKES_LEVEL_ROW(LogBonusLevelRestartEvent)
SPOKES_LEVEL_ROW(LogFinishPointEvent)
SPOKES_LEVEL_ROW(LogBossFinishPointEvent)
SPOKES_LEVEL_ROW(LogBonusFinishPointEvent)
SPOKES_LEVEL_ROW(LogClickNextOnCompleteScreen)
SPOKES_LEVEL_ROW(LogClickBossNextOnCompleteScreen)
SPOKES_LEVEL_ROW(LogClickBonusNextOnCompleteScreen)
SPOKES_LEVEL_ROW(LogClickClaimOnCompleteScreen)
SPOKES_LEVEL_ROW(LogClickBossClaimOnCompleteScreen)
SPOKES_LEVEL_ROW(LogClickBonusClaimOnCompleteScreen)
SPOKES_LEVEL_ROW(LogBossLevelSkipEvent)
SPOKES_LEVEL_ROW(LogSkinShopOpen)
SPOKES_LEVEL_ROW(LogRagdollSpawnedEvent)
#undef SPOKES_LEVEL_ROW

void AnalyticsManager::LogInterstitialTriedEvent(AdNetwork network) {
    // In the interstitial and rewarded rows the network name goes to game analytics only; the
    // second service is called without it.
    GAManager::LogInterstitialTriedEvent(AdNetworkName(network));
    BB::LogInterstitialTriedEvent();
}
void AnalyticsManager::LogInterstitialSuccessEvent(AdNetwork network) {
    GAManager::LogInterstitialSuccessEvent(AdNetworkName(network));
    BB::LogInterstitialSuccessEvent();
}
void AnalyticsManager::LogInterstitialFailedEvent(AdNetwork network) {
    GAManager::LogInterstitialFailedEvent(AdNetworkName(network));
    BB::LogInterstitialFailedEvent();
}
void AnalyticsManager::LogInterstitialShownEvent(const std::string& placement, AdNetwork network) {
    GAManager::LogInterstitialShownEvent(placement, AdNetworkName(network));
    // The placement is the one detail the second service gets about a shown interstitial.
    BB::LogInterstitialShownEvent(placement);
}
// MaxAdNetwork calls this from its display-failed handler, and only once the SDK has reported its
// initialisation.
void AnalyticsManager::LogInterVideoDisplayFailedEvent(AdNetwork network) {
    GAManager::LogInterVideoDisplayFailedEvent(AdNetworkName(network));
    BB::LogInterVideoDisplayFailedEvent();
}
void AnalyticsManager::LogRewardedVideoTriedEvent(AdNetwork network) {
    GAManager::LogRewardedVideoTriedEvent(AdNetworkName(network));
    BB::LogRewardedVideoTriedEvent();
}
void AnalyticsManager::LogRewardedVideoSuccessEvent(AdNetwork network) {
    GAManager::LogRewardedVideoSuccessEvent(AdNetworkName(network));
    BB::LogRewardedVideoSuccessEvent();
}
void AnalyticsManager::LogRewardedVideoFailedEvent(AdNetwork network) {
    GAManager::LogRewardedVideoFailedEvent(AdNetworkName(network));
    BB::LogRewardedVideoFailedEvent();
}
void AnalyticsManager::LogRewardedVideoShownEvent(const std::string& placement, AdNetwork network) {
    GAManager::LogRewardedVideoShownEvent(placement, AdNetworkName(network));
    BB::LogRewardedVideoShownEvent(placement);
}
// The rewarded counterpart of LogInterVideoDisplayFailedEvent, called by MaxAdNetwork under the
// same condition.
void AnalyticsManager::LogRewardedVideoDisplayFailedEvent(AdNetwork network) {
    GAManager::LogRewardedVideoDisplayFailedEvent(AdNetworkName(network));
    BB::LogRewardedVideoDisplayFailedEvent();
}

// Unlike the interstitial rows, the MREC tried and load rows give the network name to both
// services.
void AnalyticsManager::LogMrecTriedEvent(AdNetwork ad) {
    GAManager::LogMrecTriedEvent(AdNetworkName(ad));
    BB::LogMrecTriedEvent(AdNetworkName(ad));
}
void AnalyticsManager::LogMrecLoadSuccessEvent(AdNetwork network) {
    GAManager::LogMrecLoadSuccessEvent(AdNetworkName(network));
    BB::LogMrecLoadSuccessEvent(AdNetworkName(network));
}
void AnalyticsManager::LogMrecLoadFailedEvent(AdNetwork network) {
    GAManager::LogMrecLoadFailedEvent(AdNetworkName(network));
    BB::LogMrecLoadFailedEvent(AdNetworkName(network));
}
// Game analytics gets placement and network, the second service the placement alone. MaxAdNetwork
// calls this only when its MREC is not already showing, so repeated show calls add no events.
void AnalyticsManager::LogMRecShownEvent(const std::string& placement, AdNetwork network) {
    GAManager::LogMRecShownEvent(placement, AdNetworkName(network));
    BB::LogMRecShownEvent(placement);
}
// Takes no network, so a hide can be matched to its shown event by placement only.
void AnalyticsManager::LogMRecHideEvent(const std::string& placement) {
    GAManager::LogMRecHideEvent(placement);
    BB::LogMRecHideEvent(placement);
}
// Reported to game analytics alone, as is the banner row of the same kind, so these events are not
// found in the second service.
void AnalyticsManager::LogMrecFailedToDisplayEvent(AdNetwork network) {
    GAManager::LogMrecFailedToDisplayEvent(AdNetworkName(network));
}

// Banner rows carry no placement; the network name is their only detail.
void AnalyticsManager::LogBannerTriedEvent(AdNetwork network) {
    GAManager::LogBannerTriedEvent(AdNetworkName(network));
    BB::LogBannerTriedEvent(AdNetworkName(network));
}
void AnalyticsManager::LogBannerLoadSuccessEvent(AdNetwork network) {
    GAManager::LogBannerLoadSuccessEvent(AdNetworkName(network));
    BB::LogBannerLoadSuccessEvent(AdNetworkName(network));
}
void AnalyticsManager::LogBannerLoadFailedEvent(AdNetwork network) {
    GAManager::LogBannerLoadFailedEvent(AdNetworkName(network));
    BB::LogBannerLoadFailedEvent(AdNetworkName(network));
}
// MaxAdNetwork calls this just before it asks the SDK for the banner, so the event marks the
// request and does not wait for a load.
void AnalyticsManager::LogBannerShownEvent(AdNetwork network) {
    GAManager::LogBannerShownEvent(AdNetworkName(network));
    BB::LogBannerShownEvent(AdNetworkName(network));
}
void AnalyticsManager::LogBannerHideEvent(AdNetwork network) {
    GAManager::LogBannerHideEvent(AdNetworkName(network));
    BB::LogBannerHideEvent(AdNetworkName(network));
}
void AnalyticsManager::LogBannerFailedToDisplayEvent(AdNetwork network) {
    GAManager::LogBannerFailedToDisplayEvent(AdNetworkName(network));
}

// The text is handed on as it comes, so the caller's spelling is what both services receive; a
// changed spelling would arrive as a different value.
void AnalyticsManager::LogCardUpgradeEvent(const std::string& type) {
    GAManager::LogCardUpgradeEvent(type);
    BB::LogCardUpgradeEvent(type);
}
void AnalyticsManager::LogSkinUnlock(const std::string& name) {
    GAManager::LogSkinUnlock(name);
    BB::LogSkinUnlock(name);
}
// Independent of LogSkinUnlock: neither row calls the other, so a caller that wants both events
// has to make both calls.
void AnalyticsManager::LogSkinUnlockLevelComplete(const std::string& name) {
    GAManager::LogSkinUnlockLevelComplete(name);
    BB::LogSkinUnlockLevelComplete(name);
}
