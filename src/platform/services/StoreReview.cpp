// StoreReview: requests and launches queued on the real clock; the sheet decides when a launch ends.
#include "platform/services/StoreReview.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/Settings.h"
#include "platform/services/EventStore.h"

namespace engine {

namespace {

// Imitates a store's review flow with scripted delays and failures. A request draws a delay, then
// hands out a numbered ticket or an error; a launch checks that ticket, waits its own delay and
// shows a sheet through the presenter. The pump runs the waiting steps once their time has come,
// so callers hold an operation that completes in a later frame. One service instance keeps
// tickets, counters and the random generator, and each stage is recorded as an event.
constexpr const char* kReviewTag = "store";
constexpr const char* kReviewService = "store_review";

void Record(const std::string& name, nlohmann::ordered_json params = nlohmann::ordered_json::object()) {
    EventStore::Record(kReviewService, "review", name, std::move(params));
}

} // namespace

const char* ReviewErrorName(ReviewErrorCode code) {
    switch (code) {
    case ReviewErrorCode::NoError:
        return "NoError";
    case ReviewErrorCode::PlayStoreNotFound:
        return "PlayStoreNotFound";
    case ReviewErrorCode::NetworkError:
        return "NetworkError";
    case ReviewErrorCode::InvalidRequest:
        return "InvalidRequest";
    case ReviewErrorCode::InternalError:
        return "InternalError";
    }
    return "?";
}

std::shared_ptr<RequestReviewOperation> ReviewManager::RequestReviewFlow() {
    auto op = std::make_shared<RequestReviewOperation>();
    StoreReviewService::Instance().Request(op);
    return op;
}

std::shared_ptr<LaunchReviewOperation> ReviewManager::LaunchReviewFlow(const std::shared_ptr<PlayReviewInfo>& info) {
    if (!info) return nullptr;
    auto op = std::make_shared<LaunchReviewOperation>();
    StoreReviewService::Instance().Launch(*info, op);
    return op;
}

StoreReviewService& StoreReviewService::Instance() {
    static StoreReviewService service;
    return service;
}

// Assigns over the one instance, so its address, which waiting closures hold, stays valid.
void StoreReviewService::Reset() { *this = StoreReviewService(); }

void StoreReviewService::ReadSettingsOnce() {
    // Later changes to these settings go unseen until Reset, unlike the availability settings,
    // which are looked up each time.
    if (read_) return;
    read_ = true;
    // A single number gives a fixed delay, a pair a range; other shapes leave 0.2 to 0.6 s in
    // place.
    if (const auto* j = Settings::Find("store.review.latency_seconds")) {
        if (j->is_number())
            latencyMin_ = latencyMax_ = j->get<double>();
        else if (j->is_array() && j->size() == 2 && (*j)[0].is_number() && (*j)[1].is_number())
            latencyMin_ = (*j)[0].get<double>(), latencyMax_ = (*j)[1].get<double>();
    }
    latencyMin_ = std::clamp(latencyMin_, 0.0, 60.0);
    // The minimum is clamped first because it is the lower bound here: a pair of 5 and 2 gives 5
    // and 5.
    latencyMax_ = std::clamp(latencyMax_, latencyMin_, 60.0);
    failRequests_ = static_cast<int>(Settings::GetNumber("store.review.fail_requests", 0, 0, 1000));
    failLaunches_ = static_cast<int>(Settings::GetNumber("store.review.fail_launches", 0, 0, 1000));
    quota_ = static_cast<int>(Settings::GetNumber("store.review.quota", -1, -1, 1000));
    rng_.seed(static_cast<uint64_t>(Settings::GetNumber("store.review.seed", 1, 0, 1e15)));
}

int StoreReviewService::IsServicesAvailable() {
    return Settings::GetBool("store.services_available", true) ? kServicesAvailable : kServiceMissing;
}

double StoreReviewService::Now() const {
    if (World* w = World::CurrentOrNull()) return w->time().unscaledTime;
    // Without a world, delays count from the last pumped time, which is on the clock that RunDue
    // compares with.
    return lastPump_;
}

void StoreReviewService::After(double seconds, std::function<void()> fire) {
    if (World* w = World::CurrentOrNull()) w->GetSystem<StoreReviewPump>();
    due_.Add(Now() + std::max(0.0, seconds), std::move(fire));
}

void StoreReviewService::Pump(double now) {
    lastPump_ = now;
    due_.RunDue(now);
}

void StoreReviewPump::OnInput() { StoreReviewService::Instance().Pump(World::Current().time().unscaledTime); }

void StoreReviewService::Request(const std::shared_ptr<RequestReviewOperation>& op) {
    ReadSettingsOnce();
    ++counts_.requests;
    Record("review_flow_requested");
    // The distribution leaves out its upper end; moving that to the next double lets the maximum
    // be drawn and keeps the range from being empty when both limits are equal.
    const double latency = std::uniform_real_distribution<double>(latencyMin_, std::nextafter(latencyMax_, 1e9))(rng_);
    After(latency, [this, op] {
        // The services can be there while the store's review part is not (an old store app).
        const bool reviewable =
            IsServicesAvailable() == kServicesAvailable && Settings::GetBool("store.review.available", true);
        if (!reviewable || failRequests_ > 0) {
            const ReviewErrorCode error =
                !reviewable ? ReviewErrorCode::PlayStoreNotFound : ReviewErrorCode::NetworkError;
            // A missing store does not use up a scripted failure. With fail_requests at 2, the
            // first two requests that find the store fail and the third gets a ticket.
            if (reviewable) --failRequests_;
            Log::Info(kReviewTag, std::string("review flow request failed: ") + ReviewErrorName(error));
            Record("review_flow_request_failed", {{"error", ReviewErrorName(error)}});
            op->Complete(error);
            return;
        }
        // Ids start at 1, so a default PlayReviewInfo with id 0 is never among the issued ones.
        PlayReviewInfo info{nextInfo_++};
        issued_.push_back(info.id);
        ++counts_.infos;
        Record("review_info_received");
        op->Complete(ReviewErrorCode::NoError, info);
    });
}

void StoreReviewService::Launch(PlayReviewInfo info, const std::shared_ptr<LaunchReviewOperation>& op) {
    ReadSettingsOnce();
    ++counts_.launches;
    Record("review_flow_launched");
    // Decided at the call, not after the delay: a second launch of the same ticket sees it as used
    // while the first still waits, and a launch that later fails has spent its ticket too.
    const bool known = std::find(issued_.begin(), issued_.end(), info.id) != issued_.end();
    const bool used = std::find(used_.begin(), used_.end(), info.id) != used_.end();
    used_.push_back(info.id);
    const double latency = std::uniform_real_distribution<double>(latencyMin_, std::nextafter(latencyMax_, 1e9))(rng_);
    After(latency, [this, op, known, used] {
        ReviewErrorCode error = ReviewErrorCode::NoError;
        if (!known || used)
            error = ReviewErrorCode::InvalidRequest; // information is good for one launch
        else if (failLaunches_ > 0)
            --failLaunches_, error = ReviewErrorCode::InternalError;
        if (error != ReviewErrorCode::NoError) {
            Log::Info(kReviewTag, std::string("review flow launch failed: ") + ReviewErrorName(error));
            Record("review_flow_launch_failed", {{"error", ReviewErrorName(error)}});
            op->Complete(error);
            return;
        }
        // The store may decline to show the sheet (its quota, no screen); the flow still completes.
        const bool withinQuota = quota_ < 0 || counts_.sheets < quota_;
        const ReviewSheetPresenter::Content content{Settings::GetString("store.app_name", "Spokes"),
                                                    Settings::GetString("store.developer", "Keldrin Games")};
        auto closed = [this, op](int stars) {
            if (stars > 0)
                ++counts_.submitted, counts_.lastStars = stars;
            else
                ++counts_.dismissed;
            Record(stars > 0 ? "review_submitted" : "review_dismissed", {{"stars", stars}});
            Record("review_flow_completed");
            op->Complete(ReviewErrorCode::NoError);
        };
        // ShowReviewSheet comes last, as the other tests must pass before it acts. When it returns
        // true, the operation stays open until closed runs; otherwise it completes below without
        // an error.
        if (withinQuota && presenter_ && !presenter_->ReviewSheetShowing() &&
            presenter_->ShowReviewSheet(content, closed)) {
            ++counts_.sheets;
            Record("review_sheet_shown");
            return;
        }
        Log::Info(kReviewTag, "review flow completed without showing the sheet");
        Record("review_flow_completed", {{"sheet", false}});
        op->Complete(ReviewErrorCode::NoError);
    });
}

} // namespace engine
