// SkinsController: the first start, previews and equips, coins, rewarded ads over the simulated
// mediation service, offers, the boss bike, and the price labels.
#include "SkinsTestKit.h"

namespace skinstest {
namespace {

// Fixture for the pages in a world without ads; what needs a rewarded ad uses RewardedUnlock
// further down.
class Shop : public SkinsWorld {};

TEST_F(Shop, FirstStartEquipsTheFirstBicycleAndOnlyPreviewsTheFirstGlove) {
    MakePlainWorld();
    events.Listen();
    // With the key absent beforehand, the 0 read below must come from the page. Key gives -1 for a
    // missing key, so the two cannot be confused.
    ASSERT_FALSE(engine::Prefs::HasKey("Cycle"));
    Page bikes = MakePage(Kind::Cycle);
    EXPECT_EQ(Key("Cycle_0"), 1);
    EXPECT_EQ(Key("Cycle"), 0) << "the page equips item 0";
    EXPECT_EQ(bikes.controller->currentSkin, 0);
    EXPECT_FALSE(bikes.ButtonsShown());
    EXPECT_FALSE(bikes.controller->UnlockButtonsShown());
    ASSERT_FALSE(events.changes.empty());
    EXPECT_EQ(events.changes.back(), std::make_pair(0, Kind::Cycle));

    // Drops what the bicycle page announced, so the checks below see only the events of the glove
    // page opening.
    events.Clear();
    Page gloves = MakePage(Kind::Glove);
    EXPECT_EQ(gloves.controller->currentSkin, 0);
    EXPECT_TRUE(gloves.ButtonsShown());
    EXPECT_FALSE(engine::Prefs::HasKey("Glove")) << "a locked glove is not equipped";
    EXPECT_FALSE(engine::Prefs::HasKey("Glove_0"));
    EXPECT_TRUE(events.changes.empty());
    // Opening the page announces the preview of item 0 twice; comparing the whole vector pins that
    // count.
    EXPECT_EQ(events.previews, (std::vector<int>{0, 0}));
    EXPECT_EQ(gloves.price->text(), SkinsController::SkinPrice(Price(Kind::Glove, 0)));
}

TEST_F(Shop, ClickingALockedItemChangesThePreviewButNotTheSelection) {
    MakePlainWorld();
    Page bikes = MakePage(Kind::Cycle);
    // Listening starts after the page has opened, so its own opening events stay out of the exact
    // comparisons below.
    events.Listen();
    bikes.controller->CardClicked(3);
    EXPECT_EQ(bikes.controller->currentSkin, 3);
    EXPECT_EQ(Key("Cycle"), 0);
    EXPECT_EQ(Key("Cycle_3"), -1);
    EXPECT_TRUE(bikes.ButtonsShown());
    EXPECT_EQ(events.previews, std::vector<int>{3});
    EXPECT_EQ(events.models, std::vector<std::string>{"skins/Cycle_3"});
    const auto& stats = Catalogue().Item(Kind::Cycle, 3)->effectedValueType;
    // The sizes must match before the loop, which indexes both lists together: one slider event
    // per catalogue stat, in catalogue order.
    ASSERT_EQ(events.stats.size(), stats.size());
    for (size_t i = 0; i < stats.size(); ++i)
        EXPECT_EQ(events.stats[i], std::make_pair(stats[i].value, stats[i].type));
    EXPECT_TRUE(events.changes.empty());
    // The buttons pop in from 0.8 when the preview moves to another item.
    EXPECT_FLOAT_EQ(bikes.cashButton->gameObject().transform().localScale().x, SkinsController::kButtonPopScale);
    // Long enough for the pop to finish at full size.
    Run(0.4);
    EXPECT_FLOAT_EQ(bikes.cashButton->gameObject().transform().localScale().x, 1.0f);
    // The scale is read with no frame run in between, so a restarted pop would still show as 0.8.
    bikes.controller->CardClicked(3);
    EXPECT_FLOAT_EQ(bikes.cashButton->gameObject().transform().localScale().x, 1.0f) << "the same card: no pop";
}

TEST_F(Shop, CoinButtonBuysWithExactlyThePriceAndIsDimmedAndInertBelowIt) {
    MakePlainWorld();
    // The price comes from the catalogue, so the two cases stay one coin either side of the limit
    // when prices change.
    const int price = Price(Kind::Glove, 2);
    struct Case {
        int cash;
        float alpha;
        bool buys;
    } cases[] = {{price - 1, SkinsController::kDimmedCashAlpha, false}, {price, 1.0f, true}};
    for (const Case& c : cases) {
        // Clears the cash and any unlock left by the previous case.
        engine::Prefs::DeleteAll();
        GlobalPrefs::SetTotalCash(c.cash);
        Page gloves = MakePage(Kind::Glove);
        events.Listen();
        gloves.controller->CardClicked(2);
        EXPECT_FLOAT_EQ(gloves.cashGroup->alpha, c.alpha) << c.cash;
        EXPECT_FLOAT_EQ(gloves.controller->CashButtonAlpha(), c.alpha);
        EXPECT_TRUE(gloves.cashButton->IsInteractable()) << "the button stays clickable";
        // The dimmed button still takes the press, so the refusal has to come from the purchase
        // behind it, which leaves both coins and keys alone.
        gloves.cashButton->Press();
        EXPECT_EQ(Key("Glove_2") == 1, c.buys) << c.cash;
        EXPECT_EQ(GlobalPrefs::TotalCash(), c.buys ? 0 : c.cash);
        if (c.buys) {
            EXPECT_EQ(Key("Glove"), 2);
            EXPECT_EQ(GlobalPrefs::CurrentPlayerSkinIndex(), 2);
            EXPECT_FALSE(gloves.ButtonsShown());
            EXPECT_EQ(events.changes.back(), std::make_pair(2, Kind::Glove));
        } else {
            EXPECT_FALSE(engine::Prefs::HasKey("Glove"));
            EXPECT_TRUE(gloves.ButtonsShown());
        }
        // Listen runs again in the next round; without Stop each event would be recorded twice.
        events.Stop();
        events.Clear();
        // Removes the old page at once, so that it cannot react to the next round's events.
        engine::DestroyImmediate(gloves.controller->gameObject());
    }
}

TEST_F(Shop, TheCoinCounterIsSwitchedOffAndOn01SecondsOfRealTimeAfterAGrant) {
    MakePlainWorld();
    // With scaled time frozen, only a timer on real time can get the counter switched back on.
    engine::Time::SetTimeScale(0);
    Page gloves = MakePage(Kind::Glove);
    int enables = 0;
    struct Counter : engine::Behaviour {
        int* n = nullptr;
        const char* TypeName() const override { return "Counter"; }
        void OnEnable() override {
            // OnEnable already runs inside AddComponent, while n is still null, so that first
            // enable is not counted.
            if (n) ++*n;
        }
    };
    gloves.coinsBar->AddComponent<Counter>().n = &enables;
    gloves.controller->SkinUnlockedOnOfferWithoutAd(Kind::Glove, 1);
    // 0.05 s is before the 0.1 s mark and the next run ends at 0.15 s, just after it, so the two
    // checks bracket the switch.
    Run(0.05);
    EXPECT_EQ(enables, 0);
    Run(0.1);
    EXPECT_EQ(enables, 1);
    // The scale is set through a static call and not on the world, so the test puts it back
    // itself.
    engine::Time::SetTimeScale(1);
}

TEST_F(Shop, TheLastItemOfEveryKindRaisesTheBossBikeEventExceptOnTheBossBikePath) {
    MakePlainWorld();
    for (Kind k : {Kind::Cycle, Kind::Glove, Kind::Helmet, Kind::SpeedMeter}) {
        engine::Prefs::DeleteAll();
        Page page = MakePage(k);
        events.Listen();
        // By coins.
        GlobalPrefs::SetTotalCash(Price(k, Last(k)));
        page.controller->CardClicked(Last(k));
        // Buys whatever item is previewed, which is why the card is clicked first; the cash equals
        // the price exactly.
        page.controller->UnlockSkinOnCash();
        EXPECT_EQ(events.bossBike, 1) << ItemTypeName(k);
        // By an offer for that kind; one item short of the last raises nothing.
        page.controller->SkinUnlockedOnOfferWithoutAd(k, Last(k) - 1);
        EXPECT_EQ(events.bossBike, 1);
        // The last item is already owned from the coin purchase, yet granting it again raises the
        // event again, from 1 to 2.
        page.controller->SkinUnlockedOnOfferWithoutAd(k, Last(k));
        EXPECT_EQ(events.bossBike, 2);
        // The boss-bike path grants the last item without the event.
        engine::Prefs::DeleteKey(UnlockKey(k, Last(k)));
        // The unlock key was just deleted, so finding it at 1 afterwards proves that this call
        // wrote it. Each page grants the last item of its own kind.
        page.controller->UnlockBossBike();
        EXPECT_EQ(Key(UnlockKey(k, Last(k))), 1);
        EXPECT_EQ(Key(SelectionKey(k)), Last(k));
        EXPECT_EQ(events.changes.back(), std::make_pair(Last(k), k));
        EXPECT_EQ(events.bossBike, 2) << ItemTypeName(k);
        events.Stop();
        events.Clear();
        engine::DestroyImmediate(page.controller->gameObject());
    }
}

TEST_F(Shop, AnOfferForAnotherKindWritesThatKindsKeys) {
    MakePlainWorld();
    Page bikes = MakePage(Kind::Cycle);
    events.Listen();
    bikes.controller->SkinUnlockedOnOfferWithoutAd(Kind::Helmet, 2);
    EXPECT_EQ(Key("Helmet_2"), 1);
    EXPECT_EQ(Key("Helmet"), 2);
    // Still the 0 stored when the bicycle page first opened; the offer leaves the page's own kind
    // alone.
    EXPECT_EQ(Key("Cycle"), 0);
    EXPECT_EQ(Key("Cycle_2"), -1);
    // This index is not kept per kind: the helmet grant sets it to 2 while the selected bicycle
    // remains 0.
    EXPECT_EQ(GlobalPrefs::CurrentPlayerSkinIndex(), 2);
    ASSERT_EQ(events.changes.size(), 1u);
    EXPECT_EQ(events.changes[0], std::make_pair(2, Kind::Helmet));
    // The placement names the kind of (page kind + index), or the number when no kind has it.
    EXPECT_EQ(bikes.controller->OfferPlacement(2), "character_unlock_offer_Helmet");
    // Cycle has the value 0, so index 2 gives 0 + 2 = 2, which is Helmet, while 0 + 5 = 5 lies
    // past the last kind, 3.
    EXPECT_EQ(bikes.controller->OfferPlacement(5), "character_unlock_offer_5");
}

// The unit is chosen before rounding to one decimal: 999999 is below a million, so it becomes
// 999.999 thousand and prints as 1,000.0K, not 1.0M. 1050 gives 1.05 and rounds up to 1.1K. The
// last case is the largest 32-bit int.
TEST(SkinPrice, MetricLabels) {
    struct Case {
        int price;
        const char* label;
    } cases[] = {{0, "0"},
                 {250, "250"},
                 {999, "999"},
                 {1000, "1.0K"},
                 {1050, "1.1K"},
                 {12500, "12.5K"},
                 {999999, "1,000.0K"},
                 {1000000, "1.0M"},
                 {1500000, "1.5M"},
                 {999999999, "1,000.0M"},
                 {1000000000, "1.0B"},
                 {2147483647, "2.1B"}};
    for (const Case& c : cases)
        EXPECT_EQ(SkinsController::SkinPrice(c.price), c.label) << c.price;
}

// ---- rewarded ads over the simulated mediation service -------------------------------------------

class RewardedUnlock : public SkinsWorld {
protected:
    // The ads manager is up with a rewarded ad loaded, then the glove page is shown.
    Page Start(const nlohmann::json& script) {
        // The settings go in before the world is made, so the ads manager starts with this script.
        engine::Settings::SetJson(adstest::AdSettings(script));
        MakeWorld();
        Page gloves = MakePage(Kind::Glove);
        events.Listen();
        return gloves;
    }
    // Start does not wait for an ad, which lets the case with nothing to load share it. A failed
    // ASSERT here leaves only this helper, not the calling test.
    void WaitForLoad() {
        ASSERT_TRUE(RunUntil([&] { return manager->IsRewardedAdLoaded(); }, 10));
    }
};

TEST_F(RewardedUnlock, AWatchedAdGrantsThePreviewedItemHalfASecondAfterTheReward) {
    Page gloves = Start({});
    WaitForLoad();
    gloves.controller->CardClicked(4);
    // Negative means no reward yet; the wait below looks for the first value of zero or more.
    double rewardAt = -1;
    engine::AdMediation::Instance().Rewarded.OnAdReceivedReward.Add(
        [&](const std::string&, const engine::AdReward&, const engine::AdInfo&) { rewardAt = Now(); });
    std::string placement;
    engine::AdMediation::Instance().Rewarded.OnAdDisplayed.Add(
        [&](const std::string&, const engine::AdInfo& info) { placement = info.placement; });
    gloves.adButton->Press();
    ASSERT_TRUE(RunUntil([&] { return rewardAt >= 0; }, 30));
    EXPECT_EQ(placement, "character_unlock_Glove_4");
    // The wait ends on the frame that finds the key, so the measured delay can be off by a few
    // frames; the tolerance is two and a half frames at 60 per second, about 0.04 s.
    ASSERT_TRUE(RunUntil([&] { return Key("Glove_4") == 1; }, 5));
    // The network hands the reward over 0.25 s later, the page grants 0.5 s after that.
    EXPECT_NEAR(Now() - rewardAt, 0.75, 2.5 / 60);
    EXPECT_EQ(Key("Glove"), 4);
    EXPECT_EQ(events.changes.back(), std::make_pair(4, Kind::Glove));
    // The grant was checked before this call, so it does not depend on the player closing the ad.
    CloseAdAsPlayer();
}

struct AdOutcome {
    const char* what;
    nlohmann::json script;
    // loads chooses between waiting for an ad and just letting 5 s pass; closeEarly closes the ad
    // before its reward is due.
    bool loads, closeEarly;
};

class FailedRewardedUnlock : public RewardedUnlock, public ::testing::WithParamInterface<AdOutcome> {};

TEST_P(FailedRewardedUnlock, GrantsNothing) {
    const AdOutcome& c = GetParam();
    Page gloves = Start(c.script);
    if (c.loads)
        WaitForLoad();
    else
        Run(5);
    gloves.controller->CardClicked(1);
    gloves.adButton->Press();
    if (c.closeEarly) CloseAdAsPlayer();
    // Longer than the 15 s ad plus the 0.75 s up to a grant, so a late unlock would still be
    // caught.
    Run(20);
    EXPECT_FALSE(engine::Prefs::HasKey("Glove_1"));
    EXPECT_FALSE(engine::Prefs::HasKey("Glove"));
    EXPECT_TRUE(events.changes.empty());
    EXPECT_TRUE(gloves.ButtonsShown());
}

// A fill rate of 0 never loads an ad, so that case must not wait for one. The names become part of
// the test names, where googletest allows no spaces.
INSTANTIATE_TEST_SUITE_P(
    Ads, FailedRewardedUnlock,
    ::testing::Values(AdOutcome{"NothingLoaded", {{"fill_rate", 0.0}}, false, false},
                      AdOutcome{"FailsToShow", {{"rewarded", {{"fail_displays", 5}}}}, true, false},
                      AdOutcome{
                          "ClosedEarly", {{"rewarded", {{"seconds", 15}, {"close_after_seconds", 3}}}}, true, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RewardedUnlock, AnOfferWithAnAdGrantsTheOfferedKindAndIndex) {
    Page gloves = Start({});
    WaitForLoad();
    // The glove page grants a speed meter here, so the kind and index must come from the offer and
    // not from the page or its preview.
    gloves.controller->SkinUnlockedOnOfferWithAd(Kind::SpeedMeter, Last(Kind::SpeedMeter));
    ASSERT_TRUE(RunUntil([&] { return Key(UnlockKey(Kind::SpeedMeter, Last(Kind::SpeedMeter))) == 1; }, 30));
    EXPECT_EQ(Key("SpeedMeter"), Last(Kind::SpeedMeter));
    // The last item raises the boss bike event on the ad path too.
    EXPECT_EQ(events.bossBike, 1);
    EXPECT_FALSE(engine::Prefs::HasKey("Glove_0"));
    CloseAdAsPlayer();
}

} // namespace
} // namespace skinstest
