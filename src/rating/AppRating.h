// AppRating: hands a good rating to the store's in-app review, or opens the store page when the
// review cannot be had.
#pragma once
#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/StoreReview.h"

class AppRating : public engine::Behaviour {
    SPOKES_COMPONENT(AppRating)
public:
    void Awake() override;
    void OnDestroy() override;

    // Starts the in-app review on the instance.
    static void InAppRate();
    void RateAndReview();
    engine::Routine LaunchReview();

    // The first AppRating among the loaded objects.
    static AppRating* FindController();
    // The recorded instance, else the one FindController finds.
    static AppRating* _appRating();

    // What the last flow came to (tests, the bot).
    bool reviewRunning() const { return running_; }
    const std::shared_ptr<engine::PlayReviewInfo>& playReviewInfo() const { return _playReviewInfo; }

private:
    engine::Routine InitReview(bool force);
    bool IsGooglePlayServicesAvailable() const;
    void DirectlyOpen();

    std::unique_ptr<engine::ReviewManager> _reviewManager;
    std::shared_ptr<engine::PlayReviewInfo> _playReviewInfo;
    engine::RoutineHandle _coroutine; // nothing stores one yet; kept so a stored request can be stopped
    bool running_ = false;
    bool initFailed_ = false;
    static inline engine::Ref<AppRating> _instance;
};
