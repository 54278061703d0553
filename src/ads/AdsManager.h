// AdsManager: the one place the game asks for advertisements. It decides whether one may be shown
// now (device, connectivity, level, time since the last full-screen ad, one already in progress),
// asks its ad network, hands the outcome back and reports every step to analytics.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ads/AdsPlacement.h"
#include "ads/IAdNetwork.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/AdMediation.h"

class AdsManager : public engine::Behaviour {
    SPOKES_COMPONENT(AdsManager)
public:
    static constexpr double kInterstitialTimeoutSeconds = 60; // real time
    static constexpr double kAppOpenGraceSeconds = 15;        // real time since the app started
    static constexpr double kAppOpenFlagDelaySeconds = 3;     // game time
    static constexpr double kBannerCycleSeconds = 10;         // game time; BannerRefreshTime is not used
    static constexpr float kMinTotalMemoryMB = 2048;

    bool canShowInterstitial = true; // false from the start of an interstitial until its closing
    bool canShowAppOpenAd = false;   // kept for its readers; nothing in the pacing reads it
    int32_t BannerRefreshTime = 10;
    double timePassedSinceLastInter = 0;
    std::function<void()> actionToCallOnInterstitialClose;
    // The pacing reference, in seconds of the engine's real clock (the virtual clock in headless runs).
    double lastDisplayInterstitialTime = 0;
    int32_t Init_MemoryThreshold = 400;
    int32_t AdShow_MemoryThershold = 100;
    engine::Ref<IAdNetwork> adNetwork;
    bool isMaxInitialized = false;
    bool isMaxAvailable = false;
    engine::RoutineHandle interstitialTimeoutCoroutine;
    bool isMrecShowing = false;

    // The single instance: the one recorded at creation, else the first found among loaded objects.
    static AdsManager* Instance();

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Initialises the network when more than Init_MemoryThreshold MB are free; starts the pacing clock.
    void Initialize();

    // True when an interstitial was started: actionToCall then runs exactly once, on the close,
    // on a display failure, or 60 s of real time later. False when refused (the action does not
    // run) or when nothing is loaded (the action has run by the time this returns).
    bool CallInterstitial(AdsPlacement placement, std::function<void()> actionToCall, bool isQuickAd);
    bool IsInterCanBeSeenAfterLastInter();
    bool IsQuickInterCanBeSeenAfterLastInter();
    bool CanShowAdInThisLevel() const;
    bool IsInterstitialAdLoaded();
    // The callback gets true once the reward is earned, false at once when nothing is loaded, and
    // nothing at all when the device check refuses, the ad fails to show or is closed early.
    void ShowRewardedAd(const std::string& placement, std::function<void(bool)> callback);
    bool IsRewardedAdLoaded();

    void ShowBanner();
    void HideBanner();
    void RefreshBannerAd();
    void ShowMRec(const std::string& placement);
    void HideMRec(const std::string& placement);

    void ResetInterTime();
    void SetRamThreshold(int threshold) { AdShow_MemoryThershold = threshold; }
    float GetAvailRam();

    // The closing of a full-screen ad.
    void OnInterstitialClosed();
    void OnInterstitialClosed(const std::string& args, const engine::AdInfo& info);
    void OnAdmobInterstitialClosed();
    void OnAppOpenDismissedEvent(const std::string& adUnitId);
    void ShowAppOpenAd() {}

    // Test hooks: straight to the network, no checks.
    void ShowInter();
    void ShowRewarded();
    void ShowMaxBanner();
    void HideMaxBanner();
    void ShowMrecBanner();
    void ShowMobInter() {}
    void ShowMobRewarded() {}
    void ShowMobBanner() {}
    void HideMobBanner() {}
    void ShowMobMrecBanner() {}
    void HideMobMrecBanner() {}
    void HideMrecBanner() {}

private:
    void ShowInterstitial(const std::string& placement);
    void OnInterstitialDisplayFailed();
    void OnSdkInitialized(bool success);
    void OnBannerLoaded();
    void OnLowMemory();
    // The full device check: internet, total memory, available memory.
    bool DevicePasses();
    bool MemoryAllowsAds();
    void StopTimeout();
    void RunContinuation();
    void SetAppOpenFlagLater();
    engine::Routine InterstitialTimeout();
    engine::Routine BannerCycle();
    engine::Routine AfterGameSeconds(double seconds, std::function<void()> then);

    std::vector<std::function<void()>> unsubscribe_;
    engine::RoutineHandle bannerCycle_;
    int lowMemoryListener_ = 0;
    static inline engine::Ref<AdsManager> m_Instance;
};
