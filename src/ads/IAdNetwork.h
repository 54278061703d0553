// IAdNetwork: what the ad manager asks of an ad network; each adapter overrides every operation.
#pragma once
#include <functional>
#include <string>

#include "platform/core/Component.h"

class IAdNetwork : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "IAdNetwork";

    std::function<void(bool)> m_RewardedVideoAdCallback; // reserved; nothing uses it
    bool initComplete = false;                           // a banner has loaded
    bool isAdmobOnly = false;                            // cleared by the manager before it initialises the network
    bool debugLogs = false;                              // not consulted

    void VisitNetwork(engine::FieldVisitor& v);

    virtual void Initialize() = 0;
    virtual void LoadRewardedAd() = 0;
    virtual bool IsRewardedAdLoaded() = 0;
    virtual void ShowRewardedAd(const std::string& placement, std::function<void(bool)> callback) = 0;
    virtual void LoadInterstitialAd() = 0;
    virtual bool IsInterstitialAdLoaded() = 0;
    virtual bool IsBannerAdLoaded() = 0;
    virtual bool IsMrecAdLoaded() = 0;
    virtual void ShowInterstitial(const std::string& placement) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowMRec(const std::string& value) = 0;
    virtual void HideMRec() = 0;
    virtual void ShowAppOpen() = 0;
};
