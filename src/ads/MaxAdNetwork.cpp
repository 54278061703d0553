// MaxAdNetwork: every SDK operation goes through the simulated mediation service; its notices come
// back on the main thread.
#include "ads/MaxAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "analytics/AnalyticsManager.h"
#include "analytics/FirebaseAnalyticsManager.h"
#include "platform/core/Log.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/serial/Settings.h"
#include "platform/services/AdMediation.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/AdOverlay.h"

using engine::AdErrorInfo;
using engine::AdInfo;
using engine::AdMediation;
using engine::AdReward;

namespace {
// Adapts the game's ad calls to the mediation SDK and keeps the next ads loading. With the
// subscriptions from OnEnable in place, Initialize sets the key and starts the SDK; the
// initialised notice then reads the ad unit ids and starts the staggered first loads. A hidden ad
// triggers the next load, and a failed load is retried after a growing delay. A reward notice only
// raises a flag, which Update turns into a delayed call of the stored callback.
AdMediation& Sdk() { return AdMediation::Instance(); }

// Adds a handler and keeps the way to take it off again.
template <class Notice, class Fn> void Subscribe(std::vector<std::function<void()>>& list, Notice& notice, Fn fn) {
    // The removal closure holds the notice by reference, so the notice has to outlive the list;
    // the ones passed here belong to the SDK's single instance.
    const int id = notice.Add(std::move(fn));
    list.push_back([&notice, id] { notice.Remove(id); });
}
} // namespace

void MaxAdNetwork::Visit(engine::FieldVisitor& v) {
    VisitNetwork(v);
    v("RamThreshold", RamThreshold);
}

// Runs an SDK call and turns an exception into an analytics event made of "crashlog: ", the tag
// and the exception's message: a "timeout" thrown under "load_rewarded_" gives "crashlog:
// load_rewarded_timeout". The caller gets no sign of the failure and carries on.
void MaxAdNetwork::Guarded(const char* tag, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        FirebaseAnalyticsManager::LogStringEvent(std::string("crashlog: ") + tag + e.what());
    } catch (...) {
        FirebaseAnalyticsManager::LogStringEvent(std::string("crashlog: ") + tag + "unknown exception");
    }
}

// The counter goes up before the power is taken, so failures in a row from 0 give 2, 4, 8, 16, 32,
// 64 and 64 seconds; the eighth call finds 7 and returns -1. A successful load sets the counter
// back to 0, which starts the series again.
double MaxAdNetwork::RetryDelay(int& attempt) {
    if (attempt > 6) return -1;
    ++attempt;
    return std::pow(2.0, std::min(6, attempt));
}

// The handlers capture this, so they must not outlive the component. OnDisable removes them and
// empties the list, which lets a later enable subscribe again without doubling them.
void MaxAdNetwork::OnEnable() {
    auto& m = Sdk();
    Subscribe(unsubscribe_, m.OnSdkInitialized,
              [this](const engine::SdkConfiguration& c) { OnSdkInitialized(c.isSuccessfullyInitialized); });

    // Only the flag is set here; Update picks it up and deals with the callback.
    Subscribe(unsubscribe_, m.Rewarded.OnAdReceivedReward,
              [this](const std::string&, const AdReward&, const AdInfo&) { rewardVideoFlag = true; });
    Subscribe(unsubscribe_, m.Rewarded.OnAdHidden, [this](const std::string&, const AdInfo&) { LoadRewardedAd(); });
    Subscribe(unsubscribe_, m.Rewarded.OnAdLoaded,
              [this](const std::string&, const AdInfo&) { rewardedAdRetryAttempt = 0; });
    Subscribe(unsubscribe_, m.Rewarded.OnAdLoadFailed, [this](const std::string&, const AdErrorInfo&) {
        const double delay = RetryDelay(rewardedAdRetryAttempt);
        // The -1 from RetryDelay fails this test and ends the chain of retries; a load asked for
        // elsewhere can still succeed and reset the counter.
        if (delay > 0) StartRoutine(RetryAfter(delay, false));
    });
    Subscribe(unsubscribe_, m.Rewarded.OnAdDisplayFailed,
              [this](const std::string&, const AdErrorInfo&, const AdInfo&) {
                  if (_maxInitComplete) AnalyticsManager::LogRewardedVideoDisplayFailedEvent(AdNetwork::MaxAdNetwork);
              });

    Subscribe(unsubscribe_, m.Interstitial.OnAdHidden,
              [this](const std::string&, const AdInfo&) { LoadInterstitialAd(); });
    Subscribe(unsubscribe_, m.Interstitial.OnAdLoadFailed, [this](const std::string&, const AdErrorInfo&) {
        // Interstitials count their failures apart from rewarded ads, so trouble with one format
        // does not lengthen the waits of the other.
        const double delay = RetryDelay(interAdRetryAttempt);
        if (delay > 0) StartRoutine(RetryAfter(delay, true));
    });
    Subscribe(unsubscribe_, m.Interstitial.OnAdLoaded,
              [this](const std::string&, const AdInfo&) { interAdRetryAttempt = 0; });
    Subscribe(unsubscribe_, m.Interstitial.OnAdDisplayFailed,
              [this](const std::string&, const AdErrorInfo&, const AdInfo&) {
                  if (_maxInitComplete) AnalyticsManager::LogInterVideoDisplayFailedEvent(AdNetwork::MaxAdNetwork);
              });

    Subscribe(unsubscribe_, m.Banner.OnAdLoaded, [this](const std::string&, const AdInfo&) {
        isBannerLoaded = true;
        // The failure handler below clears isBannerLoaded but leaves this set: one follows the
        // latest notice, the other records that a banner has loaded at some time.
        initComplete = true;
    });
    Subscribe(unsubscribe_, m.Banner.OnAdLoadFailed,
              [this](const std::string&, const AdErrorInfo&) { isBannerLoaded = false; });
}

void MaxAdNetwork::OnDisable() {
    for (auto& off : unsubscribe_)
        off();
    unsubscribe_.clear();
    for (auto& off : unsubscribeMrec_)
        off();
    // Emptying matters as much as unsubscribing: InitializeMRecAds takes an empty list to mean
    // that its handlers are not in place. OnEnable does not bring the MREC handlers back.
    unsubscribeMrec_.clear();
}

void MaxAdNetwork::Initialize() {
    // The ads appear in the interface layer's overlay unless something else draws them.
    if (!Sdk().presenter()) Sdk().SetPresenter(&engine::AdOverlay::Instance());
    // The key has to be in place before the SDK starts.
    Sdk().SetSdkKey(engine::Settings::GetString(kSdkKeySetting));
    Sdk().InitializeSdk();
}

void MaxAdNetwork::OnSdkInitialized(bool) {
    _maxInitComplete = true;
    // The ids are read before StartUpLoading begins, because its loads hand them to the SDK; the
    // interstitial id replaces the built-in default here.
    bannerAdUnitId = engine::Settings::GetString(kBannerIdSetting);
    interstitialAdUnitId = engine::Settings::GetString(kInterstitialIdSetting);
    rewardedAdUnitId = engine::Settings::GetString(kRewardedIdSetting);
    StartRoutine(StartUpLoading());
#ifndef NDEBUG
    Sdk().ShowMediationDebugger(); // development builds only
#endif
}

// Spreads the first requests out: interstitial at 0 s, banner at 1 s, rewarded at 2 s. The waits
// use real time, so a time scale of 0 does not hold them up.
engine::Routine MaxAdNetwork::StartUpLoading() {
    LoadInterstitialAd();
    co_await engine::WaitForRealSeconds(1);
    InitializeBannerAds();
    co_await engine::WaitForRealSeconds(1);
    LoadRewardedAd();
}

// The flag picks the format to ask for again. If that load fails too, the load-failed handler
// comes back here with the next delay.
engine::Routine MaxAdNetwork::RetryAfter(double seconds, bool interstitial) {
    co_await engine::WaitForSeconds(seconds); // game time: a paused game retries later
    if (interstitial)
        LoadInterstitialAd();
    else
        LoadRewardedAd();
}

void MaxAdNetwork::Update() {
    if (!rewardVideoFlag) return;
    // Lowered before anything else, so one notice leads to one delayed call and a reward without a
    // stored callback is dropped.
    rewardVideoFlag = false;
    if (!actionToCallOnRewardedAdReceivedReward) return;
    // Real time: the reward arrives even while the game's time scale is 0.
    engine::Ref<MaxAdNetwork> self(this);
    engine::Tweens().DelayedCall(0.25f, [self] {
        // The network may be destroyed during the 0.25 s, so the lambda holds a Ref and checks it
        // here instead of capturing this.
        MaxAdNetwork* network = self.Get();
        if (!network) return;
        // Taken out before the call: a callback that asks for another ad keeps its new callback.
        auto callback = std::move(network->actionToCallOnRewardedAdReceivedReward);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
        // the test in Update relies on that.
        network->actionToCallOnRewardedAdReceivedReward = nullptr;
        if (callback) callback(true);
    });
}

void MaxAdNetwork::LoadInterstitialAd() {
    Guarded("load_interstitial_", [this] { Sdk().LoadInterstitial(interstitialAdUnitId); });
}
bool MaxAdNetwork::IsInterstitialAdLoaded() { return Sdk().IsInterstitialReady(interstitialAdUnitId); }
void MaxAdNetwork::ShowInterstitial(const std::string& placement) {
    // Capturing by reference works because Guarded runs the closure before it returns.
    Guarded("show_interstitial_", [&] { Sdk().ShowInterstitial(interstitialAdUnitId, placement); });
}

void MaxAdNetwork::LoadRewardedAd() {
    Guarded("load_rewarded_", [this] { Sdk().LoadRewardedAd(rewardedAdUnitId); });
}
bool MaxAdNetwork::IsRewardedAdLoaded() { return Sdk().IsRewardedAdReady(rewardedAdUnitId); }
void MaxAdNetwork::ShowRewardedAd(const std::string& placement, std::function<void(bool)> callback) {
    // Stored before the SDK is asked to show the ad, so a reward can't arrive ahead of its
    // callback.
    actionToCallOnRewardedAdReceivedReward = std::move(callback);
    Guarded("show_rewarded_", [&] { Sdk().ShowRewardedAd(rewardedAdUnitId, placement); });
}

void MaxAdNetwork::InitializeBannerAds() {
    Sdk().CreateBanner(bannerAdUnitId, engine::AdViewPosition::BottomCenter);
    Sdk().SetBannerBackgroundColor(bannerAdUnitId, engine::Color(1, 1, 1, 1));
}
void MaxAdNetwork::ShowBanner() {
    AnalyticsManager::LogBannerShownEvent(AdNetwork::MaxAdNetwork);
    Sdk().ShowBanner(bannerAdUnitId);
}
void MaxAdNetwork::HideBanner() { Sdk().HideBanner(bannerAdUnitId); }
bool MaxAdNetwork::IsBannerAdLoaded() { return isBannerLoaded; }

void MaxAdNetwork::InitializeMRecAds() {
    auto& m = Sdk();
    m.CreateMRec(MRecAdUnitId, engine::AdViewPosition::BottomCenter);
    // Keeps a second call from adding the handlers twice; the view is still created and loaded
    // again.
    if (unsubscribeMrec_.empty()) {
        Subscribe(unsubscribeMrec_, m.MRec.OnAdLoaded,
                  [this](const std::string&, const AdInfo&) { isMrecLoaded = true; });
        Subscribe(unsubscribeMrec_, m.MRec.OnAdLoadFailed,
                  [this](const std::string&, const AdErrorInfo&) { isMrecLoaded = false; });
        // The four notices share one type, which is what lets a single loop give them empty
        // handlers.
        for (auto* quiet : {&m.MRec.OnAdClicked, &m.MRec.OnAdRevenuePaid, &m.MRec.OnAdExpanded, &m.MRec.OnAdCollapsed})
            Subscribe(unsubscribeMrec_, *quiet, [](const std::string&, const AdInfo&) {});
    }
    // Loading comes after the subscriptions, so the outcome of this load reaches isMrecLoaded.
    m.LoadMRec(MRecAdUnitId);
}

void MaxAdNetwork::ShowMRec(const std::string& placement) {
    // A repeated call while the view is up is dropped, so one appearance logs one shown event.
    // HideMRec lowers the flag and lets the next call through.
    if (isMRecShowing) return;
    AnalyticsManager::LogMRecShownEvent(placement, AdNetwork::MaxAdNetwork);
    Sdk().ShowMRec(MRecAdUnitId);
    isMRecShowing = true;
}

void MaxAdNetwork::HideMRec() {
    if (!isMRecShowing) return;
    Sdk().HideMRec(MRecAdUnitId);
    isMRecShowing = false;
}

bool MaxAdNetwork::IsMrecAdLoaded() { return isMrecLoaded; }
