// AdConstants: ad unit identifiers kept for code that names them; nothing reads them (the adapter has its own).
#pragma once
#include <string>

struct AdConstants {
    static inline std::string bannerAdUnitId;
    static inline std::string topBannerAdUnitId;
    static inline std::string interstitialAdUnitId;
    static inline std::string rewardedAdUnitId;
};
