// MaxAdNetwork: the adapter over the ad-mediation SDK: ad unit identifiers, loading the next ad as
// soon as one is used, retries with a growing delay, the banner, and the reward handed back on the
// main thread.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads/IAdNetwork.h"

class MaxAdNetwork : public IAdNetwork {
    SPOKES_COMPONENT(MaxAdNetwork)
public:
    // Until the SDK reports its initialisation, only this interstitial identifier is set.
    static constexpr const char* kDefaultInterstitialAdUnitId = "5c1e0a7d93b2f468";
    // The app's identifiers and key are settings.
    static constexpr const char* kSdkKeySetting = "ads.sdk_key";
    static constexpr const char* kBannerIdSetting = "ads.banner_ad_unit_id";
    static constexpr const char* kInterstitialIdSetting = "ads.interstitial_ad_unit_id";
    static constexpr const char* kRewardedIdSetting = "ads.rewarded_ad_unit_id";

    std::function<void(bool)> actionToCallOnRewardedAdReceivedReward;
    std::string bannerAdUnitId;
    std::string topBannerAdUnitId; // not consulted
    std::string interstitialAdUnitId = kDefaultInterstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string MRecAdUnitId;
    bool _maxInitComplete = false;
    bool isBannerLoaded = false;
    bool isMrecLoaded = false;
    int rewardedAdRetryAttempt = 0;
    int interAdRetryAttempt = 0;
    float RamThreshold = 600; // not consulted
    bool rewardVideoFlag = false;
    bool isMRecShowing = false;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Initialize() override;
    void LoadRewardedAd() override;
    bool IsRewardedAdLoaded() override;
    // The callback replaces any stored one: only the latest caller gets the reward.
    void ShowRewardedAd(const std::string& placement, std::function<void(bool)> callback) override;
    void LoadInterstitialAd() override;
    bool IsInterstitialAdLoaded() override;
    bool IsBannerAdLoaded() override;
    bool IsMrecAdLoaded() override;
    void ShowInterstitial(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowMRec(const std::string& placement) override;
    void HideMRec() override;
    void ShowAppOpen() override {}

    void InitializeBannerAds();
    // No caller in the game: creates the MREC view, subscribes to its notices and loads it.
    void InitializeMRecAds();

    // Seconds of game time before the next try after a failed load, or a negative number when
    // no retry is scheduled (the attempt counter rises to 7 and stops).
    static double RetryDelay(int& attempt);

private:
    void OnSdkInitialized(bool success);
    engine::Routine StartUpLoading();
    engine::Routine RetryAfter(double seconds, bool interstitial);
    void Guarded(const char* tag, const std::function<void()>& call);

    std::vector<std::function<void()>> unsubscribe_, unsubscribeMrec_;
};
