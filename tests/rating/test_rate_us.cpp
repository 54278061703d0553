// When the rate-us panel opens, what its stars do, and the store's review behind the good ratings.
#include "RatingScene.h"

#include <limits>

using namespace engine;
using Keldrin::Tools::GlobalPrefs;

namespace {

TEST_F(RatingScene, OpensOnceWhenTheConfiguredLevelHasLoaded) {
    RemoteConfig::rateus_start_level = 3;
    LevelLoaded(0);
    LevelLoaded(1);
    EXPECT_FALSE(PanelOpen());
    EXPECT_FALSE(GlobalPrefs::HasShownRateus());
    LevelLoaded(2);
    EXPECT_TRUE(PanelOpen());
    EXPECT_TRUE(GlobalPrefs::HasShownRateus());
    // The log counts levels from one: indices 0, 1 and 2 appear as 1, 2 and 3.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"===> RATE THE GAME! 1", "===> RATE THE GAME! 2", "===> RATE THE GAME! 3"}));

    UiAutomation::Press(std::string(kPanel) + "/Close");
    EXPECT_FALSE(PanelOpen());
    // Once shown, later loads (the same level again, or the next) do nothing at all.
    lines.clear();
    LevelLoaded(2);
    LevelLoaded(3);
    EXPECT_FALSE(PanelOpen());
    EXPECT_TRUE(lines.empty());
}

TEST_F(RatingScene, NeverOpensForAPlayerAlreadyPastTheConfiguredLevel) {
    RemoteConfig::rateus_start_level = 3;
    // Only an exact match opens the panel. These indices stand for levels 6, 7, 13 and 2147483648,
    // none of which is 3. The last is one more than an int can hold, so the sum has to be made in
    // a wider type to give the logged number.
    for (int levelNo : {5, 6, 2 + 10, std::numeric_limits<int>::max()})
        LevelLoaded(levelNo);
    EXPECT_FALSE(PanelOpen());
    EXPECT_FALSE(GlobalPrefs::HasShownRateus());
    ASSERT_EQ(lines.size(), 4u); // the log line only
    EXPECT_EQ(lines.back(), "===> RATE THE GAME! 2147483648");
}

TEST_F(RatingScene, ALowRatingClosesAfterASecondWithoutTheStore) {
    for (int stars : {1, 3}) {
        // The first round leaves the flag set, and the panel would not open again for the second.
        GlobalPrefs::SetHasShownRateus(false);
        OpenPanel();
        TapStar(stars);
        RealSeconds(0.9);
        EXPECT_TRUE(PanelOpen()) << stars;
        // The chosen stars are lit, the others stay black.
        const auto colours = StarColours();
        // With three stars, indices 0, 1 and 2 are white and 3 and 4 black.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(colours[static_cast<size_t>(i)], i < stars ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1));
        RealSeconds(0.15);
        EXPECT_FALSE(PanelOpen()) << stars;
        // Waits well beyond the close, so that a request sent late would still be counted.
        RealSeconds(2);
        EXPECT_EQ(Store_().requests, 0) << stars;
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(RatingScene, TheSecondStillCountsInRealTimeWhileTheGameIsPaused) {
    OpenPanel();
    Time::SetTimeScale(0);
    TapStar(2);
    RealSeconds(1.05);
    // Time scale is global and TearDown does not reset it, so the test restores it for those that
    // follow.
    Time::SetTimeScale(1);
    EXPECT_FALSE(PanelOpen());
}

TEST_F(RatingScene, AGoodRatingStartsTheReviewAndTheStoreSheetTakesIt) {
    OpenPanel();
    TapStar(4);
    RealSeconds(0.9);
    EXPECT_EQ(Store_().requests, 0); // not before the second is up
    RealSeconds(0.15);
    EXPECT_FALSE(PanelOpen());
    EXPECT_EQ(Store_().requests, 1);
    // Leaves room for the scripted latency of 0.3 seconds before the sheet is expected.
    RealSeconds(1);
    // Information came back and the flow was launched: the store's own sheet is up, not the game's panel.
    ASSERT_TRUE(ReviewSheet::Instance().ReviewSheetShowing());
    EXPECT_EQ(Store_().launches, 1);
    auto* rating = AppRating::_appRating();
    ASSERT_TRUE(rating);
    EXPECT_TRUE(rating->reviewRunning());
    // Five stars here against four on the game's panel, so lastStars shows that the store records
    // the choice made on its own sheet.
    ASSERT_TRUE(UiAutomation::Press("/ReviewSheet/Sheet/Body/Form/Stars/Star5"));
    ASSERT_TRUE(UiAutomation::Press("/ReviewSheet/Sheet/Body/Form/Buttons/Submit"));
    RealSeconds(ReviewSheet::kThanksSeconds + 0.1);
    EXPECT_FALSE(ReviewSheet::Instance().ReviewSheetShowing());
    // The running flag is read one frame after the sheet has gone.
    Frames(1);
    EXPECT_FALSE(rating->reviewRunning());
    EXPECT_EQ(Store_().submitted, 1);
    EXPECT_EQ(Store_().lastStars, 5);
    EXPECT_FALSE(rating->playReviewInfo()); // used once, then dropped
    EXPECT_TRUE(opened.empty());
}

TEST_F(RatingScene, ReopeningThePanelTurnsEveryStarBlackAgain) {
    // Fetched while the panel is still closed; the pointer stays in use across closing and
    // reopening.
    auto* view = root->GetComponentInChildren<ViewRateUs>(true);
    OpenPanel();
    TapStar(5);
    RealSeconds(0.5);
    for (const Color& c : StarColours())
        EXPECT_EQ(c, Color(1, 1, 1, 1));
    UiAutomation::Press(std::string(kPanel) + "/Close");
    EXPECT_FALSE(PanelOpen());
    // Activated directly, because the shown flag is now set and another level load would not open
    // the panel.
    view->gameObject().SetActive(true);
    for (const Color& c : StarColours())
        EXPECT_EQ(c, Color(0, 0, 0, 1));

    // Closed and reopened while the stars are still lighting up: they stay black.
    TapStar(5);
    // Closes partway through the lighting. The 0.3 seconds after reopening bring the total to the
    // 0.5 in which all five stars lit up earlier, so lighting left over from the first opening
    // would show.
    RealSeconds(0.2);
    view->gameObject().SetActive(false);
    view->gameObject().SetActive(true);
    RealSeconds(0.3);
    for (const Color& c : StarColours())
        EXPECT_EQ(c, Color(0, 0, 0, 1));
}

// The store's review as scripted by settings; a four-star rating each time.
struct StoreCase {
    // Becomes part of the test's name, for which GoogleTest wants unique values without spaces or
    // punctuation.
    const char* name;
    nlohmann::json store;
    int requests, launches;
    bool storePage;
};

class ReviewOutcome : public RatingScene, public ::testing::WithParamInterface<StoreCase> {
protected:
    nlohmann::json Store() const override {
        nlohmann::json s = GetParam().store;
        // Sets the same latency for each case and leaves the case's other review keys as they are.
        s["review"]["latency_seconds"] = 0.3;
        return s;
    }
};

TEST_P(ReviewOutcome, TheStorePageOpensExactlyWhenTheReviewCannotBeHad) {
    const StoreCase& c = GetParam();
    OpenPanel();
    TapStar(4);
    // Covers the one-second delay before the panel closes, then the scripted latency and the
    // launch.
    RealSeconds(3);
    // Not every case raises the sheet. Where it is up, declining it ends the review without a
    // submission, so that reviewRunning can be false below.
    if (ReviewSheet::Instance().ReviewSheetShowing())
        UiAutomation::Press("/ReviewSheet/Sheet/Body/Form/Buttons/NotNow");
    RealSeconds(1);
    EXPECT_FALSE(PanelOpen());
    EXPECT_EQ(Store_().requests, c.requests);
    EXPECT_EQ(Store_().launches, c.launches);
    if (c.storePage)
        EXPECT_EQ(opened, std::vector<std::string>{kStorePage});
    else
        EXPECT_TRUE(opened.empty());
    auto* rating = AppRating::_appRating();
    ASSERT_TRUE(rating);
    EXPECT_FALSE(rating->reviewRunning());
}

// The values after the settings are the expected requests, the expected launches and whether the
// store page opens. Two cases are easy to misjudge: with services missing, nothing is requested
// and no page opens, and a spent quota still counts as a launch, so it does not fall back to the
// page either.
INSTANTIATE_TEST_SUITE_P(
    Store, ReviewOutcome,
    ::testing::Values(
        StoreCase{"Reviewed", {{"review", nlohmann::json::object()}}, 1, 1, false},
        StoreCase{
            "ServicesMissing", {{"services_available", false}, {"review", nlohmann::json::object()}}, 0, 0, false},
        StoreCase{"ReviewUnavailable", {{"review", {{"available", false}}}}, 1, 0, true},
        StoreCase{"RequestFails", {{"review", {{"fail_requests", 1}}}}, 1, 0, true},
        StoreCase{"LaunchFails", {{"review", {{"fail_launches", 1}}}}, 1, 1, true},
        StoreCase{"QuotaSpent", {{"review", {{"quota", 0}}}}, 1, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
