// RemoteConfigService: the remote-configuration client. Registered defaults, a fetch of the served
// entries over the web-request worker (address: setting "urls.remote_config"), activation, and typed
// values; with the fetch time-out, minimum fetch interval and throttling (HTTP 429) of a real service.
// Every completion runs on the main thread, at the start of a later frame, never inside the call.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace engine {

class Object;
class WebRequests;
struct WebResponse;

enum class FetchOutcome { Completed, Faulted, Cancelled };
enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { Invalid = 0, Throttled = 1, Error = 2 };

struct ConfigSettings {
    // How long the client waits to reach the server; the answer itself may take up to kReadTimeoutSeconds.
    uint64_t fetchTimeoutMs = 60000;
    // A fetch younger than this is served from the last answer without asking the server.
    uint64_t minimumFetchIntervalMs = 12ull * 3600 * 1000;
};

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Failure; // nothing fetched yet: a failure, Invalid
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    double throttledEndTime = 0; // Unix seconds; 0 when not throttled
    double fetchTime = 0;        // Unix seconds of the last successful fetch; 0 before any
};

struct ConfigValue {
    std::string text;
    bool fromServer = false; // else a registered default, or nothing (empty text)
    const std::string& StringValue() const { return text; }
    // The text as a 64-bit integer; 0 when it is not one (a fraction is cut: "12.7" is 12).
    int64_t LongValue() const;
};

class RemoteConfigService final : public EngineSystem {
public:
    static constexpr double kReadTimeoutSeconds = 60;
    static constexpr double kFirstBackOffSeconds = 60; // a 429 without Retry-After; doubles each time
    static constexpr double kMaxBackOffSeconds = 4 * 3600;

    RemoteConfigService();
    ~RemoteConfigService() override;
    void OnInput() override;

    using Done = std::function<void()>;
    // Each call completes in a later frame; a completion whose owner (when given) is gone is dropped.
    void SetDefaultsAsync(std::map<std::string, std::string> defaults, Done done, const Object* owner = nullptr);
    void SetConfigSettingsAsync(ConfigSettings settings, Done done, const Object* owner = nullptr);
    // With the settings' minimum fetch interval as the cache expiry, or with the one given.
    void FetchAsync(std::function<void(FetchOutcome)> done, const Object* owner = nullptr);
    void FetchAsync(double cacheExpirationSeconds, std::function<void(FetchOutcome)> done,
                    const Object* owner = nullptr);
    // Makes the last fetched entries the active ones; done(true) when they differ from the active ones.
    void ActivateAsync(std::function<void(bool changed)> done, const Object* owner = nullptr);

    const ConfigInfo& Info() const { return info_; }
    const ConfigSettings& settings() const { return settings_; }
    // The active served value, else the registered default, else empty text.
    ConfigValue GetValue(const std::string& key) const;
    // Requests sent to the server so far (tests, the log).
    int requestsSent() const { return requestsSent_; }

private:
    struct Queued {
        std::function<void()> call;
        std::shared_ptr<bool> ownerAlive;
    };
    struct Waiter {
        std::function<void(FetchOutcome)> done;
        std::shared_ptr<bool> ownerAlive;
    };
    void Queue(std::function<void()> call, const Object* owner);
    void OnAnswer(const WebResponse& r);
    void FinishFetch(FetchOutcome outcome);
    void Throttle(double retryAfterSeconds);
    static double NowUnix();
    static double NowRun();

    ConfigSettings settings_;
    ConfigInfo info_;
    std::map<std::string, std::string> defaults_, fetched_, active_;
    bool haveFetched_ = false;
    bool inFlight_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // the web callback may outlive us
    double lastSuccessRun_ = -1;                                 // run seconds of the last successful fetch
    double throttledUntilRun_ = 0;                               // run seconds
    double backOff_ = kFirstBackOffSeconds;
    int requestsSent_ = 0;
    std::vector<Waiter> waiters_; // callers of the fetch in flight
    std::vector<Queued> queue_;
};

} // namespace engine
