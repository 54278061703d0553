// The facade's catalogue as tables: each operation's records for both services, in order, read back
// from the event store; plus the first-launch flags and the user properties.
#include <gtest/gtest.h>

#include <functional>

#include "AnalyticsTestSupport.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/ByteBrewAnalyticsManager.h"
#include "analytics/FirebaseAnalyticsManager.h"
#include "analytics/GAManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Clock.h"

using AM = AnalyticsManager;
using Keldrin::Tools::GlobalPrefs;

namespace {

// One line of a table: op labels a failure, call logs the event, and expected holds the full list
// of records it must leave, in stored order.
struct Row {
    const char* op;
    std::function<void()> call;
    std::vector<Rec> expected;
};

class Catalogue : public AnalyticsTest {
protected:
    // Runs all rows against one store. Each row is judged only by the records whose seq lies above
    // the mark taken before its call, so rows do not see each other's events. A missing, extra or
    // swapped record fails the row, and later rows still run.
    void Check(const std::vector<Row>& rows) {
        for (const auto& row : rows) {
            // LastSeq flushes the store before reading it, so events of the previous row that were
            // still waiting to be written fall below the mark and are not counted for this row.
            const int64_t before = LastSeq();
            row.call();
            EXPECT_EQ(Recs(before), row.expected) << row.op;
        }
    }
};

// The level number goes into score as a bare JSON number, while the record name and progression02
// stay at the fixed text "level_". For 12 the name is "Levels:level_" and the params end in
// "score":12.
Rec GAStart(int n) {
    return {"game_analytics", "progression", "Levels:level_",
            R"({"status":"Start","progression01":"Levels","progression02":"level_","score":)" + std::to_string(n) +
                "}"};
}
// Unlike the start record, completion carries the number in the name and in progression01, has no
// "Levels" part and no score: 12 gives "level_12" in both places.
Rec GAComplete(int n) {
    const std::string name = "level_" + std::to_string(n);
    return {"game_analytics", "progression", name, R"({"status":"Complete","progression01":")" + name + R"("})"};
}
// The stage appears twice, in the record name after "Levels:" and in the params. The key order
// here matters, because params are compared as text and not as parsed JSON.
Rec BBProgression(const char* type, int n) {
    const std::string stage = "level_" + std::to_string(n);
    return {"event_analytics", "progression", "Levels:" + stage,
            std::string(R"({"type":")") + type + R"(","environment":"Levels","stage":")" + stage + R"("})"};
}
// p is pasted between the quotes without escaping, so pass only text that JSON would store
// unchanged.
Rec BBPlacement(std::string name, const std::string& p) {
    return BB(std::move(name), R"({"placement":")" + p + R"("})");
}
// Expects "max" as the sdk, the value logged while the settings are the empty object that SetUp
// installs. GAAd("Interstitial", "level_complete") is named "Show:Interstitial:level_complete".
Rec GAAd(const char* type, const std::string& placement) {
    return {"game_analytics", "ad", std::string("Show:") + type + ":" + placement,
            std::string(R"({"action":"Show","ad_type":")") + type + R"(","sdk":"max","placement":")" + placement +
                R"("})"};
}

// Most operations leave one design record and one custom record. The plain level start and
// completion leave four and the plain fail three, because they add progression records; the boss
// and bonus variants add none. Event names are matched letter by letter and may differ between the
// services, as level_load and level_loaded do, so a name must not be copied from one column to the
// other.
TEST_F(Catalogue, LevelEventsOfEveryVariant) {
    // The calls below repeat 12 as a literal, so n and those literals have to change together;
    // only the last row has a number of its own.
    const int n = 12; // two digits, no grouping
    Check({
        {"LogLevelLoadEvent",
         [] { AM::LogLevelLoadEvent(12); },
         {GA("level_load:level_12"), BBLevel("level_loaded", n)}},
        {"LogBossLevelLoadEvent",
         [] { AM::LogBossLevelLoadEvent(12); },
         {GA("level_loaded_boss:level_12"), BBLevel("level_loaded_boss", n)}},
        {"LogBonusLevelLoadEvent",
         [] { AM::LogBonusLevelLoadEvent(12); },
         {GA("level_loaded_bonus:level_12"), BBLevel("level_loaded_bonus", n)}},
        {"LogLevelStartEvent",
         [] { AM::LogLevelStartEvent(12); },
         {GAStart(n), GA("level_started:level_12"), BBProgression("Started", n), BBLevel("level_started", n)}},
        {"LogBossLevelStartEvent",
         [] { AM::LogBossLevelStartEvent(12); },
         {GA("level_started_boss:level_12"), BBLevel("level_started_boss", n)}},
        {"LogBonusLevelStartEvent",
         [] { AM::LogBonusLevelStartEvent(12); },
         {GA("level_started_bonus:level_12"), BBLevel("level_started_bonus", n)}},
        {"LogLevelCompletedEvent",
         [] { AM::LogLevelCompletedEvent(12); },
         {GA("level_completed:level_12"), GAComplete(n), BBProgression("Completed", n), BBLevel("level_completed", n)}},
        {"LogBossLevelCompletedEvent",
         [] { AM::LogBossLevelCompletedEvent(12); },
         {GA("level_completed_boss:level_12"), BBLevel("level_completed_boss", n)}},
        {"LogBonusLevelCompletedEvent",
         [] { AM::LogBonusLevelCompletedEvent(12); },
         {GA("level_completed_bonus:level_12"), BBLevel("level_completed_bonus", n)}},
        {"LogLevelFail",
         [] { AM::LogLevelFail(12); },
         {GA("level_fail:level_12"), BBProgression("Failed", n), BBLevel("level_fail", n)}},
        {"LogBossLevelFailEvent",
         [] { AM::LogBossLevelFailEvent(12); },
         {GA("level_failed_boss:level_12"), BBLevel("level_failed_boss", n)}},
        {"LogBonusLevelFailEvent",
         [] { AM::LogBonusLevelFailEvent(12); },
         {GA("level_failed_bonus:level_12"), BBLevel("level_failed_bonus", n)}},
        {"LogLevelRestartEvent",
         [] { AM::LogLevelRestartEvent(12); },
         {GA("level_restarted:level_12"), BBLevel("level_restart", n)}},
        {"LogBossLevelRestartEvent",
         [] { AM::LogBossLevelRestartEvent(12); },
         {GA("level_restarted_boss:level_12"), BBLevel("level_restarted_boss", n)}},
        {"LogBonusLevelRestartEvent",
         [] { AM::LogBonusLevelRestartEvent(12); },
         {GA("level_restarted_bonus:level_12"), BBLevel("level_restarted_bonus", n)}},
        {"LogFinishPointEvent",
         [] { AM::LogFinishPointEvent(12); },
         {GA("level_finish_point:level_12"), BBLevel("level_finish_point", n)}},
        {"LogBossFinishPointEvent",
         [] { AM::LogBossFinishPointEvent(12); },
         {GA("boss_level_finish_point:level_12"), BBLevel("boss_level_finish_point", n)}},
        {"LogBonusFinishPointEvent",
         [] { AM::LogBonusFinishPointEvent(12); },
         {GA("bonus_level_finish_point:level_12"), BBLevel("bonus_level_finish_point", n)}},
        {"LogClickNextOnCompleteScreen",
         [] { AM::LogClickNextOnCompleteScreen(12); },
         {GA("level_completed_next:level_12"), BBLevel("level_completed_next", n)}},
        {"LogClickBossNextOnCompleteScreen",
         [] { AM::LogClickBossNextOnCompleteScreen(12); },
         {GA("level_completed_next_boss:level_12"), BBLevel("level_completed_next_boss", n)}},
        {"LogClickBonusNextOnCompleteScreen",
         [] { AM::LogClickBonusNextOnCompleteScreen(12); },
         {GA("level_completed_next_bonus:level_12"), BBLevel("level_completed_next_bonus", n)}},
        {"LogClickClaimOnCompleteScreen",
         [] { AM::LogClickClaimOnCompleteScreen(12); },
         {GA("level_completed_claim:level_12"), BBLevel("level_completed_claim", n)}},
        {"LogClickBossClaimOnCompleteScreen",
         [] { AM::LogClickBossClaimOnCompleteScreen(12); },
         {GA("level_completed_claim_boss:level_12"), BBLevel("level_completed_claim_boss", n)}},
        {"LogClickBonusClaimOnCompleteScreen",
         [] { AM::LogClickBonusClaimOnCompleteScreen(12); },
         {GA("level_completed_claim_bonus:level_12"), BBLevel("level_completed_claim_bonus", n)}},
        {"LogBossLevelSkipEvent",
         [] { AM::LogBossLevelSkipEvent(12); },
         {GA("level_skiped_boss:level_12"), BBLevel("level_skipped_boss", n)}},
        {"large numbers are plain decimals",
         [] { AM::LogLevelLoadEvent(1234567); },
         {GA("level_load:level_1234567"), BBLevel("level_loaded", 1234567)}},
    });
}

// Writes the two progression records out in full instead of using GAComplete and BBProgression, so
// a mistake in those helpers cannot hide here. The design record comes before the progression
// record on completion, the reverse of the order on level start.
TEST_F(Catalogue, NormalLevelFiveCompletionIsFourRecordsInOrder) {
    AM::LogLevelCompletedEvent(5);
    // Without an argument Recs returns the whole store, so anything recorded since SetUp opened
    // the fresh file would fail this too.
    EXPECT_EQ(Recs(),
              (std::vector<Rec>{
                  GA("level_completed:level_5"),
                  {"game_analytics", "progression", "level_5", R"({"status":"Complete","progression01":"level_5"})"},
                  {"event_analytics", "progression", "Levels:level_5",
                   R"({"type":"Completed","environment":"Levels","stage":"level_5"})"},
                  BB("level_completed", R"({"level":"5"})"),
              }));
}

// The game_analytics name carries the network as the enumerator's own text, except for the mrec
// hide event, which takes no network. The event_analytics side drops the network for interstitial
// and rewarded events, but sends it as "placement" for banner events and for mrec tried, success
// and failed. Where a real placement is passed, that is what "placement" holds. Interstitial and
// rewarded shown events add an ad record between the two, and the two failed_to_display events
// reach game_analytics only.
TEST_F(Catalogue, AdvertisingEvents) {
    using N = AdNetwork;
    Check({
        // The mediation network on request, the network that filled it when shown.
        {"LogInterstitialTriedEvent",
         [] { AM::LogInterstitialTriedEvent(N::MaxAndAdmob); },
         {GA("ads_inter_tried:MaxAndAdmob"), BB("ads_interstitial_tried")}},
        {"LogInterstitialShownEvent",
         [] { AM::LogInterstitialShownEvent("level_complete", N::MaxAdNetwork); },
         {GA("ads_interstitial_shown:level_complete:MaxAdNetwork"), GAAd("Interstitial", "level_complete"),
          BBPlacement("ads_interstitial_shown", "level_complete")}},
        {"LogInterstitialSuccessEvent",
         [] { AM::LogInterstitialSuccessEvent(N::AdmobOnly); },
         {GA("ads_inter_success:AdmobOnly"), BB("ads_interstitial_success")}},
        {"LogInterstitialFailedEvent",
         [] { AM::LogInterstitialFailedEvent(N::AdmobAdNetwork); },
         {GA("ads_inter_failed:AdmobAdNetwork"), BB("ads_interstitial_failed")}},
        {"LogInterVideoDisplayFailedEvent",
         [] { AM::LogInterVideoDisplayFailedEvent(N::MaxAdNetwork); },
         {GA("ads_inter_display_failed:MaxAdNetwork"), BB("ads_interstitial_display_failed")}},
        {"LogRewardedVideoTriedEvent",
         [] { AM::LogRewardedVideoTriedEvent(N::MaxAndAdmob); },
         {GA("ads_rewarded_tried:MaxAndAdmob"), BB("ads_rewarded_tried")}},
        {"LogRewardedVideoSuccessEvent",
         [] { AM::LogRewardedVideoSuccessEvent(N::MaxAdNetwork); },
         {GA("ads_rewarded_success:MaxAdNetwork"), BB("ads_rewarded_success")}},
        {"LogRewardedVideoFailedEvent",
         [] { AM::LogRewardedVideoFailedEvent(N::MaxAdNetwork); },
         {GA("ads_rewarded_failed:MaxAdNetwork"), BB("ads_rewarded_failed")}},
        {"LogRewardedVideoShownEvent",
         [] { AM::LogRewardedVideoShownEvent("revive", N::AdmobAdNetwork); },
         {GA("ads_rewarded_shown:revive:AdmobAdNetwork"), GAAd("RewardedVideo", "revive"),
          BBPlacement("ads_rewarded_shown", "revive")}},
        {"LogRewardedVideoDisplayFailedEvent",
         [] { AM::LogRewardedVideoDisplayFailedEvent(N::MaxAdNetwork); },
         {GA("ads_rewarded_display_failed:MaxAdNetwork"), BB("ads_rewarded_display_failed")}},
        {"LogMrecTriedEvent",
         [] { AM::LogMrecTriedEvent(N::MaxAdNetwork); },
         {GA("ads_mrec_tried:MaxAdNetwork"), BBPlacement("ads_mrec_tried", "MaxAdNetwork")}},
        {"LogMrecLoadSuccessEvent",
         [] { AM::LogMrecLoadSuccessEvent(N::AdmobOnly); },
         {GA("ads_mrec_success:AdmobOnly"), BBPlacement("ads_mrec_success", "AdmobOnly")}},
        {"LogMrecLoadFailedEvent",
         [] { AM::LogMrecLoadFailedEvent(N::AdmobOnly); },
         {GA("ads_mrec_failed:AdmobOnly"), BBPlacement("ads_mrec_failed", "AdmobOnly")}},
        {"LogMRecShownEvent (a space after the second colon)",
         [] { AM::LogMRecShownEvent("level_fail", N::MaxAdNetwork); },
         {GA("ads_mrec_shown:level_fail: MaxAdNetwork"), BBPlacement("ads_mrec_shown", "level_fail")}},
        {"LogMRecHideEvent",
         [] { AM::LogMRecHideEvent("level_fail"); },
         {GA("ui_mrec_hide:level_fail"), BBPlacement("ui_mrec_hide", "level_fail")}},
        {"LogMrecFailedToDisplayEvent",
         [] { AM::LogMrecFailedToDisplayEvent(N::MaxAdNetwork); },
         {GA("ads_mrec_failed_to_display:MaxAdNetwork")}},
        {"LogBannerTriedEvent",
         [] { AM::LogBannerTriedEvent(N::MaxAdNetwork); },
         {GA("ads_banner_tried:MaxAdNetwork"), BBPlacement("ads_banner_tried", "MaxAdNetwork")}},
        {"LogBannerLoadSuccessEvent",
         [] { AM::LogBannerLoadSuccessEvent(N::MaxAdNetwork); },
         {GA("ads_banner_success:MaxAdNetwork"), BBPlacement("ads_banner_success", "MaxAdNetwork")}},
        {"LogBannerLoadFailedEvent",
         [] { AM::LogBannerLoadFailedEvent(N::AdmobAdNetwork); },
         {GA("ads_banner_failed:AdmobAdNetwork"), BBPlacement("ads_banner_failed", "AdmobAdNetwork")}},
        {"LogBannerShownEvent",
         [] { AM::LogBannerShownEvent(N::MaxAndAdmob); },
         {GA("ads_banner_shown:MaxAndAdmob"), BBPlacement("ads_banner_shown", "MaxAndAdmob")}},
        {"LogBannerHideEvent",
         [] { AM::LogBannerHideEvent(N::MaxAdNetwork); },
         {GA("ui_banner_hide:MaxAdNetwork"), BBPlacement("ui_banner_hide", "MaxAdNetwork")}},
        {"LogBannerFailedToDisplayEvent",
         [] { AM::LogBannerFailedToDisplayEvent(N::MaxAdNetwork); },
         {GA("ads_banner_failed_to_display:MaxAdNetwork")}},
    });
}

TEST_F(Catalogue, AdSdkNameComesFromSettings) {
    // Replaces the empty settings from SetUp, so "simmed" must take the place of "max" in the ad
    // record. TearDown empties the settings again, which keeps the name out of other tests.
    engine::Settings::SetJson({{"ads", {{"sdk_name", "simmed"}}}});
    AM::LogRewardedVideoShownEvent("coins", AdNetwork::MaxAdNetwork);
    auto recs = Recs();
    // Stops the test here if the count is off, since the next line indexes the list. The ad record
    // is the second of three, after the design record and before the custom one.
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[1].params, R"({"action":"Show","ad_type":"RewardedVideo","sdk":"simmed","placement":"coins"})");
}

// For these events game_analytics gets the value inside the name, behind a prefix such as "level_"
// or "skin_", while event_analytics gets it bare in the params: "Chopper" becomes
// "skin_unlocked:skin_Chopper" on one side and {"skin":"Chopper"} on the other. The last three
// rows call a single manager directly, so only that manager's records may appear.
TEST_F(Catalogue, OtherEvents) {
    Check({
        {"LogCardUpgradeEvent",
         [] { AM::LogCardUpgradeEvent("speed"); },
         {GA("level_card_upgrade_type:level_speed"), BB("level_card_upgrade_type", R"({"level":"speed"})")}},
        {"LogSkinShopOpen",
         [] { AM::LogSkinShopOpen(3); },
         {GA("skin_shop_open:level_3"), BBLevel("skin_btn_tapped", 3)}},
        {"LogRagdollSpawnedEvent",
         [] { AM::LogRagdollSpawnedEvent(4); },
         {GA("ragdolls_spawned:level_4"), BBLevel("ragdolls_spawned", 4)}},
        {"LogSkinUnlock",
         [] { AM::LogSkinUnlock("Chopper"); },
         {GA("skin_unlocked:skin_Chopper"), BB("skin_unlocked", R"({"skin":"Chopper"})")}},
        {"LogSkinUnlockLevelComplete",
         [] { AM::LogSkinUnlockLevelComplete("Chopper"); },
         {GA("skin_unlocked_level_complete:skin_Chopper"),
          BB("skin_unlocked_level_complete", R"({"skin":"Chopper"})")}},
        {"GAManager::LogWeaponSpawnedUnlock",
         [] { GAManager::LogWeaponSpawnedUnlock(2, "Bat"); },
         {GA("weapons_spawned:level_2:weapon_Bat")}},
        {"ByteBrew value events",
         [] {
             // The argument itself becomes the event name, with empty params. Three calls share
             // this row, so it also checks that they are stored in the order they were made.
             ByteBrewAnalyticsManager::LogFirstLaunchEvent("a");
             ByteBrewAnalyticsManager::LogSessionStartEvent("b");
             ByteBrewAnalyticsManager::LogSessionEnd("c");
         },
         {BB("a"), BB("b"), BB("c")}},
        // Caught failure texts are kept, apart from the two services.
        {"FirebaseAnalyticsManager::LogStringEvent",
         [] { FirebaseAnalyticsManager::LogStringEvent("crashlog: call_interstitial_boom"); },
         {{"diagnostics", "text", "string_event", R"({"value":"crashlog: call_interstitial_boom"})"}}},
    });
}

// Session events leave one plain record per service. The user properties go to event_analytics
// only, as five records: a custom event that holds every value as a string, then one
// user_attribute per property, where year, day and level are JSON numbers and config stays a
// string.
TEST_F(Catalogue, LifecycleAndUserProperties) {
    // Fixed install values keep the expected texts independent of the day the test runs;
    // UserPropertiesOfAFreshInstallReportToday covers the case where none are set.
    GlobalPrefs::SetInstallYear(2024);
    GlobalPrefs::SetInstallDay(45);
    // This is static state that outlives the test. The SetUp of the next test calls
    // RemoteConfig::ResetToInitialValues, and the fresh install test relies on finding
    // "local_default" there again.
    RemoteConfig::ab_test_group = "group_b";
    Check({
        {"LogSessionStartEvent", [] { AM::LogSessionStartEvent(); }, {GA("session_start"), BB("session_start")}},
        {"LogSessionEndEvent", [] { AM::LogSessionEndEvent(); }, {GA("session_end"), BB("session_end")}},
        {"SetUserPropertiesEvent",
         [] { AM::SetUserPropertiesEvent(4); },
         {BB("user_props", R"({"install_year":"2024","install_day":"45","config":"group_b","level":"4"})"),
          {"event_analytics", "user_attribute", "install_year", R"({"value":2024})"},
          {"event_analytics", "user_attribute", "install_day", R"({"value":45})"},
          {"event_analytics", "user_attribute", "config", R"({"value":"group_b"})"},
          {"event_analytics", "user_attribute", "level", R"({"value":4})"}}},
    });
}

// Nothing sets an install date in the new prefs file, so the report itself has to supply today's
// year and day and also save them.
TEST_F(Catalogue, UserPropertiesOfAFreshInstallReportToday) {
    AM::SetUserPropertiesEvent(1);
    const engine::LocalTime now = engine::Clock::Now();
    auto recs = Recs();
    ASSERT_FALSE(recs.empty());
    // Only the custom event is compared; the user_attribute records that follow it are checked in
    // LifecycleAndUserProperties.
    EXPECT_EQ(recs[0],
              BB("user_props", R"({"install_year":")" + std::to_string(now.year) + R"(","install_day":")" +
                                   std::to_string(now.dayOfYear) + R"(","config":"local_default","level":"1"})"));
    // The install date is kept from the first report on.
    EXPECT_EQ(GlobalPrefs::InstallYear(), now.year);
    // The getter could return this year as a mere default, so the year check alone would not prove
    // a write. The key being present does.
    EXPECT_TRUE(engine::Prefs::HasKey(GlobalPrefs::kInstallYearKey));
}

// Follows the first-launch flags through two launches and then through the loss of one flag. In
// the first launch both services record the event, each under a name of its own: first_session and
// launch_first_time.
TEST_F(Catalogue, FirstLaunchOncePerInstallAndServiceAcrossLaunches) {
    AM::LogFirstLaunchEvent();
    AM::LogSessionStartEvent();
    EXPECT_EQ(Recs(), (std::vector<Rec>{GA("first_session"), BB("launch_first_time"), GA("session_start"),
                                        BB("session_start")}));
    // Each service stores its flag under a separate key, as the string "true" and not as a number,
    // so a change of format would show up here.
    EXPECT_EQ(engine::Prefs::GetString(GAManager::GaFirstSessionKey), "true");
    EXPECT_EQ(engine::Prefs::GetString(ByteBrewAnalyticsManager::FirstSessionKey), "true");

    // The second launch: the same files opened again.
    const int64_t before = LastSeq();
    // Closing both files and opening them again from the same dataDir stands in for a restart:
    // what follows depends on the flags and rows that reached the disk. Recs(before) needs seq to
    // go on rising in the reopened store.
    engine::EventStore::Instance().Close();
    engine::Prefs::Close();
    ASSERT_TRUE(engine::Prefs::Open((dataDir / "prefs.sqlite").string()));
    ASSERT_TRUE(engine::EventStore::Instance().Open(StorePath()));
    // Must leave no record this time, since both flags are already set. The session start after it
    // shows that the reopened store does take events, so the gap cannot come from a store that
    // records nothing.
    AM::LogFirstLaunchEvent();
    AM::LogSessionStartEvent();
    EXPECT_EQ(Recs(before), (std::vector<Rec>{GA("session_start"), BB("session_start")}));

    // Each service keeps its own flag.
    engine::Prefs::DeleteKey(ByteBrewAnalyticsManager::FirstSessionKey);
    // A new mark leaves the rows of both earlier launches out of the comparison.
    const int64_t third = LastSeq();
    AM::LogFirstLaunchEvent();
    // Only the service whose key was deleted reports again; the other still finds its flag and
    // stays quiet. One flag shared by both would give either two records here or none.
    EXPECT_EQ(Recs(third), std::vector<Rec>{BB("launch_first_time")});
}

} // namespace
