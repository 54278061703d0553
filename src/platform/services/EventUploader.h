// EventUploader: sends unsent analytics events to the collector in batches, off the game's thread.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class EventStore;

class EventUploader {
public:
    // The setting intervalSeconds comes from; named when its value is refused.
    static constexpr const char* kIntervalKey = "analytics.upload_interval_seconds";
    struct Options {
        std::string url; // empty: nothing leaves the machine
        std::vector<std::string> services{"game_analytics", "event_analytics", "platform_analytics", "attribution"};
        size_t batchSize = 200;
        // Start puts any value outside its range (NaN included) back to the default here, with a warning.
        double intervalSeconds = 10;       // between successful rounds; 0.01 to 86400
        double firstBackoffSeconds = 2;    // doubled after every failure; 0.01 to 3600
        double maxBackoffSeconds = 300;    // first backoff to 86400
        double requestTimeoutSeconds = 15; // 0.1 to 3600
    };
    // POSTs body (a JSON array) to url, blocking the uploader's thread. Returns the HTTP status, or a
    // negative number when no answer came. It must give up within the timeout, and at once when stop is
    // requested, so Stop() never waits for a silent collector.
    using Transport =
        std::function<int(const std::string& url, const std::string& body, double timeoutSeconds, std::stop_token)>;

    EventUploader(EventStore& store, Transport transport);
    ~EventUploader();
    EventUploader(const EventUploader&) = delete;
    EventUploader& operator=(const EventUploader&) = delete;

    // Starts the background thread; does nothing (false) without a collector address.
    bool Start(Options options);
    // Returns promptly: a request in flight is abandoned and its events stay unsent.
    void Stop();
    bool running() const { return thread_.joinable(); }
    // Ask for a round now (tests, quit).
    void Kick();

    // The options as Start accepted them.
    const Options& options() const { return options_; }
    uint64_t batchesSent() const { return batchesSent_; }
    uint64_t failures() const { return failures_; }
    uint64_t rounds() const { return rounds_; }
    // Rows that cannot be encoded: marked refused in the store and never retried.
    uint64_t refused() const { return refused_; }
    double currentBackoff() const { return backoff_; }

private:
    void Loop(const std::stop_token& stop);
    bool RunRound(const std::stop_token& stop); // false on a failed send

    EventStore& store_;
    Transport transport_;
    Options options_;
    std::mutex mutex_;
    std::condition_variable_any cv_;
    bool kicked_ = false;
    bool failing_ = false; // uploader thread only: one log line per run of failures
    bool threw_ = false;   // uploader thread only: one log line per run of unexpected errors
    std::atomic<uint64_t> batchesSent_{0}, failures_{0}, rounds_{0}, refused_{0};
    std::atomic<double> backoff_{0};
    std::jthread thread_; // last: stopped and joined before the rest goes
};

// The uploader's transport over the shared HTTP layer (WebTransport). Honours
// network.reachability = offline for every host but loopback, as WebRequests does.
EventUploader::Transport CreateWebUploadTransport();

} // namespace engine
