// EventStore: analytics events appended to <data-dir>/analytics.sqlite by a writer thread.
#pragma once
#include <chrono>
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

// A row as the file holds it: params is JSON text, and no field is trusted to be valid UTF-8.
struct StoredEvent {
    int64_t seq = 0;
    std::string service, type, name, params, at;
};

class EventStore {
public:
    // Unsent events kept at most (the oldest go first); sent and refused ones are kept to the same count.
    static constexpr size_t kMaxUnsent = 50000;
    // The values of the events.sent column.
    static constexpr int kUnsent = 0;
    static constexpr int kSent = 1;
    static constexpr int kRefused = 2; // cannot be encoded for upload; kept for a look, never retried
    static EventStore& Instance();

    // Starts the writer; false with one log line when the file can't be opened (events are then dropped).
    // A corrupt file, found here or later, is moved aside as <path>.corrupt-<unix time> with its -wal and
    // -shm, and a fresh store takes its place.
    bool Open(const std::string& path, size_t maxUnsent = kMaxUnsent);
    // Writes what is queued and stops the writer; logs how many events were dropped, if any.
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
    // False when the marks could not be written (the rows stay unsent).
    bool MarkSent(const std::vector<int64_t>& seqs);
    bool MarkRefused(const std::vector<int64_t>& seqs);
    size_t UnsentCount();

    // Events lost since Open: no store, a failed write, the unsent cap or a full queue. Every one of
    // them is counted in the log: the first error at once, the rest when writes work again, at least
    // once a minute while losses go on, and at Close.
    uint64_t droppedCount() const;

private:
    EventStore() = default;
    ~EventStore();
    void WriterLoop();
    void WriteBatch(std::vector<AnalyticsEvent>& batch);
    int InsertBatch(const std::vector<AnalyticsEvent>& batch, std::string& error); // SQLite result code
    void TrimUnsent();
    void TrimSent();
    bool Mark(const std::vector<int64_t>& seqs, int value);
    // dbMutex_ held: after a statement failed with rc, replaces a corrupt file with a fresh store.
    bool RecoverIfCorrupt(int rc, const std::string& error);
    // queueMutex_ held: counts lost events; returns the line to log (after unlocking), if one is due.
    std::string CountDroppedLocked(uint64_t n, bool reportNow);
    void LogDrops(const std::string& line);

    // Events lost and not yet counted in any log line, and all lost since Open; queueMutex_.
    uint64_t unreportedDrops_ = 0, droppedTotal_ = 0;
    std::chrono::steady_clock::time_point lastDropReport_{};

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
    std::string path_;
    size_t maxUnsent_ = kMaxUnsent;
    bool writeFailLogged_ = false; // guarded by dbMutex_; one line until a write succeeds again
    std::thread writer_;           // started and joined by Open / Close only
};

} // namespace engine
