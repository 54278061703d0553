// GAManager: the catalogue's game-analytics ids, one design event per operation.
#include "analytics/GAManager.h"

#include "analytics/EventText.h"
#include "platform/core/Prefs.h"
#include "platform/serial/Settings.h"

using analytics_text::FillIn;
using analytics_text::Number;
using engine::GameAnalytics;

namespace {
// Design events leave through this function, so the id given here is the complete text that is
// sent.
void Design(const std::string& id) { GameAnalytics::NewDesignEvent(id); }
// Puts the level into the id itself: "level_started:level_{0}" with 12 becomes
// "level_started:level_12". The colon separates the levels of the id's hierarchy. FillIn receives
// a view of the temporary made by Number, which lives until the end of this statement, so do not
// store the list for later use.
void Design(std::string_view pattern, int level) { Design(FillIn(pattern, {Number(level)})); }
} // namespace

void GAManager::Initialize() {
    GameAnalytics::Initialize(engine::Settings::GetString("analytics.game_key"),
                              engine::Settings::GetString("analytics.secret_key"));
    // Nothing here remembers an earlier call, so a second Initialize would subscribe a second
    // time.
    GameAnalytics::SubscribeToImpressions();
}

// Falls back to "max" when the setting is missing. It names the SDK in the ad events below,
// whereas the design events name the network.
std::string GAManager::AdSdkName() { return engine::Settings::GetString("ads.sdk_name", "max"); }

void GAManager::LogFirstLaunchEvent() {
    // The presence of the key decides, not its text. A stop after the key is stored but before the
    // event loses the event for this install.
    if (engine::Prefs::HasKey(GaFirstSessionKey)) return;
    engine::Prefs::SetString(GaFirstSessionKey, "true"); // before the event: a crash in between never sends it twice
    Design("first_session");
}
void GAManager::LogSessionStartEvent() { Design("session_start"); }
void GAManager::LogSessionEndEvent() { Design("session_end"); }

// Boss and bonus levels use different first parts, so level 3 of the boss counter and normal level
// 3 stay apart although both end in "level_3".
void GAManager::LogLevelLoadEvent(int level) { Design("level_load:level_{0}", level); }
void GAManager::LogBossLevelLoadEvent(int level) { Design("level_loaded_boss:level_{0}", level); }
void GAManager::LogBonusLevelLoadEvent(int level) { Design("level_loaded_bonus:level_{0}", level); }

// A normal start goes out twice, as a progression event and as a design event; boss and bonus
// starts send the design event alone.
void GAManager::LogLevelStartEvent(int level) {
    GameAnalytics::NewProgressionEvent(engine::ProgressionStatus::Start, "Levels", "level_", "", level);
    Design("level_started:level_{0}", level);
}
void GAManager::LogBossLevelStartEvent(int level) { Design("level_started_boss:level_{0}", level); }
void GAManager::LogBonusLevelStartEvent(int level) { Design("level_started_bonus:level_{0}", level); }

// For level 7 this sends "level_completed:level_7" and then a Complete progression that names
// "level_7".
void GAManager::LogLevelCompletedEvent(int level) {
    Design("level_completed:level_{0}", level);
    GameAnalytics::NewProgressionEvent(engine::ProgressionStatus::Complete, FillIn("level_{0}", {Number(level)}));
}
void GAManager::LogBossLevelCompletedEvent(int level) { Design("level_completed_boss:level_{0}", level); }
void GAManager::LogBonusLevelCompletedEvent(int level) { Design("level_completed_bonus:level_{0}", level); }

// A failure is a design event and nothing more here, while ByteBrewAnalyticsManager also sends a
// Failed progression for it.
void GAManager::LogLevelFail(int level) { Design("level_fail:level_{0}", level); }
void GAManager::LogBossLevelFailEvent(int level) { Design("level_failed_boss:level_{0}", level); }
void GAManager::LogBonusLevelFailEvent(int level) { Design("level_failed_bonus:level_{0}", level); }

void GAManager::LogLevelRestartEvent(int level) { Design("level_restarted:level_{0}", level); }
void GAManager::LogBossLevelRestartEvent(int level) { Design("level_restarted_boss:level_{0}", level); }
void GAManager::LogBonusLevelRestartEvent(int level) { Design("level_restarted_bonus:level_{0}", level); }

void GAManager::LogFinishPointEvent(int level) { Design("level_finish_point:level_{0}", level); }
// Boss and bonus stand at the front of these ids, unlike the other level ids, where they end the
// first part.
void GAManager::LogBossFinishPointEvent(int level) { Design("boss_level_finish_point:level_{0}", level); }
void GAManager::LogBonusFinishPointEvent(int level) { Design("bonus_level_finish_point:level_{0}", level); }

// Next and claim have ids of their own, so the two buttons of the complete screen can be compared
// level by level.
void GAManager::LogClickNextOnCompleteScreen(int level) { Design("level_completed_next:level_{0}", level); }
void GAManager::LogClickBossNextOnCompleteScreen(int level) { Design("level_completed_next_boss:level_{0}", level); }
void GAManager::LogClickBonusNextOnCompleteScreen(int level) { Design("level_completed_next_bonus:level_{0}", level); }

void GAManager::LogClickClaimOnCompleteScreen(int level) { Design("level_completed_claim:level_{0}", level); }
void GAManager::LogClickBossClaimOnCompleteScreen(int level) { Design("level_completed_claim_boss:level_{0}", level); }
void GAManager::LogClickBonusClaimOnCompleteScreen(int level) {
    Design("level_completed_claim_bonus:level_{0}", level);
}

void GAManager::LogBossLevelSkipEvent(int level) { Design("level_skiped_boss:level_{0}", level); }

// Sends an ad event, a kind separate from design events. The ad type is fixed here and the caller
// chooses the action, so this can report more than the Show used below.
void GAManager::LogGARewardedVideoEvent(engine::AdAction adAction, const std::string& placement) {
    GameAnalytics::NewAdEvent(adAction, engine::AdType::RewardedVideo, AdSdkName(), placement);
}
void GAManager::LogGAInterstitialVideoEvent(engine::AdAction adAction, const std::string& placement) {
    GameAnalytics::NewAdEvent(adAction, engine::AdType::Interstitial, AdSdkName(), placement);
}

// The network is appended as given: "net_a" produces "ads_inter_tried:net_a". An empty name would
// leave the id ending in a colon.
void GAManager::LogInterstitialTriedEvent(const std::string& network) { Design("ads_inter_tried:" + network); }
void GAManager::LogInterstitialSuccessEvent(const std::string& network) { Design("ads_inter_success:" + network); }
void GAManager::LogInterstitialFailedEvent(const std::string& network) { Design("ads_inter_failed:" + network); }
// One shown ad makes two records: a design event with placement and network, then an ad event with
// placement and SDK name. Do not add the two up. Placement comes before network in the id, so
// "home" and "net_a" give "ads_interstitial_shown:home:net_a". The first part is spelled out,
// while the other interstitial ids start with "ads_inter_".
void GAManager::LogInterstitialShownEvent(const std::string& placement, const std::string& network) {
    Design("ads_interstitial_shown:" + placement + ":" + network);
    LogGAInterstitialVideoEvent(engine::AdAction::Show, placement);
}
// Sends a design event alone; no ad event is recorded for a failed display.
void GAManager::LogInterVideoDisplayFailedEvent(const std::string& network) {
    Design("ads_inter_display_failed:" + network);
}

void GAManager::LogRewardedVideoTriedEvent(const std::string& network) { Design("ads_rewarded_tried:" + network); }
void GAManager::LogRewardedVideoSuccessEvent(const std::string& network) { Design("ads_rewarded_success:" + network); }
void GAManager::LogRewardedVideoFailedEvent(const std::string& network) { Design("ads_rewarded_failed:" + network); }
// Works like the interstitial version, with the ad type RewardedVideo; a caller that also invokes
// LogGARewardedVideoEvent with Show would count the ad twice.
void GAManager::LogRewardedVideoShownEvent(const std::string& placement, const std::string& network) {
    Design("ads_rewarded_shown:" + placement + ":" + network);
    LogGARewardedVideoEvent(engine::AdAction::Show, placement);
}
void GAManager::LogRewardedVideoDisplayFailedEvent(const std::string& network) {
    Design("ads_rewarded_display_failed:" + network);
}

void GAManager::LogMrecTriedEvent(const std::string& network) { Design("ads_mrec_tried:" + network); }
// FillIn with one value gives the same result as the plain joining used above: "net_a" becomes
// "ads_mrec_success:net_a".
void GAManager::LogMrecLoadSuccessEvent(const std::string& network) {
    Design(FillIn("ads_mrec_success:{0}", {network}));
}
void GAManager::LogMrecLoadFailedEvent(const std::string& network) { Design(FillIn("ads_mrec_failed:{0}", {network})); }
// The placement fills {0} and the network {1}. The blank after the second colon is part of the id,
// so "home" and "net_a" give "ads_mrec_shown:home: net_a". No ad event follows, unlike for
// interstitials and rewarded videos.
void GAManager::LogMRecShownEvent(const std::string& placement, const std::string& network) {
    Design(FillIn("ads_mrec_shown:{0}: {1}", {placement, network}));
}
// Starts with "ui_", as the banner's hide event does, so hiding stays outside the "ads_" group.
void GAManager::LogMRecHideEvent(const std::string& placement) { Design("ui_mrec_hide:" + placement); }
void GAManager::LogMrecFailedToDisplayEvent(const std::string& network) {
    Design(FillIn("ads_mrec_failed_to_display:{0}", {network}));
}

void GAManager::LogBannerTriedEvent(const std::string& network) { Design("ads_banner_tried:" + network); }
void GAManager::LogBannerLoadSuccessEvent(const std::string& network) {
    Design(FillIn("ads_banner_success:{0}", {network}));
}
void GAManager::LogBannerLoadFailedEvent(const std::string& network) {
    Design(FillIn("ads_banner_failed:{0}", {network}));
}
// The banner ids end in the network; no placement is passed to these methods.
void GAManager::LogBannerShownEvent(const std::string& network) { Design(FillIn("ads_banner_shown:{0}", {network})); }
void GAManager::LogBannerHideEvent(const std::string& network) { Design(FillIn("ui_banner_hide:{0}", {network})); }
void GAManager::LogBannerFailedToDisplayEvent(const std::string& network) {
    Design(FillIn("ads_banner_failed_to_display:{0}", {network}));
}

// The type takes the place of a number after "level_": a type "speed" gives
// "level_card_upgrade_type:level_speed".
void GAManager::LogCardUpgradeEvent(const std::string& type) { Design("level_card_upgrade_type:level_" + type); }
void GAManager::LogSkinShopOpen(int level) { Design("skin_shop_open:level_{0}", level); }
void GAManager::LogRagdollSpawnedEvent(int level) { Design("ragdolls_spawned:level_{0}", level); }
// The name becomes part of the id, so each skin has its own id, and a colon inside a name would
// add a further part.
void GAManager::LogSkinUnlock(const std::string& name) { Design("skin_unlocked:skin_" + name); }
void GAManager::LogSkinUnlockLevelComplete(const std::string& name) {
    Design("skin_unlocked_level_complete:skin_" + name);
}
// Needs two values, so it calls FillIn itself instead of using the one-number form of Design.
// Level 3 with "axe" gives "weapons_spawned:level_3:weapon_axe". AnalyticsManager declares no
// matching operation, so this event does not pass through the facade.
void GAManager::LogWeaponSpawnedUnlock(int level, const std::string& weaponName) {
    Design(FillIn("weapons_spawned:level_{0}:weapon_{1}", {Number(level), weaponName}));
}
