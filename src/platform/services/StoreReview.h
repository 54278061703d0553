// StoreReview: our stand-in for the store's in-app review library and its services check. A review
// flow is requested (review information comes back later, or an error), then launched with that
// information: the store's own review sheet covers the app until the player submits or dismisses it,
// and the launch completes. Results arrive on the main thread at the start of a frame, timed on the
// engine's real clock; outcomes are scripted by settings ("store.*").
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/services/DueCalls.h"

namespace engine {

// The review library's error codes.
enum class ReviewErrorCode {
    NoError = 0,
    PlayStoreNotFound = 1,
    NetworkError = 2,
    InvalidRequest = 3,
    InternalError = 4
};
const char* ReviewErrorName(ReviewErrorCode code);

// A ticket for one launch: obtained from a request, good for one launch.
struct PlayReviewInfo {
    uint64_t id = 0;
};

// An asynchronous operation of the library: done once its result or error has arrived.
template <class T> class ReviewOperation {
public:
    bool IsDone() const { return done_; }
    ReviewErrorCode Error() const { return error_; }
    // Meaningful once done without an error.
    const T& GetResult() const { return result_; }
    // Called once, when it completes (also at once for an operation already done).
    void OnCompleted(std::function<void(const ReviewOperation&)> fn) {
        if (done_)
            fn(*this);
        else
            completed_.push_back(std::move(fn));
    }
    void Complete(ReviewErrorCode error, T result = {}) {
        if (done_) return;
        done_ = true, error_ = error, result_ = result;
        auto callbacks = std::move(completed_);
        for (auto& fn : callbacks)
            fn(*this);
    }

private:
    bool done_ = false;
    ReviewErrorCode error_ = ReviewErrorCode::NoError;
    T result_{};
    std::vector<std::function<void(const ReviewOperation&)>> completed_;
};
struct ReviewFlowResult {};
using RequestReviewOperation = ReviewOperation<PlayReviewInfo>;
using LaunchReviewOperation = ReviewOperation<ReviewFlowResult>;

// Where the store draws its review sheet (the interface layer); closed(stars) with 0 for "not now".
class ReviewSheetPresenter {
public:
    virtual ~ReviewSheetPresenter() = default;
    struct Content {
        std::string appName;
        std::string developer;
    };
    virtual bool ShowReviewSheet(const Content& content, std::function<void(int stars)> closed) = 0;
    virtual bool ReviewSheetShowing() const = 0;
};

// The library's entry point, one per caller.
class ReviewManager {
public:
    std::shared_ptr<RequestReviewOperation> RequestReviewFlow();
    // No operation (null) without review information; an information already used fails the launch.
    std::shared_ptr<LaunchReviewOperation> LaunchReviewFlow(const std::shared_ptr<PlayReviewInfo>& info);
};

// The store on this device: its services, its review queue, and what it was asked.
class StoreReviewService {
public:
    static StoreReviewService& Instance();

    // The platform's availability query: 0 when the store's services are present ("store.services_available").
    static constexpr int kServicesAvailable = 0;
    static constexpr int kServiceMissing = 1;
    int IsServicesAvailable();

    void SetPresenter(ReviewSheetPresenter* presenter) { presenter_ = presenter; }
    ReviewSheetPresenter* presenter() const { return presenter_; }

    // What happened this run (tests and reports).
    struct Counts {
        int requests = 0, infos = 0, launches = 0, sheets = 0, submitted = 0, dismissed = 0, lastStars = 0;
    };
    const Counts& counts() const { return counts_; }

    // Delivers what is due by now (the world's frame does it; see StoreReviewPump).
    void Pump(double now);
    // Back to a fresh store: settings read again on next use, no queue, no presenter, no counts.
    void Reset();

private:
    friend class ReviewManager;
    StoreReviewService() = default;
    void ReadSettingsOnce();
    double Now() const;
    void After(double seconds, std::function<void()> fire);
    void Request(const std::shared_ptr<RequestReviewOperation>& op);
    void Launch(PlayReviewInfo info, const std::shared_ptr<LaunchReviewOperation>& op);

    bool read_ = false;
    double latencyMin_ = 0.2, latencyMax_ = 0.6;
    int failRequests_ = 0, failLaunches_ = 0, quota_ = -1;
    std::mt19937_64 rng_{1};
    DueCalls due_;
    std::vector<uint64_t> issued_, used_;
    uint64_t nextInfo_ = 1;
    double lastPump_ = 0;
    ReviewSheetPresenter* presenter_ = nullptr;
    Counts counts_;
};

// Pumps the review service at the start of every frame of the world that uses it.
class StoreReviewPump : public EngineSystem {
public:
    int Order() const override { return -890; } // beside the ad service's pump, before the interface
    void OnInput() override;
};

} // namespace engine
