// AdOverlay: draws the mediation service's advertisements with the interface toolkit: full-screen
// interstitial and rewarded cards above everything, and the banner and MREC views at the bottom.
#pragma once
#include <string>

#include "platform/services/AdPresenter.h"

namespace engine {

class GameObject;

class AdOverlay final : public AdPresenter {
public:
    static AdOverlay& Instance();

    // Canvas orders: the views sit over the game's interface, a full-screen ad over everything.
    static constexpr int kViewsSortingOrder = 29000;
    static constexpr int kFullScreenSortingOrder = 30000;
    static constexpr const char* kFullScreenName = "AdOverlay";
    static constexpr const char* kViewsName = "AdViews";

    // While a full-screen ad is up it takes every pointer (fingers already down are let go), and
    // the app counts as covered: the pause notice fires on its first frame, the resume notice
    // when the player has closed it. Its clock is real time: it plays on at time scale 0.
    bool ShowFullScreen(const FullScreenAd& ad, FullScreenEvents events) override;
    bool FullScreenShowing() const override;
    void ShowAdView(AdFormat format, const AdViewContent& content) override;
    void HideAdView(AdFormat format) override;

    // A player that waits for the close button (and, on a rewarded ad, for its end) and taps it
    // through the interface's pointer dispatch (--autoplay).
    void SetAutoplay(bool on) { autoplay_ = on; }
    bool autoplay() const { return autoplay_; }

    // What is on screen now (tests, tools): null when absent.
    GameObject* fullScreen() const;
    // The close button once it has appeared.
    GameObject* closeButton() const;
    // Seconds shown on the countdown (to the close button, or to a rewarded ad's reward).
    int countdownSeconds() const;
    bool AdViewShowing(AdFormat format) const;
    GameObject* adView(AdFormat format) const;

private:
    bool autoplay_ = false;
};

} // namespace engine
