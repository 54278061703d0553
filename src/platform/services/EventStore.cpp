// EventStore: the SQLite adapter behind the analytics services, written off the game's thread.
#include "platform/services/EventStore.h"

#include <sqlite3.h>

#include <exception>

#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
constexpr const char* kTag = "analytics";
// Runs on each open, hence IF NOT EXISTS. sent = 0 marks a row still to upload, and the index
// serves the queries that walk those rows in seq order.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY, service TEXT, type TEXT, name TEXT, "
    "params TEXT, at TEXT, sent INTEGER DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS events_unsent ON events(sent, seq);";
// While events keep getting lost, a count at least this often.
constexpr auto kDropReportEvery = std::chrono::seconds(60);

// Runs sql; on failure the message is left in error (the caller decides what to log).
bool Exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    if (error) *error = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    return false;
}

// Extended result codes keep the primary code in their low byte, so the mask catches the variants
// too: SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, SQLITE_CORRUPT.
bool IsCorrupt(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

// Holds a prepared statement for one call; finalised on scope exit.
struct Statement {
    sqlite3_stmt* s = nullptr;
    // A failed prepare leaves s null, which operator bool reports and sqlite3_finalize accepts as
    // a no-op.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return s != nullptr; }
};

// A failed prepare or step also yields 0, so the trims then delete nothing.
size_t CountWhere(sqlite3* db, const char* sql) {
    Statement count(db, sql);
    return count && sqlite3_step(count.s) == SQLITE_ROW ? static_cast<size_t>(sqlite3_column_int64(count.s, 0)) : 0;
}

// Closes without the checkpoint that would fold the -wal into the file and delete it.
void CloseKeepingWal(sqlite3* db) {
    if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

// A connection with the schema in place, or null with the reason; rc says whether the file is corrupt.
sqlite3* OpenDb(const std::string& path, std::string& error, int& rc) {
    sqlite3* db = nullptr;
    rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite usually hands back a handle even when opening fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    // Opening alone does not read the file, so a damaged or foreign one is first noticed here. rc
    // is taken before the close because the code lives in the connection.
    if (!Exec(db, "PRAGMA journal_mode=WAL;", &error) || !Exec(db, kSchema, &error)) {
        rc = sqlite3_extended_errcode(db);
        CloseKeepingWal(db);
        return nullptr;
    }
    return db;
}

// Moves a corrupt store aside and opens a fresh one in its place; null when that fails too.
sqlite3* ReplaceCorrupt(const std::string& path, const std::string& reason, std::string& error) {
    // In Open, reason and error are the same string, so reason must be read for the last time
    // before OpenDb can write to error.
    const std::string aside = CorruptAsideName(path);
    if (!MoveStoreAside(path, aside)) {
        error = path + " is corrupt (" + reason + ") and could not be moved aside";
        return nullptr;
    }
    Log::Error(kTag, path + " is corrupt (" + reason + "); moved it to " + aside + " and started a fresh store");
    int rc = SQLITE_OK;
    return OpenDb(path, error, rc);
}

// With 5 dropped and 5 in all it reads "5 analytics events dropped (5 in all)"; 3 later ones give
// "3 more analytics events dropped (8 in all)".
std::string DropLine(uint64_t n, uint64_t total) {
    return std::to_string(n) + (n == total ? "" : " more") + " analytics events dropped (" + std::to_string(total) +
           " in all)";
}
} // namespace

EventStore& EventStore::Instance() {
    static EventStore store;
    return store;
}

EventStore::~EventStore() { Close(); }

bool EventStore::Open(const std::string& path, size_t maxUnsent) {
    // Ends any earlier session first: its writer is joined and its drops are reported before the
    // counters are reset below.
    Close();
    std::string error;
    int rc = SQLITE_OK;
    sqlite3* db = OpenDb(path, error, rc);
    if (!db && IsCorrupt(rc)) db = ReplaceCorrupt(path, error, error);
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        unreportedDrops_ = droppedTotal_ = 0;
        lastDropReport_ = std::chrono::steady_clock::now();
        trimLogged_ = false;
    }
    if (!db) {
        Log::Error(kTag, "cannot open the event store " + path + ": " + error + "; analytics events are dropped");
        std::lock_guard<std::mutex> lock(queueMutex_);
        droppedLogged_ = true; // that line already said it
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(dbMutex_);
        db_ = db;
        path_ = path;
        maxUnsent_ = maxUnsent;
        writeFailLogged_ = false;
    }
    {
        // open_ is set only once db_ and maxUnsent_ are in place, since Append reads maxUnsent_ as
        // soon as it sees open_. Events queued before the thread starts are not missed, because
        // the writer checks the queue before it sleeps.
        std::lock_guard<std::mutex> lock(queueMutex_);
        stopping_ = false;
        open_ = true;
        droppedLogged_ = false;
    }
    writer_ = std::thread([this] { WriterLoop(); });
    return true;
}

bool EventStore::IsOpen() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return open_;
}

// Can be called repeatedly: with no store open it only reports drops still uncounted in the log.
// Clearing open_ first keeps Append from adding to the queue, so the writer has a finite amount
// left, and the connection is closed only after the join because the writer uses it until then.
void EventStore::Close() {
    bool wasOpen = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        wasOpen = open_;
        open_ = false;
        stopping_ = wasOpen;
    }
    if (wasOpen) {
        queueCv_.notify_all();
        writer_.join(); // it writes what was queued before it stops
        std::lock_guard<std::mutex> lock(dbMutex_);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    std::string line;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        line = CountDroppedLocked(0, true);
    }
    LogDrops(line);
}

uint64_t EventStore::droppedCount() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return droppedTotal_;
}

// Needs queueMutex_ held. Adds n to both counters and returns the line to log, or an empty string
// when there is nothing to report or the last report is under 60 seconds old. Drops of 2 and then
// 3 inside that minute stay silent; one more after it reports 6. Passing n = 0 with reportNow
// flushes what is pending.
std::string EventStore::CountDroppedLocked(uint64_t n, bool reportNow) {
    unreportedDrops_ += n;
    droppedTotal_ += n;
    const auto now = std::chrono::steady_clock::now();
    if (unreportedDrops_ == 0 || (!reportNow && now - lastDropReport_ < kDropReportEvery)) return {};
    std::string line = DropLine(unreportedDrops_, droppedTotal_);
    unreportedDrops_ = 0;
    lastDropReport_ = now;
    return line;
}

void EventStore::LogDrops(const std::string& line) {
    if (!line.empty()) Log::Warning(kTag, line);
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
    // Stamped here and not by the writer, so the time is that of the call even if the write is
    // delayed.
    if (event.at.empty()) event.at = Clock::IsoUtcNow();
    std::string first, count;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!open_) {
            if (!droppedLogged_) {
                first = "no event store is open; analytics events are dropped";
                // Added to the total alone: going through CountDroppedLocked would report the same
                // event again in a later line.
                droppedTotal_ += 1; // that line stands for this one
            } else {
                count = CountDroppedLocked(1, false);
            }
            droppedLogged_ = true;
        } else {
            // A writer stuck on the disk must not grow memory without end; the file has the same cap.
            if (queue_.size() >= maxUnsent_) {
                queue_.pop_front();
                ++written_; // counted as done so Flush does not wait for it
                count = CountDroppedLocked(1, false);
            }
            // With a cap of 3 and A, B, C waiting, adding D removes A and leaves B, C, D; queued_
            // and written_ each rise by one.
            queue_.push_back(std::move(event));
            ++queued_;
        }
    }
    if (!first.empty()) Log::Warning(kTag, first);
    LogDrops(count);
    queueCv_.notify_one();
}

// Waits for the events queued up to now, not for later ones: with queued_ at 10 and written_ at 7
// it returns once written_ reaches 10. Lost events count as written, so a failing disk does not
// hold it forever, and a closed store releases it.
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
            // Stopping alone is not enough to leave: the queue must be empty too, which is how
            // Close gets the remaining events written.
            if (queue_.empty() && stopping_) break;
            // The whole queue is taken in one go so that Append is not blocked on queueMutex_
            // while SQLite writes.
            batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
            queue_.clear();
        }
        try {
            WriteBatch(batch);
        } catch (const std::exception& e) {
            // Nothing may escape this thread: it would end the game.
            Log::Error(kTag, std::string("event store writer: ") + e.what());
            std::string line;
            {
                std::lock_guard<std::mutex> lock(queueMutex_);
                line = CountDroppedLocked(batch.size(), true);
            }
            LogDrops(line);
        }
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            written_ += batch.size();
        }
        drainedCv_.notify_all();
    }
    drainedCv_.notify_all();
}

// Writes the batch as one transaction, all rows or none, and returns SQLITE_OK or the extended
// error code with the message in error. The caller holds dbMutex_. seq is left out of the INSERT
// so SQLite assigns it, above the largest one present.
int EventStore::InsertBatch(const std::vector<AnalyticsEvent>& batch, std::string& error) {
    if (!db_) {
        error = "no store file";
        return SQLITE_CANTOPEN;
    }
    if (!Exec(db_, "BEGIN", &error)) return sqlite3_extended_errcode(db_);
    bool ok = false;
    {
        Statement insert(db_, "INSERT INTO events(service, type, name, params, at) VALUES (?, ?, ?, ?, ?)");
        ok = static_cast<bool>(insert);
        for (size_t i = 0; ok && i < batch.size(); ++i) {
            const AnalyticsEvent& e = batch[i];
            // The replace handler turns invalid UTF-8 into U+FFFD; the default one would throw and
            // lose the whole batch.
            const std::string params = e.params.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            sqlite3_bind_text(insert.s, 1, e.service.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.s, 2, e.type.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.s, 3, e.name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.s, 4, params.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert.s, 5, e.at.c_str(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(insert.s) == SQLITE_DONE;
            sqlite3_reset(insert.s);
        }
        if (!ok) error = sqlite3_errmsg(db_);
    }
    ok = ok && Exec(db_, "COMMIT", &error);
    if (ok) return SQLITE_OK;
    const int rc = sqlite3_extended_errcode(db_); // before ROLLBACK resets it
    Exec(db_, "ROLLBACK");
    // A failure must not come back as success, even if the connection holds no error code.
    return rc == SQLITE_OK ? SQLITE_ERROR : rc;
}

void EventStore::WriteBatch(std::vector<AnalyticsEvent>& batch) {
    std::string error, line;
    {
        // Lock order is dbMutex_ first, then queueMutex_, here and in TrimUnsent; taking them the
        // other way round elsewhere could deadlock.
        std::lock_guard<std::mutex> lock(dbMutex_);
        int rc = InsertBatch(batch, error);
        // On a fresh store the batch gets a second chance.
        if (rc != SQLITE_OK && RecoverIfCorrupt(rc, error)) rc = InsertBatch(batch, error);
        {
            std::lock_guard<std::mutex> qlock(queueMutex_);
            if (rc == SQLITE_OK) {
                // May still hold the message of a first attempt that succeeded on the fresh store.
                error.clear();
                if (writeFailLogged_) {
                    line = "event store writes work again";
                    if (const std::string count = CountDroppedLocked(0, true); !count.empty()) line += "; " + count;
                }
                writeFailLogged_ = false;
            } else if (!writeFailLogged_) {
                // Only the first failure of a streak is logged as an error. Later ones go through
                // the rate-limited drop count until a write succeeds and resets the flag.
                writeFailLogged_ = true;
                droppedTotal_ += batch.size(); // the error line counts them
                error = "event store write failed (" + error + "); " + std::to_string(batch.size()) +
                        " analytics events lost";
            } else {
                error.clear();
                line = CountDroppedLocked(batch.size(), false);
            }
        }
        if (rc == SQLITE_OK) TrimUnsent();
    }
    if (!error.empty()) Log::Error(kTag, error);
    LogDrops(line);
}

// Returns true only when a fresh store is open, so callers know whether a retry makes sense. Needs
// dbMutex_ held and no live statement on db_, which would keep the old connection from closing. If
// no replacement opens, db_ stays null and later batches fail with "no store file".
bool EventStore::RecoverIfCorrupt(int rc, const std::string& error) {
    if (!db_ || !IsCorrupt(rc)) return false;
    CloseKeepingWal(db_);
    db_ = nullptr;
    std::string why;
    db_ = ReplaceCorrupt(path_, error, why);
    if (!db_) Log::Error(kTag, why.empty() ? "cannot start a fresh event store" : why);
    return db_ != nullptr;
}

void EventStore::TrimUnsent() {
    const size_t unsent = CountWhere(db_, "SELECT COUNT(*) FROM events WHERE sent = 0");
    if (unsent <= maxUnsent_) return;
    const size_t over = unsent - maxUnsent_;
    // With a limit of 1000 and 1003 unsent rows, the 3 lowest seq values go. The subquery is there
    // because a stock SQLite build does not accept LIMIT directly on DELETE.
    Statement drop(db_, "DELETE FROM events WHERE seq IN (SELECT seq FROM events WHERE sent = 0 ORDER BY seq LIMIT ?)");
    sqlite3_bind_int64(drop.s, 1, static_cast<sqlite3_int64>(over));
    if (sqlite3_step(drop.s) != SQLITE_DONE) return;
    std::string first, count;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (!trimLogged_) {
            first = "more than " + std::to_string(maxUnsent_) + " unsent analytics events; dropped the oldest " +
                    std::to_string(over);
            droppedTotal_ += over; // that line counts them
        } else {
            count = CountDroppedLocked(over, false);
        }
        trimLogged_ = true;
    }
    if (!first.empty()) Log::Warning(kTag, first);
    LogDrops(count);
}

// Uploaded and refused events are only history; without a limit the file would grow for the life of the install.
void EventStore::TrimSent() {
    // History is counted apart from unsent rows but held to the same limit, so it never pushes out
    // events still waiting.
    const size_t done = CountWhere(db_, "SELECT COUNT(*) FROM events WHERE sent <> 0");
    if (done <= maxUnsent_) return;
    Statement drop(db_,
                   "DELETE FROM events WHERE seq IN (SELECT seq FROM events WHERE sent <> 0 ORDER BY seq LIMIT ?)");
    sqlite3_bind_int64(drop.s, 1, static_cast<sqlite3_int64>(done - maxUnsent_));
    sqlite3_step(drop.s);
}

// Returns the oldest unsent rows of the given services without marking them, so a second call
// before MarkSent or MarkRefused yields the same rows again.
std::vector<StoredEvent> EventStore::UnsentBatch(size_t max, const std::vector<std::string>& services) {
    std::vector<StoredEvent> out;
    std::lock_guard<std::mutex> lock(dbMutex_);
    if (!db_ || services.empty() || max == 0) return out;
    std::string sql = "SELECT seq, service, type, name, params, at FROM events WHERE sent = 0 AND service IN (";
    // One placeholder per service: two give "IN (?, ?)", bound as 1 and 2, which leaves i at 3 for
    // the LIMIT.
    for (size_t i = 0; i < services.size(); ++i)
        sql += i ? ", ?" : "?";
    sql += ") ORDER BY seq LIMIT ?";
    int rc = SQLITE_OK;
    {
        Statement q(db_, sql.c_str());
        if (!q) return out;
        int i = 1;
        for (auto& s : services)
            sqlite3_bind_text(q.s, i++, s.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(q.s, i, static_cast<sqlite3_int64>(max));
        // Bytes as stored, embedded NULs included.
        auto text = [&](int col) {
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q.s, col));
            // sqlite3_column_bytes is asked after sqlite3_column_text, so the length belongs to
            // the text form. A NULL column becomes an empty string.
            return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(q.s, col))) : std::string();
        };
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW)
            out.push_back({sqlite3_column_int64(q.s, 0), text(1), text(2), text(3), text(4), text(5)});
    }
    // Runs after the block above has finalised q, so the connection can be closed. The rows are
    // discarded because their seq values belong to the old file and could match other events in
    // the fresh one.
    if (rc != SQLITE_DONE && RecoverIfCorrupt(rc, sqlite3_errmsg(db_))) out.clear();
    return out;
}

bool EventStore::MarkSent(const std::vector<int64_t>& seqs) { return Mark(seqs, kSent); }
bool EventStore::MarkRefused(const std::vector<int64_t>& seqs) { return Mark(seqs, kRefused); }

// Marks all of seqs or none, in one transaction. A seq no longer in the table updates no row and
// still counts as success.
bool EventStore::Mark(const std::vector<int64_t>& seqs, int value) {
    std::lock_guard<std::mutex> lock(dbMutex_);
    if (seqs.empty()) return true;
    if (!db_ || !Exec(db_, "BEGIN")) return false; // they stay unsent and go again
    bool ok = false;
    {
        Statement mark(db_, "UPDATE events SET sent = ? WHERE seq = ?");
        ok = static_cast<bool>(mark);
        for (size_t i = 0; ok && i < seqs.size(); ++i) {
            sqlite3_bind_int(mark.s, 1, value);
            sqlite3_bind_int64(mark.s, 2, seqs[i]);
            ok = sqlite3_step(mark.s) == SQLITE_DONE;
            sqlite3_reset(mark.s);
        }
    }
    if (!ok || !Exec(db_, "COMMIT")) {
        // Code and message are copied before ROLLBACK overwrites them; RecoverIfCorrupt needs
        // both. Even after a recovery the result is false, since nothing was marked.
        const int rc = sqlite3_extended_errcode(db_);
        const std::string error = sqlite3_errmsg(db_);
        Exec(db_, "ROLLBACK");
        RecoverIfCorrupt(rc, error);
        return false;
    }
    TrimSent();
    return true;
}

size_t EventStore::UnsentCount() {
    std::lock_guard<std::mutex> lock(dbMutex_);
    return db_ ? CountWhere(db_, "SELECT COUNT(*) FROM events WHERE sent = 0") : 0;
}

} // namespace engine
