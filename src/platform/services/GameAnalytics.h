// GameAnalytics: our stand-in for the game-analytics service; every event goes to the event store.
#pragma once
#include <optional>
#include <string>

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Show, Clicked, FailedShow, RewardReceived };
enum class AdType { RewardedVideo, Interstitial, Banner };

class GameAnalytics {
public:
    static constexpr const char* kService = "game_analytics";
    // Keys come from settings; the key itself is never logged.
    static void Initialize(const std::string& gameKey, const std::string& secretKey);
    static bool IsInitialized();

    // Ids of ":"-separated parts, e.g. "level_completed:level_5".
    static void NewDesignEvent(const std::string& eventId);
    // One to three names; the score is optional.
    static void NewProgressionEvent(ProgressionStatus status, const std::string& p1, const std::string& p2 = "",
                                    const std::string& p3 = "", std::optional<int> score = std::nullopt);
    static void NewAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement);
    // Revenue data from the ad network's impressions (JSON text as the network reports it).
    static void SubscribeToImpressions();
    static bool SubscribedToImpressions();
};

const char* ToString(ProgressionStatus s);
const char* ToString(AdAction a);
const char* ToString(AdType t);

} // namespace engine
