// AppRating: request the review information, launch the flow with it, fall back to the store page.
#include "rating/AppRating.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/Settings.h"
#include "platform/ui/ReviewSheet.h"
#include "rating/RatingEvents.h"

namespace {
// Runs the store review as a coroutine and opens the store page when the request or the launch
// fails. InAppRate finds the instance, RateAndReview checks the services and starts LaunchReview,
// and that calls InitReview first if no review information is held. The two coroutines share their
// outcome through _playReviewInfo and initFailed_.
constexpr const char* kRatingTag = "rating";
}

void AppRating::Awake() {
    _instance.Reset(this);
    // The store draws its sheet with the interface toolkit unless something else already does.
    auto& store = engine::StoreReviewService::Instance();
    if (!store.presenter()) store.SetPresenter(&engine::ReviewSheet::Instance());
}

void AppRating::OnDestroy() {
    // A later AppRating may have taken over the reference in its Awake, so it is cleared only
    // while it still names this object.
    if (_instance.Get() == this) _instance.Reset();
}

AppRating* AppRating::FindController() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? world->FindObjectOfType<AppRating>() : nullptr;
}

AppRating* AppRating::_appRating() {
    // The search runs only while the reference is empty, and its result is kept for the next call.
    if (!_instance) _instance.Reset(FindController());
    return _instance.Get();
}

void AppRating::InAppRate() {
    if (AppRating* rating = _appRating())
        rating->RateAndReview();
    else
        engine::Log::Warning(kRatingTag, "no AppRating in the loaded scenes; the review is not started");
}

void AppRating::RateAndReview() {
    // Unavailable services end the attempt here: no coroutine starts and the store page is not
    // opened either.
    if (!IsGooglePlayServicesAvailable()) {
        engine::Log::Info(kRatingTag, "store services unavailable; no review");
        rating_events::Record("review_unavailable");
        return;
    }
    StartRoutine(LaunchReview());
}

bool AppRating::IsGooglePlayServicesAvailable() const {
    return engine::StoreReviewService::Instance().IsServicesAvailable() ==
           engine::StoreReviewService::kServicesAvailable;
}

engine::Routine AppRating::LaunchReview() {
    running_ = true;
    rating_events::Record("review_started");
    if (!_playReviewInfo) {
        if (_coroutine) StopRoutine(_coroutine);
        _coroutine = {};
        co_await InitReview(true);
        // The store page is open already; launching without information would only open it again.
        if (initFailed_) {
            running_ = false;
            co_return;
        }
    }
    auto launch = _reviewManager->LaunchReviewFlow(_playReviewInfo);
    // Without a launch operation the store page opens instead, and the held information stays for
    // the next attempt.
    if (!launch) {
        DirectlyOpen();
        running_ = false;
        co_return;
    }
    std::function<bool()> done = [launch] { return launch->IsDone(); };
    co_await engine::WaitUntil(done);
    // Dropped whether the launch succeeded or not, so the next review requests fresh information.
    _playReviewInfo.reset();
    if (launch->Error() != engine::ReviewErrorCode::NoError) DirectlyOpen();
    running_ = false;
}

engine::Routine AppRating::InitReview(bool force) {
    // Cleared before each request, otherwise an earlier failure would make LaunchReview stop after
    // a successful one.
    initFailed_ = false;
    if (!_reviewManager) _reviewManager = std::make_unique<engine::ReviewManager>();
    auto request = _reviewManager->RequestReviewFlow();
    std::function<bool()> done = [request] { return request->IsDone(); };
    co_await engine::WaitUntil(done);
    if (request->Error() == engine::ReviewErrorCode::NoError) {
        _playReviewInfo = std::make_shared<engine::PlayReviewInfo>(request->GetResult());
        co_return;
    }
    initFailed_ = true;
    engine::Log::Info(kRatingTag, std::string("no review information: ") + engine::ReviewErrorName(request->Error()));
    if (force) DirectlyOpen();
}

void AppRating::DirectlyOpen() {
    const std::string url = engine::Settings::GetString("urls.store_page", "");
    // Recorded before the attempt, so the event is stored even when the page cannot be opened.
    rating_events::Record("store_page_opened", {{"url", url}});
    if (url.empty() || !engine::Application::OpenURL(url))
        engine::Log::Warning(kRatingTag, "the store page could not be opened");
}
