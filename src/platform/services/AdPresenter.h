// AdPresenter: where the mediation service's advertisements appear (the interface layer draws them).
#pragma once
#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace engine {

struct AdCreative;

enum class AdFormat { Interstitial, Rewarded, Banner, MRec };
enum class AdViewPosition { BottomCenter, TopCenter, Centered };

// A full-screen advertisement as the player sees it.
struct FullScreenAd {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId, placement;
    const AdCreative* creative = nullptr;
    double lengthSeconds = 5;     // how long it plays; a rewarded one earns its reward at the end
    double closeAfterSeconds = 5; // the close button appears after this many seconds
};

// A banner or medium rectangle: the view's background, and the creative once one has loaded.
struct AdViewContent {
    std::string adUnitId;
    const AdCreative* creative = nullptr;
    Color background = Color::White();
    AdViewPosition position = AdViewPosition::BottomCenter;
};

class AdPresenter {
public:
    virtual ~AdPresenter() = default;

    struct FullScreenEvents {
        std::function<void()> watchedToEnd;            // the ad played to its end (before any close)
        std::function<void(bool watchedToEnd)> closed; // the player closed it; once
    };
    // Covers the app until the player closes it; false when there is nothing to show it on.
    virtual bool ShowFullScreen(const FullScreenAd& ad, FullScreenEvents events) = 0;
    virtual bool FullScreenShowing() const = 0;
    // Banner and MREC views (one of each); showing again replaces the content.
    virtual void ShowAdView(AdFormat format, const AdViewContent& content) = 0;
    virtual void HideAdView(AdFormat format) = 0;
};

} // namespace engine
