// Revenue of every impression, as the mediation service reports it, reaches the platform analytics
// service and the attribution service once each; the lifetime store reads back what it keeps.
#include "AnalyticsTestSupport.h"

#include <charconv>

#include "analytics/AnalyticsManager.h"
#include "analytics/UserInfo.h"
#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/services/AdMediation.h"
#include "platform/ui/AdOverlay.h"
#include "platform/ui/UiAutomation.h"

using namespace engine;

namespace {

const char* kKey = "PtYgjmUhBel31iEl2hpChYgCfrL1spNxnyVmihA-2O76UMFxFkM-R5Kjp1vRt_1fjORS-6ilI8ihN5KXSc7Tvo";

class Revenue : public AnalyticsTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Runs once with a revenue event token and once with an empty one. The mediation object is
    // shared by the whole process and is therefore reset first. A fill rate of 1 and equal latency
    // bounds make every load succeed after the same 0.2 seconds, so the waits in the test can be
    // fixed.
    void SetUp() override {
        AnalyticsTest::SetUp();
        Application::SetReachabilityMode(ReachabilityMode::Online);
        AdMediation::Instance().Reset();
        Settings::SetJson({{"ads",
                            {{"revenue_event_token", GetParam()},
                             {"ad_platform", "max"},
                             {"attribution_source", "max_sdk"},
                             {"simulation",
                              {{"init_seconds", 0.2},
                               {"fill_rate", 1.0},
                               {"latency_seconds", {0.2, 0.2}},
                               {"interstitial", {{"close_after_seconds", 1}}}}}}}});
        world = std::make_unique<World>();
        world->scenes().CreateScene("Game");
        GameObject::Create("Analytics").AddComponent<AnalyticsManager>();
        // Another scene's facade component as well: the revenue is still reported once.
        GameObject::Create("Analytics again").AddComponent<AnalyticsManager>();
    }
    // The world goes first, taking its components with it, before the mediation object they work
    // with is reset.
    void TearDown() override {
        world.reset();
        AdMediation::Instance().Reset();
        AnalyticsTest::TearDown();
    }
    void Run(double s) {
        // Rounded rather than cut off, so that a product just below a whole number does not lose a
        // frame: 0.5 seconds are 30 frames, 1.5 are 90.
        for (int i = 0, n = static_cast<int>(std::lround(s * 60)); i < n; ++i)
            world->Frame(1.0 / 60.0);
    }
    std::unique_ptr<World> world;
};

TEST_P(Revenue, EachImpressionIsOneAdImpressionOneRevenueRecordAndOneRevenueEvent) {
    auto& sdk = AdMediation::Instance();
    std::vector<AdInfo> paid;
    // Both formats feed one list in the order they are paid, and the expected records are built
    // from that list. The test thus needs no fixed revenue or network name.
    for (auto* notice : {&sdk.Interstitial.OnAdRevenuePaid, &sdk.Banner.OnAdRevenuePaid})
        notice->Add([&](const std::string&, const AdInfo& info) { paid.push_back(info); });
    sdk.SetPresenter(&AdOverlay::Instance());
    sdk.SetSdkKey(kKey);
    sdk.InitializeSdk();
    // Longer than the 0.2 seconds that initialising takes, so the ads are requested from a service
    // that is ready. The next wait covers their 0.2 seconds of loading in the same way.
    Run(0.5);
    sdk.CreateBanner("c84e1f7a2b6d9035", AdViewPosition::BottomCenter);
    sdk.LoadInterstitial("a3f09c61e7d24b58");
    Run(0.5);
    sdk.ShowBanner("c84e1f7a2b6d9035");
    sdk.ShowInterstitial("a3f09c61e7d24b58", "level_complete");
    // Must exceed close_after_seconds, which is 1, or there would be no close button to press yet.
    Run(1.5);
    ASSERT_NE(AdOverlay::Instance().closeButton(), nullptr);
    UiAutomation::Press(*AdOverlay::Instance().closeButton());
    Run(0.5);
    ASSERT_EQ(paid.size(), 2u);

    std::vector<Rec> expected;
    for (const AdInfo& info : paid) {
        char value[64];
        // to_chars writes the shortest text that reads back as the same number and adds no
        // terminating zero, hence the string from two pointers. The params are compared as text,
        // so the records must hold the revenue in this very form.
        const std::string text(value, std::to_chars(value, value + sizeof value, info.revenue).ptr);
        expected.push_back({"platform_analytics", "event", "ad_impression",
                            R"({"ad_platform":"max","ad_source":")" + info.networkName + R"(","ad_unit_name":")" +
                                info.adUnitIdentifier + R"(","ad_format":")" + info.adFormat + R"(","value":)" + text +
                                R"(,"currency":"USD"})"});
        expected.push_back({"attribution", "ad_revenue", "max_sdk",
                            R"({"source":"max_sdk","revenue":)" + text + R"(,"currency":"USD","ad_revenue_network":")" +
                                info.networkName + R"(","ad_revenue_unit":")" + info.adUnitIdentifier + R"("})"});
        // The token names the event, so without one there is no such record: two impressions give
        // 6 records with a token and 4 without.
        if (!GetParam().empty())
            expected.push_back(
                {"attribution", "event", GetParam(), R"({"callback_params":{"ad_revenue_event":")" + text + R"("}})"});
    }
    std::vector<Rec> got;
    // The analytics components record for other services too; only the two that receive revenue
    // are compared, in their stored order.
    for (const Rec& r : Recs())
        if (r.service == "platform_analytics" || r.service == "attribution") got.push_back(r);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(paid[0].adFormat, "BANNER");
    EXPECT_EQ(paid[1].adFormat, "INTER");
}

// A test name cannot be empty, so the empty token needs a word of its own.
INSTANTIATE_TEST_SUITE_P(Token, Revenue, ::testing::Values(std::string("rv4ad1"), std::string()),
                         [](const auto& info) { return info.param.empty() ? "None" : "Set"; });

class Lifetime : public AnalyticsTest {
protected:
    void TearDown() override {
        // The pinned time is shared by the process and would otherwise carry over into later
        // tests.
        Clock::OverrideUnixSeconds(-1);
        AnalyticsTest::TearDown();
    }
};

TEST_F(Lifetime, DaysSinceFirstLaunchCountWholeDaysAndAnUnreadableDateCountsNone) {
    Clock::OverrideUnixSeconds(1'700'000'000);
    UserInfo::SetGameLaunched(true);
    // 3.9 days must count as 3: a started day does not count until it is over.
    Clock::OverrideUnixSeconds(1'700'000'000 + 3.9 * 86400);
    EXPECT_EQ(UserInfo::DaysSinceFirstLaunch(), 3);
    UserInfo::SetGameLaunched(true); // a later launch keeps the first date
    Clock::OverrideUnixSeconds(1'700'000'000 + 7 * 86400);
    EXPECT_EQ(UserInfo::DaysSinceFirstLaunch(), 7);
    // The whole text has to be a number: "12x" counts as unreadable although it begins with
    // digits.
    for (const char* stored : {"not a number", "", "12x"}) {
        Prefs::SetString(UserInfo::FirstLaunchDatePrefKey, stored);
        EXPECT_EQ(UserInfo::DaysSinceFirstLaunch(), 0) << '"' << stored << '"';
    }
}

TEST_F(Lifetime, PackedDatesReadBackWithTheirKind) {
    Clock::OverrideUnixSeconds(1'700'000'000);
    const PackedDateTime now = PackedDateTime::Now();
    // The same ticks are tried with different kinds, so a kind lost in packing would show. The
    // last value lies six hours after tick zero: in a time zone more than six hours ahead, the
    // same moment in UTC would fall before tick zero.
    for (PackedDateTime d : {now, PackedDateTime{now.ticks, PackedDateTime::Kind::Utc},
                             PackedDateTime{now.ticks, PackedDateTime::Kind::Unspecified},
                             PackedDateTime{PackedDateTime::kTicksPerDay / 4, PackedDateTime::Kind::Local}}) {
        PackedDateTime back;
        // Stops here on failure, since the comparisons below mean something only if the value was
        // read.
        ASSERT_TRUE(PackedDateTime::FromBinary(d.ToBinary(), back));
        EXPECT_EQ(back.ticks, d.ticks);
        EXPECT_EQ(back.kind, d.kind);
    }
}

TEST_F(Lifetime, FlagsAndCountsAreStoredAsIntegers) {
    EXPECT_FALSE(UserInfo::Day3EventLogged());
    UserInfo::SetDay3EventLogged(true);
    UserInfo::SetWatchedInterstitialCount(4);
    // Looks past the accessor at the stored value: true has to be kept as the integer 1.
    EXPECT_EQ(Prefs::GetInt(UserInfo::Day3EventLoggedPrefsKey), 1);
    EXPECT_TRUE(UserInfo::Day3EventLogged());
    EXPECT_EQ(UserInfo::WatchedInterstitialCount(), 4);
    Prefs::SetInt(UserInfo::Day7EventLoggedPrefsKey, 2);
    EXPECT_FALSE(UserInfo::Day7EventLogged()) << "only 1 reads true";
}

} // namespace
