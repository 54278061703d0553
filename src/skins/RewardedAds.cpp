// RewardedAds: the installed rewarded-ad request.
#include "skins/RewardedAds.h"

#include "platform/core/Log.h"

namespace {
// Holds the single ad request in a function-local static, built on first use; Show forwards to it
// or, when none is installed, logs a warning and drops the callback without calling it.
RewardedAds::Request& Provider() {
    static RewardedAds::Request request;
    return request;
}
} // namespace

void RewardedAds::SetProvider(Request request) { Provider() = std::move(request); }
bool RewardedAds::HasProvider() { return static_cast<bool>(Provider()); }

void RewardedAds::Show(const std::string& placement, std::function<void(bool)> callback) {
    if (!Provider()) {
        engine::Log::Warning("skins", "no advertising service for " + placement);
        return;
    }
    Provider()(placement, std::move(callback));
}
