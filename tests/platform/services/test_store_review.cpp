// The store's in-app review, simulated: results come later on the main thread, review information is
// good for one launch, the sheet decides when a launch ends, and the settings script the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/core/World.h"
#include "platform/serial/Settings.h"
#include "platform/services/StoreReview.h"

using namespace engine;

namespace {

// A sheet that stays up until the test answers it.
class FakeSheet : public ReviewSheetPresenter {
public:
    // Keeps the callback and returns at once, so the launch stays open until Answer is called.
    // Returning true tells the service that the sheet is up.
    bool ShowReviewSheet(const Content& c, std::function<void(int)> fn) override {
        content = c;
        closed = std::move(fn);
        ++shown;
        return true;
    }
    // The stored callback doubles as the showing flag, so the two cannot disagree.
    bool ReviewSheetShowing() const override { return static_cast<bool>(closed); }
    // The callback is taken out before it runs, so the sheet already counts as closed inside it.
    // Call this only while a sheet is up: an empty std::function throws when called.
    void Answer(int stars) { std::exchange(closed, nullptr)(stars); }
    Content content;
    std::function<void(int)> closed;
    // Counts over the whole test; Script resets the service but not this number.
    int shown = 0;
};

// The service is a single shared instance, so each test scripts it through the settings and resets
// it. Time passes only in Seconds, which makes delays exact and independent of the real clock.
class StoreReview : public ::testing::Test {
protected:
    void SetUp() override { Script({}); }
    // The service outlives the fixture while the sheet it was given is a member here, so it is
    // reset before the members are destroyed.
    void TearDown() override {
        StoreReviewService::Instance().Reset();
        Settings::SetJson(nlohmann::json::object());
    }
    void Script(nlohmann::json review) {
        // Every script gets the same delay of half a second, which is why 0.4 seconds are too few
        // for an answer and 0.6 are enough.
        review["latency_seconds"] = 0.5;
        Settings::SetJson({{"store", {{"review", review}, {"app_name", "Spokes"}}}});
        StoreReviewService::Instance().Reset();
        // Set after the reset, so that the sheet belongs to the fresh state.
        StoreReviewService::Instance().SetPresenter(&sheet);
    }
    void Seconds(double s) {
        // Rounded and not cut off: 0.6 * 60 may come out just below 36 in floating point, and
        // truncation would then lose a frame.
        for (int i = 0, n = static_cast<int>(std::lround(s * 60)); i < n; ++i)
            world.Frame(1.0 / 60);
    }
    // Runs a whole successful request and returns its result. Each call takes 0.6 simulated
    // seconds and gives new information, good for one launch.
    std::shared_ptr<PlayReviewInfo> Info() {
        auto request = manager.RequestReviewFlow();
        Seconds(0.6);
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->Error(), ReviewErrorCode::NoError);
        return std::make_shared<PlayReviewInfo>(request->GetResult());
    }
    World world;
    ReviewManager manager;
    FakeSheet sheet;
};

TEST_F(StoreReview, ARequestAnswersAfterItsDelayOnALaterFrame) {
    auto request = manager.RequestReviewFlow();
    EXPECT_FALSE(request->IsDone());
    Seconds(0.4);
    EXPECT_FALSE(request->IsDone());
    Seconds(0.2);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), ReviewErrorCode::NoError);
    EXPECT_NE(request->GetResult().id, 0u);
}

TEST_F(StoreReview, ALaunchShowsTheSheetAndCompletesWhenThePlayerAnswers) {
    // Four stars count as submitted and 0 as dismissed, yet both launches end with NoError. The
    // dismissal comes second and lastStars stays 4, so it must not overwrite the last rating.
    for (int stars : {4, 0}) {
        auto launch = manager.LaunchReviewFlow(Info());
        ASSERT_TRUE(launch);
        Seconds(0.6);
        ASSERT_TRUE(sheet.ReviewSheetShowing());
        EXPECT_EQ(sheet.content.appName, "Spokes");
        Seconds(5); // the sheet stays as long as the player looks at it
        EXPECT_FALSE(launch->IsDone());
        sheet.Answer(stars);
        // Done as soon as the answer is given, with no frame in between.
        EXPECT_TRUE(launch->IsDone());
        EXPECT_EQ(launch->Error(), ReviewErrorCode::NoError); // the library never says what was chosen
    }
    const auto& counts = StoreReviewService::Instance().counts();
    EXPECT_EQ(counts.submitted, 1);
    EXPECT_EQ(counts.dismissed, 1);
    EXPECT_EQ(counts.lastStars, 4);
}

TEST_F(StoreReview, InformationIsForOneLaunchAndNoneGivesNoOperation) {
    EXPECT_EQ(manager.LaunchReviewFlow(nullptr), nullptr);
    auto info = Info();
    auto first = manager.LaunchReviewFlow(info);
    Seconds(0.6);
    sheet.Answer(5);
    auto again = manager.LaunchReviewFlow(info);
    Seconds(0.6);
    ASSERT_TRUE(again->IsDone());
    EXPECT_EQ(again->Error(), ReviewErrorCode::InvalidRequest);
    // Information the store never gave is refused the same way.
    auto forged = manager.LaunchReviewFlow(std::make_shared<PlayReviewInfo>(PlayReviewInfo{999}));
    Seconds(0.6);
    EXPECT_EQ(forged->Error(), ReviewErrorCode::InvalidRequest);
    // One sheet for three launches: the two refused ones never reached the presenter.
    EXPECT_EQ(sheet.shown, 1);
}

TEST_F(StoreReview, SettingsScriptFailuresThenSuccessAndTheQuota) {
    struct Case {
        const char* name;
        nlohmann::json review;
        ReviewErrorCode firstRequest, secondRequest;
    } cases[] = {
        {"fail_requests", {{"fail_requests", 1}}, ReviewErrorCode::NetworkError, ReviewErrorCode::NoError},
        {"unavailable", {{"available", false}}, ReviewErrorCode::PlayStoreNotFound, ReviewErrorCode::PlayStoreNotFound},
    };
    for (const Case& c : cases) {
        // Starts each case from a reset service, so one script's failures do not run on into the
        // next.
        Script(c.review);
        auto first = manager.RequestReviewFlow();
        Seconds(0.6);
        auto second = manager.RequestReviewFlow();
        Seconds(0.6);
        EXPECT_EQ(first->Error(), c.firstRequest) << c.name;
        EXPECT_EQ(second->Error(), c.secondRequest) << c.name;
    }

    Script({{"fail_launches", 1}});
    // Info checks that its request succeeds, so the error seen below belongs to the launch alone.
    auto failed = manager.LaunchReviewFlow(Info());
    Seconds(0.6);
    EXPECT_EQ(failed->Error(), ReviewErrorCode::InternalError);
    EXPECT_EQ(sheet.shown, 0);

    // A spent quota completes the flow without a sheet, as the store may.
    Script({{"quota", 1}});
    // Uses up the quota of 1; the launch after it must finish without raising the sheet count.
    manager.LaunchReviewFlow(Info());
    Seconds(0.6);
    sheet.Answer(3);
    auto quiet = manager.LaunchReviewFlow(Info());
    Seconds(0.6);
    EXPECT_TRUE(quiet->IsDone());
    EXPECT_EQ(quiet->Error(), ReviewErrorCode::NoError);
    EXPECT_EQ(sheet.shown, 1);
}

TEST_F(StoreReview, ServicesAvailabilityFollowsTheSetting) {
    EXPECT_EQ(StoreReviewService::Instance().IsServicesAvailable(), StoreReviewService::kServicesAvailable);
    // Set without a reset, so the service has to look at the current settings when it is asked.
    Settings::SetJson({{"store", {{"services_available", false}}}});
    EXPECT_EQ(StoreReviewService::Instance().IsServicesAvailable(), StoreReviewService::kServiceMissing);
}

} // namespace
