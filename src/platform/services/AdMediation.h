// AdMediation: our stand-in for the ad-mediation SDK. Operations return at once; what they lead to
// arrives later as notifications, on the main thread at the start of a frame, timed on the engine's
// real clock. Latency, fill, failures and the seed are scripted by settings ("ads.simulation.*").
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/services/AdPresenter.h"
#include "platform/services/DueCalls.h"

namespace engine {

// "INTER", "REWARDED", "BANNER", "MREC": the format names the SDK reports in its ad information.
const char* AdFormatLabel(AdFormat format);

// What the SDK tells about a loaded or shown advertisement.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;    // AdFormatLabel
    std::string networkName; // the ad source that filled the request
    std::string placement;   // given at show time
    std::string creativeIdentifier;
    double revenue = 0; // US dollars this impression earns
    std::string revenuePrecision = "estimated";
};

struct AdErrorInfo {
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string label = "reward";
    int amount = 1;
};

struct SdkConfiguration {
    bool isSuccessfullyInitialized = false;
    std::string countryCode;
};

// A notification list: handlers added and removed by id; a raise works on a copy, so a handler
// may add or remove handlers, and one removed meanwhile is skipped.
template <class... A> class AdNotice {
public:
    using Fn = std::function<void(A...)>;
    // Ids are unique across every list and every reset, so a stale id never removes a newer handler.
    int Add(Fn fn) {
        static int next = 1;
        entries_.push_back({next, std::make_shared<Fn>(std::move(fn))});
        return next++;
    }
    void Remove(int id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    size_t size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }
    void Raise(const A&... args) {
        const auto copy = entries_;
        for (const Entry& e : copy) {
            const bool live =
                std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == e.id; });
            if (live) (*e.fn)(args...);
        }
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Fn> fn;
    };
    std::vector<Entry> entries_;
};

class AdMediation {
public:
    // Error codes the notifications carry.
    static constexpr int kNoFill = 204;
    static constexpr int kNoNetwork = -1009;
    static constexpr int kFullscreenAdAlreadyShowing = -23;
    static constexpr int kAdNotReady = -24;
    static constexpr int kNotInitialized = -5001;
    static constexpr int kInvalidAdUnit = -5002;
    static constexpr int kScriptedFailure = -5003; // failure injection from the settings
    static constexpr int kNoView = -5004;          // no presenter to draw the ad

    static AdMediation& Instance();

    struct FullScreenNotices {
        AdNotice<std::string, AdInfo> OnAdLoaded;
        AdNotice<std::string, AdErrorInfo> OnAdLoadFailed;
        AdNotice<std::string, AdInfo> OnAdDisplayed;
        AdNotice<std::string, AdErrorInfo, AdInfo> OnAdDisplayFailed;
        AdNotice<std::string, AdInfo> OnAdHidden;
        AdNotice<std::string, AdInfo> OnAdRevenuePaid;
    };
    struct RewardedNotices : FullScreenNotices {
        AdNotice<std::string, AdReward, AdInfo> OnAdReceivedReward;
    };
    struct ViewNotices {
        AdNotice<std::string, AdInfo> OnAdLoaded;
        AdNotice<std::string, AdErrorInfo> OnAdLoadFailed;
        AdNotice<std::string, AdInfo> OnAdClicked;
        AdNotice<std::string, AdInfo> OnAdRevenuePaid;
        AdNotice<std::string, AdInfo> OnAdExpanded;
        AdNotice<std::string, AdInfo> OnAdCollapsed;
    };
    AdNotice<SdkConfiguration> OnSdkInitialized;
    FullScreenNotices Interstitial;
    RewardedNotices Rewarded;
    ViewNotices Banner;
    ViewNotices MRec;

    // The SDK key: 86 letters, digits, "_" or "-". Kept in memory only; it is never written out.
    void SetSdkKey(const std::string& key);
    // Reads the simulation settings and, after "init_seconds", sends OnSdkInitialized (success only
    // with a well-formed key). Later calls do nothing: the notice comes once per run.
    void InitializeSdk();
    bool IsInitialized() const { return initialized_; }
    // The SDK's diagnostic screen: here, log lines about the set-up and every ad unit.
    void ShowMediationDebugger();

    void LoadInterstitial(const std::string& adUnitId);
    bool IsInterstitialReady(const std::string& adUnitId) const;
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement = "",
                          const std::string& customData = "");
    void LoadRewardedAd(const std::string& adUnitId);
    bool IsRewardedAdReady(const std::string& adUnitId) const;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = "",
                        const std::string& customData = "");

    // A banner view starts loading when created and reloads every "banner.refresh_seconds".
    void CreateBanner(const std::string& adUnitId, AdViewPosition position);
    void SetBannerBackgroundColor(const std::string& adUnitId, Color color);
    void ShowBanner(const std::string& adUnitId);
    void HideBanner(const std::string& adUnitId);
    // An MREC view loads when asked to.
    void CreateMRec(const std::string& adUnitId, AdViewPosition position);
    void LoadMRec(const std::string& adUnitId);
    void ShowMRec(const std::string& adUnitId);
    void HideMRec(const std::string& adUnitId);

    // Where ads are drawn; without one, shows fail to display.
    void SetPresenter(AdPresenter* presenter) { presenter_ = presenter; }
    AdPresenter* presenter() const { return presenter_; }

    // Delivers what is due by now (the world's frame does it; see AdMediationPump).
    void Pump(double now);
    // Back to a fresh SDK: no key, not initialised, no ads, no handlers, no presenter.
    void Reset();

    static bool IsWellFormedSdkKey(const std::string& key);
    static bool IsWellFormedAdUnitId(const std::string& id);

private:
    struct Script {
        double fillRate = 1, latencyMin = 0.5, latencyMax = 2;
        int failLoads = 0, failDisplays = 0;
        bool dropHidden = false;
        double seconds = 5, closeAfter = 5;
        double ecpmMin = 1, ecpmMax = 10; // US dollars per thousand impressions
        double refreshSeconds = 30;       // banners and MRECs
    };
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        enum class Phase { Idle, Loading, Ready, Showing } phase = Phase::Idle;
        AdInfo ad; // the filled ad, while ready or showing
        const AdCreative* creative = nullptr;
        uint64_t ticket = 0; // the load in flight
        // Views.
        bool created = false, visible = false, impressionSent = false;
        AdViewPosition position = AdViewPosition::BottomCenter;
        Color background = Color::White();
        double nextLoadAt = -1;
    };
    AdMediation() = default;
    void ReadSettings();
    Script& ScriptFor(AdFormat format) { return scripts_[static_cast<int>(format)]; }
    double Now() const;
    void After(double seconds, std::function<void()> fire);
    double Latency(AdFormat format);
    Unit& UnitFor(const std::string& adUnitId, AdFormat format);
    const Unit* FindUnit(const std::string& adUnitId, AdFormat format) const;
    void StartLoad(const std::string& adUnitId, AdFormat format);
    void FinishLoad(const std::string& adUnitId, AdFormat format, uint64_t ticket);
    void ReportLoadFailed(const std::string& adUnitId, AdFormat format, const AdErrorInfo& error);
    void ShowFullScreen(const std::string& adUnitId, AdFormat format, const std::string& placement);
    void FailDisplay(const std::string& adUnitId, AdFormat format, const AdErrorInfo& error, const AdInfo& info);
    void OnFullScreenClosed(const std::string& adUnitId, AdFormat format, bool watchedToEnd);
    void RefreshView(const std::string& adUnitId, Unit& unit);
    FullScreenNotices& FullScreen(AdFormat format) { return format == AdFormat::Rewarded ? Rewarded : Interstitial; }
    ViewNotices& View(AdFormat format) { return format == AdFormat::MRec ? MRec : Banner; }
    void EnsurePump() const;

    std::string sdkKey_;
    bool initStarted_ = false, initialized_ = false;
    AdPresenter* presenter_ = nullptr;
    Script scripts_[4];
    std::vector<std::string> networks_;
    std::mt19937_64 rng_{1};
    std::map<std::pair<std::string, int>, Unit> units_;
    DueCalls due_;
    uint64_t nextTicket_ = 1;
    double lastPump_ = 0;
    bool fullScreenShowing_ = false;
};

// Pumps the mediation service at the start of every frame of the world that has it.
class AdMediationPump : public EngineSystem {
public:
    int Order() const override { return -900; } // after input is rolled, before the interface
    void OnInput() override;
};

} // namespace engine
