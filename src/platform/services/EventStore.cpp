// EventStore: the SQLite adapter behind the analytics services, written off the game's thread.
#include "platform/services/EventStore.h"

#include <sqlite3.h>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
constexpr const char* kTag = "analytics";
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY, service TEXT, type TEXT, name TEXT, "
    "params TEXT, at TEXT, sent INTEGER DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS events_unsent ON events(sent, seq);";

// Runs sql; on failure the message is left in error (the caller decides what to log).
bool Exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    if (error) *error = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    return false;
}

// Holds a prepared statement for one call; finalised on scope exit.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return s != nullptr; }
};

size_t CountWhere(sqlite3* db, const char* sql) {
    Statement count(db, sql);
    return count && sqlite3_step(count.s) == SQLITE_ROW ? static_cast<size_t>(sqlite3_column_int64(count.s, 0)) : 0;
}
} // namespace

EventStore& EventStore::Instance() {
    static EventStore store;
    return store;
}

EventStore::~EventStore() { Close(); }

bool EventStore::Open(const std::string& path, size_t maxUnsent) {
    Close();
    sqlite3* db = nullptr;
    std::string error;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) error = db ? sqlite3_errmsg(db) : "out of memory";
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db, 2000);
    if (rc != SQLITE_OK || !Exec(db, "PRAGMA journal_mode=WAL;", &error) || !Exec(db, kSchema, &error)) {
        Log::Error(kTag, "cannot open the event store " + path + ": " + error + "; analytics events are dropped");
        sqlite3_close(db);
        std::lock_guard<std::mutex> lock(queueMutex_);
        droppedLogged_ = true; // that line already said it
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(dbMutex_);
        db_ = db;
        maxUnsent_ = maxUnsent;
        writeFailLogged_ = false;
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        stopping_ = false;
        open_ = true;
        droppedLogged_ = false;
        trimLogged_ = false;
    }
    writer_ = std::thread([this] { WriterLoop(); });
    return true;
}

bool EventStore::IsOpen() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return open_;
}

void EventStore::Close() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!open_) return;
        open_ = false;
        stopping_ = true;
    }
    queueCv_.notify_all();
    writer_.join(); // it writes what was queued before it stops
    std::lock_guard<std::mutex> lock(dbMutex_);
    sqlite3_close(db_);
    db_ = nullptr;
}

void EventStore::Record(std::string service, std::string type, std::string name, nlohmann::ordered_json params) {
    AnalyticsEvent e;
    e.service = std::move(service);
    e.type = std::move(type);
    e.name = std::move(name);
    e.params = std::move(params);
    Instance().Append(std::move(e));
}

void EventStore::Append(AnalyticsEvent event) {
    if (event.at.empty()) event.at = Clock::IsoUtcNow();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!open_) {
            if (!droppedLogged_) Log::Warning(kTag, "no event store is open; analytics events are dropped");
            droppedLogged_ = true;
            return;
        }
        // A writer stuck on the disk must not grow memory without end; the file has the same cap.
        if (queue_.size() >= maxUnsent_) {
            queue_.pop_front();
            ++written_; // counted as done so Flush does not wait for it
        }
        queue_.push_back(std::move(event));
        ++queued_;
    }
    queueCv_.notify_one();
}

void EventStore::Flush() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    uint64_t target = queued_;
    drainedCv_.wait(lock, [&] { return written_ >= target || !open_; });
}

void EventStore::WriterLoop() {
    for (;;) {
        std::vector<AnalyticsEvent> batch;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueCv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty() && stopping_) break;
            batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
            queue_.clear();
        }
        WriteBatch(batch);
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            written_ += batch.size();
        }
        drainedCv_.notify_all();
    }
    drainedCv_.notify_all();
}

void EventStore::WriteBatch(std::vector<AnalyticsEvent>& batch) {
    std::lock_guard<std::mutex> lock(dbMutex_);
    if (!db_) return;
    std::string error;
    bool ok = Exec(db_, "BEGIN", &error);
    if (ok) {
        Statement insert(db_, "INSERT INTO events(service, type, name, params, at) VALUES (?, ?, ?, ?, ?)");
        ok = static_cast<bool>(insert);
        for (size_t i = 0; ok && i < batch.size(); ++i) {
            const AnalyticsEvent& e = batch[i];
            const std::string params = e.params.dump();
            sqlite3_bind_text(insert.s, 1, e.service.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.s, 2, e.type.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.s, 3, e.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.s, 4, params.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.s, 5, e.at.c_str(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(insert.s) == SQLITE_DONE;
            sqlite3_reset(insert.s);
        }
        if (!ok) error = sqlite3_errmsg(db_);
        ok = ok && Exec(db_, "COMMIT", &error);
    }
    if (!ok) {
        Exec(db_, "ROLLBACK");
        if (!writeFailLogged_)
            Log::Error(kTag, "event store write failed (" + error + "); " + std::to_string(batch.size()) +
                                 " analytics events lost");
        writeFailLogged_ = true;
        return;
    }
    writeFailLogged_ = false;
    TrimUnsent();
}

void EventStore::TrimUnsent() {
    const size_t unsent = CountWhere(db_, "SELECT COUNT(*) FROM events WHERE sent = 0");
    if (unsent <= maxUnsent_) return;
    Statement drop(db_, "DELETE FROM events WHERE seq IN (SELECT seq FROM events WHERE sent = 0 ORDER BY seq LIMIT ?)");
    sqlite3_bind_int64(drop.s, 1, static_cast<sqlite3_int64>(unsent - maxUnsent_));
    sqlite3_step(drop.s);
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (!trimLogged_)
        Log::Warning(kTag, "more than " + std::to_string(maxUnsent_) + " unsent analytics events; dropping the oldest");
    trimLogged_ = true;
}

// Uploaded events are only history; without a limit the file would grow for the life of the install.
void EventStore::TrimSent() {
    const size_t sent = CountWhere(db_, "SELECT COUNT(*) FROM events WHERE sent = 1");
    if (sent <= maxUnsent_) return;
    Statement drop(db_, "DELETE FROM events WHERE seq IN (SELECT seq FROM events WHERE sent = 1 ORDER BY seq LIMIT ?)");
    sqlite3_bind_int64(drop.s, 1, static_cast<sqlite3_int64>(sent - maxUnsent_));
    sqlite3_step(drop.s);
}

std::vector<StoredEvent> EventStore::UnsentBatch(size_t max, const std::vector<std::string>& services) {
    std::vector<StoredEvent> out;
    std::lock_guard<std::mutex> lock(dbMutex_);
    if (!db_ || services.empty() || max == 0) return out;
    std::string sql = "SELECT seq, service, type, name, params, at FROM events WHERE sent = 0 AND service IN (";
    for (size_t i = 0; i < services.size(); ++i)
        sql += i ? ", ?" : "?";
    sql += ") ORDER BY seq LIMIT ?";
    Statement q(db_, sql.c_str());
    if (!q) return out;
    int i = 1;
    for (auto& s : services)
        sqlite3_bind_text(q.s, i++, s.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(q.s, i, static_cast<sqlite3_int64>(max));
    auto text = [&](int col) {
        auto* p = sqlite3_column_text(q.s, col);
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    };
    while (sqlite3_step(q.s) == SQLITE_ROW) {
        StoredEvent e;
        e.seq = sqlite3_column_int64(q.s, 0);
        e.event.service = text(1);
        e.event.type = text(2);
        e.event.name = text(3);
        e.event.params = nlohmann::ordered_json::parse(text(4), nullptr, false);
        if (e.event.params.is_discarded()) e.event.params = nlohmann::ordered_json::object();
        e.event.at = text(5);
        out.push_back(std::move(e));
    }
    return out;
}

void EventStore::MarkSent(const std::vector<int64_t>& seqs) {
    std::lock_guard<std::mutex> lock(dbMutex_);
    if (!db_ || seqs.empty()) return;
    if (!Exec(db_, "BEGIN")) return; // they stay unsent and go again
    Statement mark(db_, "UPDATE events SET sent = 1 WHERE seq = ?");
    bool ok = static_cast<bool>(mark);
    for (size_t i = 0; ok && i < seqs.size(); ++i) {
        sqlite3_bind_int64(mark.s, 1, seqs[i]);
        ok = sqlite3_step(mark.s) == SQLITE_DONE;
        sqlite3_reset(mark.s);
    }
    if (!ok || !Exec(db_, "COMMIT")) {
        Exec(db_, "ROLLBACK");
        return;
    }
    TrimSent();
}

size_t EventStore::UnsentCount() {
    std::lock_guard<std::mutex> lock(dbMutex_);
    return db_ ? CountWhere(db_, "SELECT COUNT(*) FROM events WHERE sent = 0") : 0;
}

} // namespace engine
