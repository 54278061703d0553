// RewardedAds: how the skins reach the advertising manager, which comes later in the module order:
// the app installs the manager's rewarded request here; without one, nothing is ever granted.
#pragma once
#include <functional>
#include <string>

class RewardedAds {
public:
    // callback(true) once the reward is earned; false, or no call at all, otherwise.
    using Request = std::function<void(const std::string& placement, std::function<void(bool)> callback)>;
    static void SetProvider(Request request);
    static bool HasProvider();
    static void Show(const std::string& placement, std::function<void(bool)> callback);
};
