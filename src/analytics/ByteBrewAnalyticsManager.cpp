// ByteBrewAnalyticsManager: the catalogue's custom events and progressions for the second service.
#include "analytics/ByteBrewAnalyticsManager.h"

#include "analytics/EventText.h"
#include "platform/core/Prefs.h"
#include "platform/serial/Settings.h"
#include "platform/services/EventAnalytics.h"

using analytics_text::FillIn;
using analytics_text::Number;
using engine::EventAnalytics;
using engine::ProgressionType;

namespace {
// Events without parameters end here; the text is the complete event name.
void Custom(const std::string& name) { EventAnalytics::NewCustomEvent(name); }
// Builds a parameter list with a single entry. Values are text, so numbers have to go through
// Number first.
void Custom(const std::string& name, const char* param, const std::string& value) {
    EventAnalytics::NewCustomEvent(name, {{param, value}});
}
// Sends the level as a parameter and leaves it out of the name, so one event name covers every
// level: level 7 of "level_loaded" goes out as "level_loaded" with level = "7".
void LevelEvent(const std::string& name, int level) { Custom(name, "level", Number(level)); }
// Here the level becomes part of the stage name instead: level 7 gives the group "Levels" and the
// stage "level_7". Normal levels alone use this. Boss and bonus levels are numbered by their own
// counters, so their numbers would run into the normal stages of the same number.
void Progression(ProgressionType type, int level) {
    EventAnalytics::NewProgressionEvent(type, "Levels", FillIn("level_{0}", {Number(level)}));
}
} // namespace

void ByteBrewAnalyticsManager::Initialize() {
    // Both values are read from the settings at the moment of the call; nothing is kept here for a
    // later retry.
    EventAnalytics::Initialize(engine::Settings::GetString("analytics.event_app_id"),
                               engine::Settings::GetString("analytics.event_app_key"));
}

void ByteBrewAnalyticsManager::LogFirstLaunchEvent() {
    // Tests only that the key exists, so the stored text does not matter. If the game stops
    // between storing the key and sending, this install's first launch goes unreported.
    if (engine::Prefs::HasKey(FirstSessionKey)) return;
    engine::Prefs::SetString(FirstSessionKey, "true"); // before the event: it is never sent twice
    Custom("launch_first_time");
}
// Ignores the first-session key: it sends on each call, and the argument is the event name, not a
// parameter value. Callers that want the once-per-install behaviour need the overload without
// arguments.
void ByteBrewAnalyticsManager::LogFirstLaunchEvent(const std::string& value) { Custom(value); }
void ByteBrewAnalyticsManager::LogSessionStartEvent() { Custom("session_start"); }
void ByteBrewAnalyticsManager::LogSessionStartEvent(const std::string& value) { Custom(value); }
void ByteBrewAnalyticsManager::LogSessionEndEvent() { Custom("session_end"); }
// Has a name of its own, not an overload of LogSessionEndEvent, but works like the other value
// forms: the argument becomes the event name.
void ByteBrewAnalyticsManager::LogSessionEnd(const std::string& value) { Custom(value); }

void ByteBrewAnalyticsManager::SetUserPropertiesEvent(int installYear, int installDay, const std::string& value,
                                                      int level) {
    // The same four values go out twice. In this event they are parameters, so the numbers are
    // turned into text; it records what held at the time of the call.
    EventAnalytics::NewCustomEvent("user_props", {{"install_year", Number(installYear)},
                                                  {"install_day", Number(installDay)},
                                                  {"config", value},
                                                  {"level", Number(level)}});
    // The attributes describe the user rather than one event, and the three numbers stay integers
    // here. The attribute names repeat the parameter names above, so rename both together to keep
    // the two records comparable.
    EventAnalytics::SetCustomUserAttribute("install_year", installYear);
    EventAnalytics::SetCustomUserAttribute("install_day", installDay);
    EventAnalytics::SetCustomUserAttribute("config", value);
    EventAnalytics::SetCustomUserAttribute("level", level);
}

void ByteBrewAnalyticsManager::LogLevelLoadEvent(int level) { LevelEvent("level_loaded", level); }
void ByteBrewAnalyticsManager::LogBossLevelLoadEvent(int level) { LevelEvent("level_loaded_boss", level); }
void ByteBrewAnalyticsManager::LogBonusLevelLoadEvent(int level) { LevelEvent("level_loaded_bonus", level); }

// A normal start makes two records. For level 4 the progression Started with "Levels" and
// "level_4" goes first, then the custom event "level_started" with level = "4".
void ByteBrewAnalyticsManager::LogLevelStartEvent(int level) {
    Progression(ProgressionType::Started, level);
    LevelEvent("level_started", level);
}
// Sends the custom event alone; no progression is opened, so none has to be closed when the boss
// level ends.
void ByteBrewAnalyticsManager::LogBossLevelStartEvent(int level) { LevelEvent("level_started_boss", level); }
void ByteBrewAnalyticsManager::LogBonusLevelStartEvent(int level) { LevelEvent("level_started_bonus", level); }

// Closes the progression that LogLevelStartEvent opened, so the level must be the same number as
// at the start: both calls build the stage name from it.
void ByteBrewAnalyticsManager::LogLevelCompletedEvent(int level) {
    Progression(ProgressionType::Completed, level);
    LevelEvent("level_completed", level);
}
void ByteBrewAnalyticsManager::LogBossLevelCompletedEvent(int level) { LevelEvent("level_completed_boss", level); }
void ByteBrewAnalyticsManager::LogBonusLevelCompletedEvent(int level) { LevelEvent("level_completed_bonus", level); }

// Reports the attempt as Failed under the same stage name as its start. The custom event is
// "level_fail", whereas the boss and bonus names begin with "level_failed"; queries need the exact
// text.
void ByteBrewAnalyticsManager::LogLevelFail(int level) {
    Progression(ProgressionType::Failed, level);
    LevelEvent("level_fail", level);
}
void ByteBrewAnalyticsManager::LogBossLevelFailEvent(int level) { LevelEvent("level_failed_boss", level); }
void ByteBrewAnalyticsManager::LogBonusLevelFailEvent(int level) { LevelEvent("level_failed_bonus", level); }

// Sends no progression of its own; the next Started record comes from LogLevelStartEvent when the
// level starts again.
void ByteBrewAnalyticsManager::LogLevelRestartEvent(int level) { LevelEvent("level_restart", level); }
void ByteBrewAnalyticsManager::LogBossLevelRestartEvent(int level) { LevelEvent("level_restarted_boss", level); }
void ByteBrewAnalyticsManager::LogBonusLevelRestartEvent(int level) { LevelEvent("level_restarted_bonus", level); }

void ByteBrewAnalyticsManager::LogFinishPointEvent(int level) { LevelEvent("level_finish_point", level); }
// The kind stands at the front of this name and the bonus one, not at the end as in the other
// level events, so a search by suffix misses them.
void ByteBrewAnalyticsManager::LogBossFinishPointEvent(int level) { LevelEvent("boss_level_finish_point", level); }
void ByteBrewAnalyticsManager::LogBonusFinishPointEvent(int level) { LevelEvent("bonus_level_finish_point", level); }

// Next and claim are separate event names, not two values of one parameter, so the two choices are
// counted by name.
void ByteBrewAnalyticsManager::LogClickNextOnCompleteScreen(int level) { LevelEvent("level_completed_next", level); }
void ByteBrewAnalyticsManager::LogClickBossNextOnCompleteScreen(int level) {
    LevelEvent("level_completed_next_boss", level);
}
void ByteBrewAnalyticsManager::LogClickBonusNextOnCompleteScreen(int level) {
    LevelEvent("level_completed_next_bonus", level);
}

void ByteBrewAnalyticsManager::LogClickClaimOnCompleteScreen(int level) { LevelEvent("level_completed_claim", level); }
void ByteBrewAnalyticsManager::LogClickBossClaimOnCompleteScreen(int level) {
    LevelEvent("level_completed_claim_boss", level);
}
void ByteBrewAnalyticsManager::LogClickBonusClaimOnCompleteScreen(int level) {
    LevelEvent("level_completed_claim_bonus", level);
}

void ByteBrewAnalyticsManager::LogBossLevelSkipEvent(int level) { LevelEvent("level_skipped_boss", level); }

// Interstitial and rewarded events carry no network here, so their counts cover all networks
// together; GAManager's events of the same kind do split them.
void ByteBrewAnalyticsManager::LogInterstitialTriedEvent() { Custom("ads_interstitial_tried"); }
void ByteBrewAnalyticsManager::LogInterstitialSuccessEvent() { Custom("ads_interstitial_success"); }
void ByteBrewAnalyticsManager::LogInterstitialFailedEvent() { Custom("ads_interstitial_failed"); }
// Of the interstitial events, this is the one with a parameter: the placement is known once the ad
// is on screen.
void ByteBrewAnalyticsManager::LogInterstitialShownEvent(const std::string& placement) {
    Custom("ads_interstitial_shown", "placement", placement);
}
void ByteBrewAnalyticsManager::LogInterVideoDisplayFailedEvent() { Custom("ads_interstitial_display_failed"); }
void ByteBrewAnalyticsManager::LogRewardedVideoTriedEvent() { Custom("ads_rewarded_tried"); }
void ByteBrewAnalyticsManager::LogRewardedVideoSuccessEvent() { Custom("ads_rewarded_success"); }
void ByteBrewAnalyticsManager::LogRewardedVideoFailedEvent() { Custom("ads_rewarded_failed"); }
void ByteBrewAnalyticsManager::LogRewardedVideoShownEvent(const std::string& placement) {
    Custom("ads_rewarded_shown", "placement", placement);
}
void ByteBrewAnalyticsManager::LogRewardedVideoDisplayFailedEvent() { Custom("ads_rewarded_display_failed"); }

// The key is "placement" but the value is the network's name. The same key holds a real placement
// in "ads_mrec_shown", so a query must look at the event name before it reads the value.
void ByteBrewAnalyticsManager::LogMrecTriedEvent(const std::string& network) {
    Custom("ads_mrec_tried", "placement", network);
}
void ByteBrewAnalyticsManager::LogMrecLoadSuccessEvent(const std::string& network) {
    Custom("ads_mrec_success", "placement", network);
}
void ByteBrewAnalyticsManager::LogMrecLoadFailedEvent(const std::string& network) {
    Custom("ads_mrec_failed", "placement", network);
}
void ByteBrewAnalyticsManager::LogMRecShownEvent(const std::string& placement) {
    Custom("ads_mrec_shown", "placement", placement);
}
// Hiding uses the prefix "ui_" instead of "ads_", so a filter on "ads_" leaves it out.
void ByteBrewAnalyticsManager::LogMRecHideEvent(const std::string& placement) {
    Custom("ui_mrec_hide", "placement", placement);
}

void ByteBrewAnalyticsManager::LogBannerTriedEvent(const std::string& network) {
    Custom("ads_banner_tried", "placement", network);
}
void ByteBrewAnalyticsManager::LogBannerLoadSuccessEvent(const std::string& network) {
    Custom("ads_banner_success", "placement", network);
}
void ByteBrewAnalyticsManager::LogBannerLoadFailedEvent(const std::string& network) {
    Custom("ads_banner_failed", "placement", network);
}
// Unlike the MREC's shown event, this one reports the network, as the banner operations have no
// placement argument.
void ByteBrewAnalyticsManager::LogBannerShownEvent(const std::string& network) {
    Custom("ads_banner_shown", "placement", network);
}
void ByteBrewAnalyticsManager::LogBannerHideEvent(const std::string& network) {
    Custom("ui_banner_hide", "placement", network);
}

// Calls Custom directly because the value stored under "level" is a text here, and LevelEvent
// accepts just an integer.
void ByteBrewAnalyticsManager::LogCardUpgradeEvent(const std::string& type) {
    Custom("level_card_upgrade_type", "level", type);
}
// GAManager reports the same operation as "skin_shop_open", so the two services cannot be compared
// by event name.
void ByteBrewAnalyticsManager::LogSkinShopOpen(int level) { LevelEvent("skin_btn_tapped", level); }
void ByteBrewAnalyticsManager::LogRagdollSpawnedEvent(int level) { LevelEvent("ragdolls_spawned", level); }
void ByteBrewAnalyticsManager::LogSkinUnlock(const std::string& name) { Custom("skin_unlocked", "skin", name); }
// A separate name from "skin_unlocked". Neither method sends the other's event, so a total of
// unlocks has to add the two.
void ByteBrewAnalyticsManager::LogSkinUnlockLevelComplete(const std::string& name) {
    Custom("skin_unlocked_level_complete", "skin", name);
}
