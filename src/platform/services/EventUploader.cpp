// EventUploader: batches as a JSON array by POST, marked sent on a 2xx answer, exponential backoff.
#include "platform/services/EventUploader.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/services/EventEncoding.h"
#include "platform/services/EventStore.h"
#include "platform/services/WebTransport.h"

namespace engine {

namespace {
constexpr const char* kTag = "analytics";

// A wait of 0, a negative one or NaN would spin the thread, and one too long for the clock overflows
// into the same; anything outside [lo, hi] falls back to the default.
void KeepInRange(double& value, double lo, double hi, double fallback, const std::string& name) {
    if (value >= lo && value <= hi) return; // false for NaN too
    std::ostringstream line;
    line << name << " is " << value << "; it must be between " << lo << " and " << hi << " seconds; using " << fallback;
    Log::Warning(kTag, line.str());
    value = fallback;
}
} // namespace

EventUploader::EventUploader(EventStore& store, Transport transport)
    : store_(store), transport_(std::move(transport)) {}

EventUploader::~EventUploader() { Stop(); }

bool EventUploader::Start(Options options) {
    Stop();
    if (options.url.empty()) return false;
    options_ = std::move(options);
    options_.batchSize = std::max<size_t>(options_.batchSize, 1);
    const Options defaults;
    KeepInRange(options_.intervalSeconds, 0.01, 86400, defaults.intervalSeconds, kIntervalKey);
    KeepInRange(options_.firstBackoffSeconds, 0.01, 3600, defaults.firstBackoffSeconds, "the first upload backoff");
    KeepInRange(options_.maxBackoffSeconds, options_.firstBackoffSeconds, 86400,
                std::max(defaults.maxBackoffSeconds, options_.firstBackoffSeconds), "the longest upload backoff");
    KeepInRange(options_.requestTimeoutSeconds, 0.1, 3600, defaults.requestTimeoutSeconds, "the upload timeout");
    backoff_ = 0;
    failing_ = false;
    thread_ = std::jthread([this](const std::stop_token& stop) { Loop(stop); });
    return true;
}

void EventUploader::Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop(); // wakes the wait below and the transport's wait
    thread_.join();
}

void EventUploader::Kick() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        kicked_ = true;
    }
    cv_.notify_all();
}

bool EventUploader::RunRound(const std::stop_token& stop) {
    ++rounds_;
    while (!stop.stop_requested()) {
        const auto batch = store_.UnsentBatch(options_.batchSize, options_.services);
        if (batch.empty()) return true;
        std::string body = "[";
        std::vector<int64_t> seqs, refused;
        for (const auto& e : batch) {
            EncodedEvent encoded = EncodeEventForUpload(e.seq, e.service, e.type, e.name, e.params, e.at);
            if (!encoded.ok) {
                if (refused_ == 0 && refused.empty())
                    Log::Error(kTag, "analytics event " + std::to_string(e.seq) + " cannot be uploaded (" +
                                         encoded.refusal + "); it and any like it stay in the store, marked refused");
                refused.push_back(e.seq);
                continue;
            }
            if (!seqs.empty()) body += ',';
            body += encoded.json;
            seqs.push_back(e.seq);
        }
        body += ']';
        // Marked first: whatever the collector says, they must not come back next round. A store that
        // cannot take the marks would hand the same rows over again at once, so the round ends there.
        if (!store_.MarkRefused(refused)) return true;
        refused_ += refused.size();
        if (seqs.empty()) continue;
        const int status = transport_ ? transport_(options_.url, body, options_.requestTimeoutSeconds, stop) : -1;
        if (stop.stop_requested()) return true; // an abandoned request says nothing about the collector
        if (status < 200 || status > 299) {
            ++failures_;
            if (!failing_)
                Log::Warning(kTag, "upload of " + std::to_string(seqs.size()) + " analytics events failed (" +
                                       (status < 0 ? std::string("no answer") : "HTTP " + std::to_string(status)) +
                                       "); retrying with backoff");
            failing_ = true;
            return false;
        }
        ++batchesSent_;
        if (!store_.MarkSent(seqs)) return true; // they go again next round
        if (failing_) Log::Info(kTag, "analytics upload works again");
        failing_ = false;
    }
    return true;
}

void EventUploader::Loop(const std::stop_token& stop) {
    double wait = 0; // the first round goes at once
    while (!stop.stop_requested()) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cv_.wait_for(lock, stop, std::chrono::duration<double>(wait), [&] { return kicked_; });
            if (stop.stop_requested()) break;
            kicked_ = false;
        }
        bool ok = false;
        try {
            ok = RunRound(stop);
            threw_ = false;
        } catch (const std::exception& e) {
            // Nothing may escape this thread: it would end the game. The round counts as failed.
            if (!threw_) Log::Error(kTag, std::string("analytics upload round failed: ") + e.what());
            threw_ = true;
        }
        if (ok) {
            backoff_ = 0;
            wait = options_.intervalSeconds;
        } else {
            double next = backoff_ == 0 ? options_.firstBackoffSeconds : backoff_ * 2;
            backoff_ = std::min(next, options_.maxBackoffSeconds);
            wait = backoff_;
        }
    }
    if (refused_ > 1) Log::Warning(kTag, std::to_string(refused_) + " analytics events refused for upload this run");
}

// ---- transport over WebTransport ----

namespace {

bool IsLoopbackUrl(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (authority.empty()) return false;
    std::string host =
        authority[0] == '[' ? authority.substr(0, authority.find(']') + 1) : authority.substr(0, authority.find(':'));
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// One request at a time (the uploader's thread is the only caller); the transport's worker hands the
// answer over through the sink.
class WebPoster {
public:
    int Post(const std::string& url, const std::string& body, double timeoutSeconds, const std::stop_token& stop) {
        if (Application::GetReachabilityMode() == ReachabilityMode::Offline && !IsLoopbackUrl(url)) return -1;
        bool aborted = false;
        std::stop_callback onStop(stop, [&] {
            std::lock_guard lock(mutex_);
            aborted = true;
            cv_.notify_all();
        });
        std::unique_lock lock(mutex_);
        if (aborted) return -1;
        if (!transport_)
            transport_ =
                CreateCurlTransport([this](uint64_t id, WebResponse r) { Finished(id, std::move(r)); }, 64 * 1024);
        const uint64_t id = ++lastId_;
        waiting_ = id;
        answer_.reset();
        transport_->Start(id, WebRequest::Post(url, body, "application/json", timeoutSeconds));
        // The transport keeps its own timeout; the margin only covers a worker that never reports.
        const auto limit = std::chrono::duration<double>(timeoutSeconds + 5);
        cv_.wait_for(lock, limit, [&] { return answer_.has_value() || aborted; });
        waiting_ = 0;
        if (!answer_) {
            transport_->Cancel(id);
            return -1;
        }
        return answer_->status > 0 ? static_cast<int>(answer_->status) : -1;
    }

private:
    void Finished(uint64_t id, WebResponse response) {
        std::lock_guard lock(mutex_);
        if (id != waiting_) return; // given up on already
        answer_ = std::move(response);
        cv_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    uint64_t lastId_ = 0, waiting_ = 0;
    std::optional<WebResponse> answer_;
    std::unique_ptr<WebTransport> transport_; // last: its worker stops before the rest goes
};

} // namespace

EventUploader::Transport CreateWebUploadTransport() {
    auto poster = std::make_shared<WebPoster>();
    return [poster](const std::string& url, const std::string& body, double timeoutSeconds,
                    const std::stop_token& stop) { return poster->Post(url, body, timeoutSeconds, stop); };
}

} // namespace engine
