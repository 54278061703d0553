// EditorAdNetwork: a network without any SDK that writes log lines and pretends, for trying the game out.
#pragma once
#include "ads/IAdNetwork.h"

class EditorAdNetwork : public IAdNetwork {
    SPOKES_COMPONENT(EditorAdNetwork)
public:
    bool m_AdAvailable = false; // a pretend rewarded ad is ready

    void Visit(engine::FieldVisitor& v) override { VisitNetwork(v); }

    void Initialize() override;
    void LoadRewardedAd() override;
    bool IsRewardedAdLoaded() override { return m_AdAvailable; }
    void ShowRewardedAd(const std::string& placement, std::function<void(bool)> callback) override;
    void LoadInterstitialAd() override;
    bool IsInterstitialAdLoaded() override { return true; }
    bool IsBannerAdLoaded() override;
    bool IsMrecAdLoaded() override;
    void ShowInterstitial(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowMRec(const std::string& placement) override;
    void HideMRec() override;
    void ShowAppOpen() override;

private:
    engine::Routine AfterGameSeconds(double seconds, std::function<void()> then);
};
