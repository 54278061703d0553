// EventStore: analytics events appended to <data-dir>/analytics.sqlite by a writer thread.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace engine {

struct AnalyticsEvent {
    std::string service; // "game_analytics", "event_analytics", "diagnostics", ...
    std::string type;    // "design", "progression", "ad", "custom", "user_attribute", "text"
    std::string name;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    std::string at; // ISO-8601; filled in on Append when empty
};

struct StoredEvent {
    int64_t seq = 0;
    AnalyticsEvent event;
};

class EventStore {
public:
    // Unsent events kept at most (the oldest go first); sent ones are kept to the same count.
    static constexpr size_t kMaxUnsent = 50000;
    static EventStore& Instance();

    // Starts the writer; false with one log line when the file can't be opened (events are then dropped).
    bool Open(const std::string& path, size_t maxUnsent = kMaxUnsent);
    // Writes what is queued and stops the writer.
    void Close();
    bool IsOpen() const;

    // The game's thread only queues; disk work happens on the writer thread.
    void Append(AnalyticsEvent event);
    // One event for the shared store, as the analytics services record them.
    static void Record(std::string service, std::string type, std::string name, nlohmann::ordered_json params);
    // Blocks until everything queued so far is on disk (quit, tests).
    void Flush();

    // For the uploader's thread.
    std::vector<StoredEvent> UnsentBatch(size_t max, const std::vector<std::string>& services);
    void MarkSent(const std::vector<int64_t>& seqs);
    size_t UnsentCount();

private:
    EventStore() = default;
    ~EventStore();
    void WriterLoop();
    void WriteBatch(std::vector<AnalyticsEvent>& batch);
    void TrimUnsent();
    void TrimSent();

    mutable std::mutex queueMutex_;
    std::condition_variable queueCv_, drainedCv_;
    std::deque<AnalyticsEvent> queue_;
    uint64_t queued_ = 0, written_ = 0;
    bool open_ = false; // guarded by queueMutex_; Append checks it, not the thread
    bool stopping_ = false;
    bool droppedLogged_ = false; // one line for events dropped without a store
    bool trimLogged_ = false;    // one line for the cap

    std::mutex dbMutex_; // the connection is shared by the writer and the uploader
    sqlite3* db_ = nullptr;
    size_t maxUnsent_ = kMaxUnsent;
    bool writeFailLogged_ = false; // guarded by dbMutex_; one line until a write succeeds again
    std::thread writer_;           // started and joined by Open / Close only
};

} // namespace engine
