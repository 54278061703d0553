// AdsManager: pacing, the interstitial gate and its timeout, rewarded requests, the banner cycle,
// the MREC, and the app-open interstitial on return to the foreground.
#include "ads/AdsManager.h"

#include <malloc.h>

#include <exception>

#include "ads/RamInfo.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/FirebaseAnalyticsManager.h"
#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/serial/Resources.h"
#include "tools/ActionHelper.h"
#include "tools/Utility.h"

using engine::AdMediation;
using Keldrin::Tools::GlobalPrefs;

namespace {
// Decides when ads may appear and carries their outcome back to the game. Start checks
// connectivity and total memory and then initialises the network; the SDK's answer sets the ready
// flag and starts the banner loop. An interstitial passes device, level and clock checks, closes a
// gate and parks the caller's action, which a close, a display failure or a timeout later
// releases. Closing a rewarded ad goes through the same path, so both kinds share one pacing
// clock. While an MREC is up, its flag keeps the banner loop from bringing the banner back.
constexpr const char* kTag = "ads";
double Now() { return engine::Time::realtimeSinceStartup(); }
float TotalMemory() { return RamInfo::TotalRam(); }
// Labels "tried" events only: it names the networks that could serve the request, not the one that
// did.
AdNetwork TriedLabel(bool maxAvailable) { return maxAvailable ? AdNetwork::MaxAndAdmob : AdNetwork::AdmobOnly; }

// Registers a listener and stores the matching removal in the list, so OnDisable needs no ids. The
// notice is captured by reference and must outlive the list entry.
template <class Notice, class Fn> void Subscribe(std::vector<std::function<void()>>& list, Notice& notice, Fn fn) {
    const int id = notice.Add(std::move(fn));
    list.push_back([&notice, id] { notice.Remove(id); });
}
} // namespace

AdsManager* AdsManager::Instance() {
    if (AdsManager* known = m_Instance.Get()) return known;
    // A search that finds nothing leaves the reference empty, so callers must accept null and the
    // next call searches again.
    if (engine::World* world = engine::World::CurrentOrNull())
        m_Instance.Reset(world->FindObjectOfType<AdsManager>(true));
    return m_Instance.Get();
}

void AdsManager::Visit(engine::FieldVisitor& v) {
    v("BannerRefreshTime", BannerRefreshTime)("Init_MemoryThreshold", Init_MemoryThreshold);
    v("AdShow_MemoryThershold", AdShow_MemoryThershold)("adNetwork", adNetwork);
}

void AdsManager::Awake() {
    // Unconditional: with several managers, the last one to awake becomes the instance.
    m_Instance.Reset(this);
    // The network lives under the manager, and both outlive every scene change.
    if (IAdNetwork* network = adNetwork.Get(); network && network->transform().parent() != &transform())
        network->transform().SetParent(&transform(), true);
    // Only a root object is marked to persist; a manager placed under a parent is left to that
    // parent's lifetime.
    if (!transform().parent()) engine::Scenes().DontDestroyOnLoad(gameObject());
}

void AdsManager::OnDestroy() {
    // Zero means no listener was registered, which is the case when the object dies before Start.
    if (lowMemoryListener_) engine::Application::RemoveListener(lowMemoryListener_);
    lowMemoryListener_ = 0;
    // Clears the record only if it still points here, so destroying an older manager does not drop
    // a newer one.
    if (m_Instance.Get() == this) m_Instance.Reset();
}

void AdsManager::Start() {
    // The listener holds a Ref instead of this and checks it on each call, so a notice that finds
    // the manager gone does nothing.
    engine::Ref<AdsManager> self(this);
    lowMemoryListener_ = engine::Application::OnLowMemory([self] {
        if (AdsManager* m = self.Get()) m->OnLowMemory();
    });
    // Checked once, here: a device that is offline at this moment is not initialised later by this
    // class. Exactly 2048 MB passes.
    if (Utility::IsInternetReachable() && TotalMemory() >= kMinTotalMemoryMB) Initialize();
}

void AdsManager::OnEnable() {
    auto& sdk = AdMediation::Instance();
    Subscribe(unsubscribe_, sdk.OnSdkInitialized,
              [this](const engine::SdkConfiguration& c) { OnSdkInitialized(c.isSuccessfullyInitialized); });
    // Rewarded closings use the interstitial handler, so a rewarded ad also restarts the pacing
    // clock and restores the time scale.
    Subscribe(unsubscribe_, sdk.Rewarded.OnAdHidden,
              [this](const std::string& unit, const engine::AdInfo& info) { OnInterstitialClosed(unit, info); });
    Subscribe(unsubscribe_, sdk.Interstitial.OnAdHidden,
              [this](const std::string& unit, const engine::AdInfo& info) { OnInterstitialClosed(unit, info); });
    Subscribe(unsubscribe_, sdk.Interstitial.OnAdDisplayFailed,
              [this](const std::string&, const engine::AdErrorInfo&, const engine::AdInfo&) {
                  OnInterstitialDisplayFailed();
              });
    Subscribe(unsubscribe_, sdk.Banner.OnAdLoaded,
              [this](const std::string&, const engine::AdInfo&) { OnBannerLoaded(); });
    EventManager::OnAdmobAdClosed += EventHandler<void()>(this, &AdsManager::OnAdmobInterstitialClosed);
}

void AdsManager::OnDisable() {
    // Every removal runs before the list is cleared; a later OnEnable then starts from an empty
    // list and no notice is heard twice.
    for (auto& off : unsubscribe_)
        off();
    unsubscribe_.clear();
    EventManager::OnAdmobAdClosed -= EventHandler<void()>(this, &AdsManager::OnAdmobInterstitialClosed);
}

// ---- start-up ------------------------------------------------------------------------------

void AdsManager::Initialize() {
    // Strictly more is needed: with the default 400, a reading of 400 MB leaves the network
    // uninitialised and 401 MB starts it.
    if (GetAvailRam() > static_cast<float>(Init_MemoryThreshold)) {
        isMaxAvailable = true;
        if (IAdNetwork* network = adNetwork.Get()) {
            network->isAdmobOnly = false;
            network->Initialize();
        }
    }
    // Runs even when memory was too low. Starting the clock now means the first interstitial also
    // waits the full delay.
    lastDisplayInterstitialTime = Now();
    canShowAppOpenAd = true;
    GlobalPrefs::SetAppOpenCount(GlobalPrefs::AppOpenCount() + 1);
}

void AdsManager::OnSdkInitialized(bool success) {
    isMaxInitialized = success;
    // Started whatever the SDK's result was, since the calls inside test the flag themselves. The
    // handle check keeps a repeated notice from starting a second loop.
    if (!bannerCycle_) bannerCycle_ = StartRoutine(BannerCycle());
    engine::Log::Info(kTag, "Max:>>>>Max Init Success<<<<");
}

void AdsManager::OnLowMemory() {
    const size_t released = engine::Resources::UnloadUnusedAssets();
    malloc_trim(0); // hands freed heap back to the system
    engine::Log::Info(kTag, "low memory: released " + std::to_string(released) + " unused asset(s)");
}

float AdsManager::GetAvailRam() { return RamInfo::GetAvailableRam(); }

bool AdsManager::MemoryAllowsAds() {
    // The bounds differ: total memory may equal its minimum, while available memory must exceed
    // the threshold, so exactly 100 MB free fails at the default.
    return TotalMemory() >= kMinTotalMemoryMB && GetAvailRam() > static_cast<float>(AdShow_MemoryThershold);
}

bool AdsManager::DevicePasses() { return Utility::IsInternetReachable() && MemoryAllowsAds(); }

// ---- pacing --------------------------------------------------------------------------------

bool AdsManager::CanShowAdInThisLevel() const { return GlobalPrefs::LevelNo() + 1 > RemoteConfig::ad_start_level; }

bool AdsManager::IsInterCanBeSeenAfterLastInter() {
    // The level test adds one to the stored number: with ad_start_level 3, LevelNo 2 gives 3 > 3
    // and is refused, LevelNo 3 gives 4 > 3 and passes.
    if (!DevicePasses() || !CanShowAdInThisLevel()) return false;
    timePassedSinceLastInter = Now() - lastDisplayInterstitialTime;
    // Reaching the delay is enough: last ad at 100 s, now 130 s, delay 30 gives 30 >= 30, which
    // passes.
    return timePassedSinceLastInter >= RemoteConfig::interstitialAdDelay;
}

bool AdsManager::IsQuickInterCanBeSeenAfterLastInter() {
    // Unlike the normal check, this one leaves memory out but wants an ad already loaded, and it
    // compares against its own shorter-named delay setting, measured from the same clock.
    if (!Utility::IsInternetReachable() || !CanShowAdInThisLevel() || !IsInterstitialAdLoaded()) return false;
    timePassedSinceLastInter = Now() - lastDisplayInterstitialTime;
    return timePassedSinceLastInter >= RemoteConfig::interstitialQuickAdDelay;
}

// Makes the next interstitial wait the full delay again without one having been shown.
void AdsManager::ResetInterTime() { lastDisplayInterstitialTime = Now(); }

bool AdsManager::IsInterstitialAdLoaded() {
    IAdNetwork* network = adNetwork.Get();
    // False until the SDK has reported success, and false without a network, so callers may use
    // adNetwork after a true result.
    return isMaxInitialized && network && network->IsInterstitialAdLoaded();
}

bool AdsManager::IsRewardedAdLoaded() {
    IAdNetwork* network = adNetwork.Get();
    return isMaxAvailable && isMaxInitialized && network && network->IsRewardedAdLoaded();
}

// ---- interstitials -------------------------------------------------------------------------

bool AdsManager::CallInterstitial(AdsPlacement placement, std::function<void()> actionToCall, bool /*isQuickAd*/) {
    // A refusal here or at the pacing check below leaves the action unrun and logs no "tried"
    // event; the caller has to carry on by itself.
    if (!Utility::IsInternetReachable() || TotalMemory() < kMinTotalMemoryMB || !CanShowAdInThisLevel() ||
        GetAvailRam() <= static_cast<float>(AdShow_MemoryThershold))
        return false;
    try {
        if (!IsInterCanBeSeenAfterLastInter() || !canShowInterstitial) return false;
        AnalyticsManager::LogInterstitialTriedEvent(TriedLabel(isMaxAvailable));
        if (IsInterstitialAdLoaded() && canShowInterstitial) {
            // The action is stored and the gate closed before the network is asked, so a close
            // reported during that call already finds both in place.
            actionToCallOnInterstitialClose = std::move(actionToCall);
            canShowInterstitial = false;
            ShowInterstitial(AdsPlacementName(placement));
            // Stops any earlier timer first, so an old one cannot release the action that belongs
            // to this ad.
            StopTimeout();
            interstitialTimeoutCoroutine = StartRoutine(InterstitialTimeout());
            return true;
        }
        // Nothing was loaded, so the game continues at once. Gate and clock are untouched, and the
        // next call may try again without waiting.
        if (actionToCall) actionToCall();
        return false;
    } catch (const std::exception& e) {
        // Covers exceptions from the network and from an action run just above; they become an
        // analytics event and a false result instead of reaching the caller.
        FirebaseAnalyticsManager::LogStringEvent(std::string("crashlog: call_interstitial_") + e.what());
        return false;
    }
}

void AdsManager::ShowInterstitial(const std::string& placement) {
    // Stays false until three game seconds after a reported close.
    canShowAppOpenAd = false;
    if (isMaxAvailable && IsInterstitialAdLoaded()) {
        AnalyticsManager::LogInterstitialSuccessEvent(AdNetwork::MaxAdNetwork);
        adNetwork->ShowInterstitial(placement);
        AnalyticsManager::LogInterstitialShownEvent(placement, AdNetwork::MaxAdNetwork);
    } else {
        AnalyticsManager::LogInterstitialFailedEvent(isMaxAvailable ? AdNetwork::MaxAdNetwork : AdNetwork::AdmobOnly);
    }
}

engine::Routine AdsManager::InterstitialTimeout() {
    co_await engine::WaitForRealSeconds(kInterstitialTimeoutSeconds); // runs on at time scale 0
    // Dropped before the action runs: if the action asks for another ad, StopTimeout must not stop
    // the very routine it is being called from.
    interstitialTimeoutCoroutine = {};
    // A network that never reports the close must not refuse every later interstitial: the gate
    // reopens with the continuation. The pacing clock stays as it was.
    canShowInterstitial = true;
    engine::Log::Warning(kTag, "no close reported for the interstitial within 60 s; carrying on");
    RunContinuation();
}

// Callable at any time; an empty handle is skipped, and clearing it makes a second call do
// nothing.
void AdsManager::StopTimeout() {
    if (interstitialTimeoutCoroutine) StopRoutine(interstitialTimeoutCoroutine);
    interstitialTimeoutCoroutine = {};
}

void AdsManager::RunContinuation() {
    // The explicit null below is needed because a moved-from std::function is not guaranteed to be
    // empty.
    auto action = std::move(actionToCallOnInterstitialClose);
    actionToCallOnInterstitialClose = nullptr; // cleared first: exactly once, even if it asks for another ad
    if (action) action();
}

void AdsManager::OnInterstitialClosed() {
    StopTimeout();
    canShowInterstitial = true;
    // Gate and clock are settled before the action runs, so an action that asks for another ad is
    // measured from this close: 0 s have passed, and any positive delay refuses it.
    lastDisplayInterstitialTime = Now();
    RunContinuation();
    // Comes after the action, so the scale ends at 1 whatever the action set.
    engine::Time::SetTimeScale(1);
}

void AdsManager::OnInterstitialClosed(const std::string&, const engine::AdInfo&) {
    // Must come first: it restores the time scale, and the flag's delay below counts game time,
    // which stands still at scale 0.
    OnInterstitialClosed();
    SetAppOpenFlagLater();
}

void AdsManager::OnAdmobInterstitialClosed() {
    OnInterstitialClosed();
    SetAppOpenFlagLater();
}

void AdsManager::OnAppOpenDismissedEvent(const std::string&) { SetAppOpenFlagLater(); }

void AdsManager::SetAppOpenFlagLater() {
    // The delayed action may fire after the manager is gone, hence the checked Ref.
    engine::Ref<AdsManager> self(this);
    StartRoutine(ActionHelper::StartAction(
        [self] {
            if (AdsManager* m = self.Get()) m->canShowAppOpenAd = true;
        },
        static_cast<float>(kAppOpenFlagDelaySeconds)));
}

// No ad was seen, so the pacing clock keeps its value and another attempt need not wait out a new
// delay.
void AdsManager::OnInterstitialDisplayFailed() {
    StopTimeout();
    canShowInterstitial = true;
    RunContinuation();
}

void AdsManager::OnApplicationPause(bool paused) {
    if (paused) return;
    // Only returning to the foreground gets here. The grace period keeps early returns free of
    // ads: at 14 s nothing is shown, from 15 s the usual pacing decides.
    if (Now() >= kAppOpenGraceSeconds && IsInterCanBeSeenAfterLastInter() && canShowInterstitial &&
        RemoteConfig::enableAppOpen)
        CallInterstitial(AdsPlacement::int_app_open, nullptr, false);
}

void AdsManager::OnApplicationQuit() { AnalyticsManager::LogSessionEndEvent(); }

// ---- rewarded ------------------------------------------------------------------------------

void AdsManager::ShowRewardedAd(const std::string& placement, std::function<void(bool)> callback) {
    if (!Utility::IsInternetReachable() || !MemoryAllowsAds()) return;
    AnalyticsManager::LogRewardedVideoTriedEvent(TriedLabel(isMaxAvailable));
    try {
        // This also catches a null network, which is why the pointer is used unchecked further
        // down.
        if (!IsRewardedAdLoaded()) {
            engine::Log::Info(kTag, "IsMaxRewardedAdLoaded False");
            if (isMaxAvailable) AnalyticsManager::LogRewardedVideoFailedEvent(AdNetwork::MaxAdNetwork);
            engine::Log::Info(kTag, "IsAdmobRewardedAdLoaded False");
            // With Max available two failures are logged, one per network; without it only the
            // AdmobOnly one.
            AnalyticsManager::LogRewardedVideoFailedEvent(isMaxAvailable ? AdNetwork::AdmobAdNetwork
                                                                         : AdNetwork::AdmobOnly);
            if (callback) callback(false);
            return;
        }
        AnalyticsManager::LogRewardedVideoSuccessEvent(AdNetwork::MaxAdNetwork);
        IAdNetwork* network = adNetwork.Get();
        engine::Log::Info(kTag,
                          std::string(" >>> isMaxAvailable ") + network->name() + " (" + network->TypeName() + ")");
        canShowAppOpenAd = false;
        engine::Ref<AdsManager> self(this);
        // The lambda owns copies of what it needs, as the result may arrive long after this call.
        // Should the manager be gone by then, only the analytics event is skipped; the game's
        // callback still runs.
        network->ShowRewardedAd(placement, [self, placement, callback = std::move(callback)](bool success) {
            AdsManager* m = self.Get();
            if (success && m && m->isMaxAvailable)
                AnalyticsManager::LogRewardedVideoShownEvent(placement, AdNetwork::MaxAdNetwork);
            if (callback) callback(success);
        });
    } catch (const std::exception& e) {
        FirebaseAnalyticsManager::LogStringEvent(std::string("crashlog: call_rewarded_") + e.what());
    }
}

// ---- banner and MREC -----------------------------------------------------------------------

engine::Routine AdsManager::BannerCycle() {
    // Not on the first scene: the banner starts once the game has moved past it. Level scenes are
    // loaded by name and have no build index (-1); they count as past it too.
    auto pastFirstScene = [] {
        engine::Scene* active = engine::Scenes().GetActiveScene();
        return active && active->buildIndex() != 0;
    };
    // The first refresh comes one game second after this condition holds, the following ones at
    // about 11 s, 21 s and so on.
    co_await engine::WaitUntil(pastFirstScene);
    co_await engine::WaitForSeconds(1);
    for (;;) {
        RefreshBannerAd();
        co_await engine::WaitForSeconds(kBannerCycleSeconds);
    }
}

void AdsManager::RefreshBannerAd() {
    // Without this test the loop would put the banner back beside a visible MREC.
    if (isMrecShowing) return;
    HideBanner();
    ShowBanner();
}

void AdsManager::HideBanner() {
    if (isMaxInitialized && adNetwork) adNetwork->HideBanner();
}

void AdsManager::ShowBanner() {
    // A refused device logs nothing, so banner "tried" events count only requests that passed the
    // check.
    if (!DevicePasses()) return;
    AnalyticsManager::LogBannerTriedEvent(TriedLabel(isMaxAvailable));
    if (isMaxInitialized && adNetwork && adNetwork->IsBannerAdLoaded()) {
        if (isMaxAvailable) AnalyticsManager::LogBannerLoadSuccessEvent(AdNetwork::MaxAdNetwork);
        adNetwork->ShowBanner();
    } else {
        // Logged for MaxAdNetwork even when Max is unavailable; the second event then carries
        // AdmobOnly.
        AnalyticsManager::LogBannerLoadFailedEvent(AdNetwork::MaxAdNetwork);
        AnalyticsManager::LogBannerLoadFailedEvent(isMaxAvailable ? AdNetwork::AdmobAdNetwork : AdNetwork::AdmobOnly);
    }
}

void AdsManager::OnBannerLoaded() {
    // Shows a banner as soon as it loads instead of at the next cycle, with no device check and no
    // events. One that loads under an MREC waits.
    if (!isMrecShowing && adNetwork) adNetwork->ShowBanner();
}

void AdsManager::ShowMRec(const std::string& placement) {
    if (!Utility::IsInternetReachable() || TotalMemory() < kMinTotalMemoryMB) return;
    // Set before the load check, so even when no MREC is loaded the banner loop stays idle until
    // HideMRec.
    isMrecShowing = true;
    AnalyticsManager::LogMrecTriedEvent(TriedLabel(isMaxAvailable));
    HideBanner();
    if (isMaxAvailable && adNetwork && adNetwork->IsMrecAdLoaded()) {
        AnalyticsManager::LogMrecLoadSuccessEvent(AdNetwork::MaxAdNetwork);
        adNetwork->ShowMRec(placement);
    } else {
        AnalyticsManager::LogMrecLoadFailedEvent(AdNetwork::MaxAdNetwork);
        AnalyticsManager::LogMrecLoadFailedEvent(isMaxAvailable ? AdNetwork::AdmobAdNetwork : AdNetwork::AdmobOnly);
    }
}

void AdsManager::HideMRec(const std::string& placement) {
    // Cleared first, so the loop and the load notice may show the banner again.
    isMrecShowing = false;
    AnalyticsManager::LogMRecHideEvent(placement);
    if (isMaxInitialized && adNetwork) adNetwork->HideMRec();
    // Brings the banner back now rather than up to ten seconds later at the next cycle.
    ShowBanner();
}

// ---- test hooks ----------------------------------------------------------------------------

void AdsManager::ShowInter() {
    // Bypasses CallInterstitial, so the gate stays open, no timer starts and no action is stored.
    if (adNetwork) adNetwork->ShowInterstitial("test_inter");
}
void AdsManager::ShowRewarded() {
    // The outcome is discarded: the callback does nothing.
    if (adNetwork) adNetwork->ShowRewardedAd("test_rv", [](bool) {});
}
void AdsManager::ShowMaxBanner() {
    if (adNetwork) adNetwork->ShowBanner();
}
void AdsManager::HideMaxBanner() {
    if (adNetwork) adNetwork->HideBanner();
}
void AdsManager::ShowMrecBanner() {
    // Leaves isMrecShowing alone, so the banner loop goes on during this test.
    if (adNetwork) adNetwork->ShowMRec("test");
}
