// RemoteConfigService: fetches over WebRequests, keeps defaults, fetched and active entries apart.
#include "platform/services/RemoteConfigService.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/serial/Settings.h"
#include "platform/services/ServedEntries.h"
#include "platform/services/WebRequests.h"

namespace engine {

namespace {

// Keeps configuration texts in three maps: a good answer to a web request replaces the fetched
// entries, activation copies those over the active ones, and a lookup tries active before default.
// Callers of a fetch gather in one list that a single answer serves, while other completions wait
// in a queue that OnInput drains each frame. Cached and throttled fetches finish through that
// queue too. A fetch alone therefore changes no value that GetValue returns; activation must run
// after it.
constexpr const char* kRcTag = "remoteconfig";

// Retry-After in seconds; an HTTP date or anything else gives -1 (the back-off decides).
double RetryAfterSeconds(const std::string& header) {
    long long seconds = -1;
    auto [end, ec] = std::from_chars(header.data(), header.data() + header.size(), seconds);
    // The whole header must be one number: "120" gives 120, while "120s" stops short of the end
    // and gives -1, as does "0". The cap below limits the wait to one day.
    if (ec != std::errc() || end != header.data() + header.size() || seconds < 1) return -1;
    return static_cast<double>(std::min<long long>(seconds, 86400));
}

} // namespace

int64_t ConfigValue::LongValue() const {
    int64_t v = 0;
    const char* begin = text.data();
    const char* stop = begin + text.size();
    // Parsing stops at the first character that is no digit, so "12.7" ends at the dot and gives
    // 12, while "12px" gives 0. A number outside the 64-bit range sets ec and gives 0 too.
    auto [end, ec] = std::from_chars(begin, stop, v);
    if (ec != std::errc() || end == begin) return 0;
    if (end != stop && *end != '.') return 0;
    return v;
}

RemoteConfigService::RemoteConfigService() = default;
RemoteConfigService::~RemoteConfigService() { *alive_ = false; }

// Unix time goes only into the info shown to callers; cache age and throttling compare run-clock
// readings, so the two must not be mixed.
double RemoteConfigService::NowUnix() { return static_cast<double>(Clock::UnixSeconds()); }
double RemoteConfigService::NowRun() { return Time::unscaledTime(); }

void RemoteConfigService::Queue(std::function<void()> call, const Object* owner) {
    queue_.push_back(Queued{std::move(call), owner ? owner->AliveToken() : nullptr});
}

void RemoteConfigService::OnInput() {
    if (queue_.empty()) return;
    std::vector<Queued> batch;
    batch.swap(queue_); // what these calls queue waits for the next frame
    for (auto& q : batch) {
        if (q.ownerAlive && !*q.ownerAlive) continue;
        try {
            q.call();
        } catch (const std::exception& e) {
            Log::Error(kRcTag, std::string("a completion threw: ") + e.what());
        }
    }
}

void RemoteConfigService::SetDefaultsAsync(std::map<std::string, std::string> defaults, Done done,
                                           const Object* owner) {
    defaults_ = std::move(defaults);
    Queue(
        [done = std::move(done)] {
            if (done) done();
        },
        owner);
}

void RemoteConfigService::SetConfigSettingsAsync(ConfigSettings settings, Done done, const Object* owner) {
    settings_ = settings;
    Queue(
        [done = std::move(done)] {
            if (done) done();
        },
        owner);
}

void RemoteConfigService::FetchAsync(std::function<void(FetchOutcome)> done, const Object* owner) {
    FetchAsync(static_cast<double>(settings_.minimumFetchIntervalMs) / 1000.0, std::move(done), owner);
}

void RemoteConfigService::FetchAsync(double cacheExpirationSeconds, std::function<void(FetchOutcome)> done,
                                     const Object* owner) {
    // Added before any decision, because each path below ends in FinishFetch, which answers the
    // whole list.
    waiters_.push_back(Waiter{std::move(done), owner ? owner->AliveToken() : nullptr});
    if (inFlight_) return; // joins the fetch under way; the status reads pending meanwhile
    const double now = NowRun();
    // With the default interval, 43200000 ms, an answer is reused for 43200 s; an expiry of 0
    // skips the cache. This comes before the throttle test, so a fresh answer still counts as
    // success during a back-off.
    if (haveFetched_ && lastSuccessRun_ >= 0 && now - lastSuccessRun_ < cacheExpirationSeconds) {
        info_.lastFetchStatus = LastFetchStatus::Success; // the last answer is fresh enough
        Queue([this] { FinishFetch(FetchOutcome::Completed); }, nullptr);
        return;
    }
    if (now < throttledUntilRun_) {
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.lastFetchFailureReason = FetchFailureReason::Throttled;
        Queue([this] { FinishFetch(FetchOutcome::Faulted); }, nullptr);
        return;
    }
    const std::string url = Settings::GetString("urls.remote_config");
    // The floor keeps the limit above zero, where a request would fall back to the limit of the
    // whole exchange. The default 60000 ms gives 60 s to connect and 120 s in all.
    const double connect = std::max(0.001, static_cast<double>(settings_.fetchTimeoutMs) / 1000.0);
    WebRequest request = WebRequest::Get(url, connect + kReadTimeoutSeconds);
    request.connectTimeoutSeconds = connect;
    request.headers.emplace_back("Accept", "application/json");
    inFlight_ = true;
    info_.lastFetchStatus = LastFetchStatus::Pending;
    ++requestsSent_;
    std::shared_ptr<bool> alive = alive_;
    World::Current().GetSystem<WebRequests>().Send(std::move(request), [this, alive](const WebResponse& r) {
        if (*alive) OnAnswer(r);
    });
}

void RemoteConfigService::OnAnswer(const WebResponse& r) {
    inFlight_ = false;
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastFetchFailureReason = FetchFailureReason::Error;
    if (r.status == 429) {
        Throttle(RetryAfterSeconds(r.Header("Retry-After")));
        FinishFetch(FetchOutcome::Faulted);
        return;
    }
    if (!r.ok()) {
        Log::Warning(kRcTag,
                     std::string("fetch failed: ") + WebResultName(r.result) + (r.error.empty() ? "" : ", " + r.error));
        FinishFetch(FetchOutcome::Faulted);
        return;
    }
    ServedEntries served;
    std::string error;
    if (!ServedEntries::Parse(r.body, served, error)) {
        Log::Warning(kRcTag, "the served entries were refused: " + error);
        FinishFetch(FetchOutcome::Faulted);
        return;
    }
    for (const auto& why : served.skipped)
        Log::Warning(kRcTag, "served entry left out: " + why);
    // Replaces the map whole: a key the server no longer sends goes away at the next activation.
    fetched_ = std::move(served.values);
    haveFetched_ = true;
    lastSuccessRun_ = NowRun();
    backOff_ = kFirstBackOffSeconds;
    info_.lastFetchStatus = LastFetchStatus::Success;
    info_.fetchTime = NowUnix();
    info_.throttledEndTime = 0;
    FinishFetch(FetchOutcome::Completed);
}

void RemoteConfigService::Throttle(double retryAfterSeconds) {
    double wait = retryAfterSeconds;
    // Without a usable Retry-After the waits run 60, 120, 240 and on to 7680 s, then stay at 14400
    // until a fetch succeeds.
    if (wait < 0) {
        wait = backOff_;
        backOff_ = std::min(backOff_ * 2, kMaxBackOffSeconds);
    }
    throttledUntilRun_ = NowRun() + wait;
    info_.lastFetchFailureReason = FetchFailureReason::Throttled;
    info_.throttledEndTime = NowUnix() + wait;
    Log::Warning(kRcTag,
                 "the server is throttling fetches; the next one waits " + std::to_string(std::lround(wait)) + " s");
}

void RemoteConfigService::FinishFetch(FetchOutcome outcome) {
    std::vector<Waiter> waiters;
    // Emptied first, so a completion that fetches again joins a new list instead of changing the
    // one being walked.
    waiters.swap(waiters_);
    for (auto& w : waiters) {
        if ((w.ownerAlive && !*w.ownerAlive) || !w.done) continue;
        try {
            w.done(outcome);
        } catch (const std::exception& e) {
            Log::Error(kRcTag, std::string("a fetch completion threw: ") + e.what());
        }
    }
}

void RemoteConfigService::ActivateAsync(std::function<void(bool)> done, const Object* owner) {
    Queue(
        [this, done = std::move(done)] {
            // Compared before the copy, which would make both maps equal. With nothing fetched yet
            // the active map stays and done gets false.
            const bool changed = haveFetched_ && fetched_ != active_;
            if (haveFetched_) active_ = fetched_;
            if (done) done(changed);
        },
        owner);
}

ConfigValue RemoteConfigService::GetValue(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return {it->second, true};
    if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, false};
    return {};
}

} // namespace engine
