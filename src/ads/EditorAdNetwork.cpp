// EditorAdNetwork: log lines and short pretend delays.
#include "ads/EditorAdNetwork.h"

#include "ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/tween/TweenSystem.h"

namespace {
// Stands in for an ad network by logging requests and faking their outcomes on timers. Initialize
// starts a rewarded load, which sets m_AdAvailable after a short wait; showing a rewarded ad
// clears the flag, reports success and loads again, so the cycle keeps itself going. The end of an
// interstitial is reported to AdsManager and not through a callback.
void Say(const std::string& line) { engine::Log::Info("ads", "[EditorAdNetwork] " + line); }
} // namespace

// Both parameters are taken by value so that they live in the coroutine's frame across the wait; a
// reference to the caller's temporary lambda would dangle by then.
engine::Routine EditorAdNetwork::AfterGameSeconds(double seconds, std::function<void()> then) {
    co_await engine::WaitForSeconds(seconds);
    if (then) then();
}

void EditorAdNetwork::Initialize() {
    Say("Initialize");
    LoadRewardedAd();
}

void EditorAdNetwork::LoadRewardedAd() {
    Say("LoadRewardedAd");
    StartRoutine(AfterGameSeconds(engine::Random::Range(0.5f, 1.0f), [this] { m_AdAvailable = true; }));
}

void EditorAdNetwork::ShowRewardedAd(const std::string& placement, std::function<void(bool)> callback) {
    Say("ShowRewardedAd.Placement: " + placement);
    // Cleared before the wait, so IsRewardedAdLoaded answers false until the reload below has
    // finished.
    m_AdAvailable = false;
    StartRoutine(AfterGameSeconds(0.3, [this, callback = std::move(callback)] {
        if (callback) callback(true);
        LoadRewardedAd();
    }));
}

void EditorAdNetwork::LoadInterstitialAd() { Say("LoadInterstitialAd"); }

void EditorAdNetwork::ShowInterstitial(const std::string& placement) {
    Say("ShowInterstitialPlacement: " + placement);
    engine::Tweens().DelayedCall(0.1f, [] {
        // The manager is looked up when the delay ends, not when the ad is requested, and a null
        // instance is skipped.
        if (AdsManager* manager = AdsManager::Instance()) manager->OnInterstitialClosed();
    });
}

void EditorAdNetwork::ShowBanner() { Say("ShowBanner"); }
void EditorAdNetwork::HideBanner() { Say("HideBanner"); }
void EditorAdNetwork::ShowMRec(const std::string& placement) { Say("ShowMRec" + placement); }
void EditorAdNetwork::HideMRec() { Say("HideMrec"); }
void EditorAdNetwork::ShowAppOpen() { Say("ShowAppOpen"); }

bool EditorAdNetwork::IsBannerAdLoaded() {
    Say("Is Banner Ad Loaded");
    return true;
}

bool EditorAdNetwork::IsMrecAdLoaded() {
    Say("Is Mrec Ad Loaded");
    return true;
}
