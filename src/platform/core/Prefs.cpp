// Prefs: an in-memory map mirrored to SQLite, where every write autocommits before returning.
#include "platform/core/Prefs.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <variant>

namespace engine {
namespace {

constexpr std::string_view kTag = "prefs";
// How long a statement waits for another connection's lock. After that an open fails as
// Unavailable, which leaves the locked file where it is, and a write is logged and kept in memory.
constexpr int kBusyTimeoutMs = 500;
// The value column has no declared type, so SQLite keeps the storage class it was bound with, and
// ReadValue can check that class against kind.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
                                "CHECK (kind IN ('int','float','string')), value NOT NULL)";
constexpr const char* kUpsertSql = "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                                   "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kClearSql = "DELETE FROM prefs";
constexpr const char* kLoadSql = "SELECT key, kind, value FROM prefs";

// The variant index is the stored kind.
using Value = std::variant<int, float, std::string>;
// Indexed by Value::index(), so the order must match the variant and the words must match the
// CHECK in kSchema: 1.5f has index 1 and is stored as 'float'.
constexpr const char* kKindNames[] = {"int", "float", "string"};

// Corrupt files are moved aside; anything else (locked, read-only, I/O) must not lose them.
// ReadOnly: the file is there but this process may not write it (or beside it).
enum class Failure { None, Corrupt, Unavailable, ReadOnly };

struct Outcome {
    Failure failure = Failure::None;
    std::string reason;
};

// The map answers reads; the database is read in Load while opening and afterwards just receives
// writes. A null db means memory-only. Helpers that take a Store& expect the caller to hold mutex,
// which is not recursive, so they must not call back into Prefs.
struct Store {
    std::mutex mutex;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;
    std::map<std::string, Value, std::less<>> values;
    std::set<std::string, std::less<>> warnedKinds; // keys already reported as read with another kind
    bool warnedMemoryOnly = false;
    bool readOnly = false;
    bool warnedReadOnly = false;

    ~Store() { CloseDb(); }

    // Statements go before the connection, since sqlite3_close_v2 keeps the file open while a
    // statement is still alive. SQLite ignores null in both calls, so closing twice or after a
    // half-finished open works.
    void CloseDb() {
        for (sqlite3_stmt** st : {&upsert, &remove, &clear}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        sqlite3_close_v2(db);
        db = nullptr;
    }
};

Store& TheStore() {
    static Store store;
    return store;
}

void ResetStore(Store& s) {
    s.CloseDb();
    s.values.clear();
    s.warnedKinds.clear();
    s.readOnly = false;
    s.warnedReadOnly = false;
}

// Extended codes carry their detail above the low byte: 267 & 0xff is 11, SQLITE_CORRUPT. The
// message is copied into reason, so it outlives the connection that the caller closes next.
Outcome Fail(sqlite3* db, int rc, std::string_view what) {
    const int primary = rc & 0xff;
    Failure failure = Failure::Unavailable;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) failure = Failure::Corrupt;
    if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM) failure = Failure::ReadOnly;
    std::string reason(what);
    reason += ": ";
    reason += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return {failure, reason};
}

// Runs a statement that returns at most one interesting row; its first column lands in firstText.
Outcome Query(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc, sql);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (firstText && firstText->empty() && text) *firstText = text;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? Outcome{} : Fail(db, rc, sql);
}

Outcome ConfigureAndCheck(sqlite3* db) {
    std::string verdict;
    if (Outcome o = Query(db, "PRAGMA integrity_check", &verdict); o.failure != Failure::None) return o;
    if (verdict != "ok") return {Failure::Corrupt, "integrity_check: " + verdict};
    // A store we may only read is read as it is: no journal switch, no schema.
    if (sqlite3_db_readonly(db, "main") == 1) return {};
    std::string mode;
    if (Outcome o = Query(db, "PRAGMA journal_mode=WAL", &mode); o.failure != Failure::None) return o;
    if (mode != "wal") Log::Warning(kTag, "journal_mode stayed '" + mode + "' instead of wal");
    // In WAL mode FULL syncs the journal at each commit, which makes a write durable on return;
    // NORMAL would let a power loss drop the latest ones.
    if (Outcome o = Query(db, "PRAGMA synchronous=FULL"); o.failure != Failure::None) return o;
    return Query(db, kSchema);
}

Outcome Prepare(Store& s) {
    const std::pair<sqlite3_stmt**, const char*> stmts[] = {
        {&s.upsert, kUpsertSql}, {&s.remove, kDeleteSql}, {&s.clear, kClearSql}};
    for (const auto& [st, sql] : stmts) {
        const int rc = sqlite3_prepare_v3(s.db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
        if (rc == SQLITE_OK) continue;
        // A prefs table we did not create: the file is not a usable store.
        Outcome o = Fail(s.db, rc, "unexpected schema");
        // kSchema leaves an existing prefs table as it is, so a missing column or key constraint
        // first shows here as SQLITE_ERROR. Other codes, such as busy, keep their class and the
        // file stays in place.
        if ((rc & 0xff) == SQLITE_ERROR) o.failure = Failure::Corrupt;
        return o;
    }
    return {};
}

const char* TypeName(int type) {
    switch (type) {
    case SQLITE_INTEGER:
        return "an integer";
    case SQLITE_FLOAT:
        return "a float";
    case SQLITE_TEXT:
        return "text";
    case SQLITE_BLOB:
        return "a blob";
    default:
        return "null";
    }
}

std::string ShortNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The row's value when it fits its kind; otherwise nullopt and why in problem.
// Another program (or an older build) may have left anything in the file.
std::optional<Value> ReadValue(sqlite3_stmt* st, std::string_view kind, std::string& problem) {
    const int type = sqlite3_column_type(st, 2);
    if (kind == "int") {
        if (type != SQLITE_INTEGER)
            return problem = std::string("holds ") + TypeName(type) + ", not an int", std::nullopt;
        const sqlite3_int64 v = sqlite3_column_int64(st, 2);
        // Checked while still 64 bits wide, because the cast below would change the number:
        // 3000000000 is above INT_MAX, 2147483647, and is rejected.
        if (v < INT_MIN || v > INT_MAX)
            return problem = "holds " + std::to_string(v) + ", outside the int range", std::nullopt;
        return static_cast<int>(v);
    }
    if (kind == "float") {
        // An integer is accepted too, so a 3 written for 3.0 still loads. The range is tested as a
        // double: 1e39 exceeds FLT_MAX, about 3.4e38, and is refused.
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
            return problem = std::string("holds ") + TypeName(type) + ", not a float", std::nullopt;
        const double v = sqlite3_column_double(st, 2);
        if (!std::isfinite(v) || std::fabs(v) > FLT_MAX)
            return problem = "holds " + ShortNumber(v) + ", outside the float range", std::nullopt;
        return static_cast<float>(v);
    }
    // Reached by any kind other than int and float. The text is fetched before its byte count, so
    // the count refers to the UTF-8 form, and it keeps embedded NULs.
    if (type != SQLITE_TEXT) return problem = std::string("holds ") + TypeName(type) + ", not a string", std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
}

Outcome Load(Store& s) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(s.db, kLoadSql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return Fail(s.db, rc, "load");
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const auto keyLen = static_cast<size_t>(sqlite3_column_bytes(st, 0));
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (!key || !kind) continue;
        std::string name(key, keyLen), problem;
        if (std::optional<Value> v = ReadValue(st, kind, problem)) {
            s.values[name] = std::move(*v);
            continue;
        }
        // Left in the file untouched: only a real write replaces it.
        Log::Warning(kTag, "'" + name + "' (" + kind + ") " + problem + "; it reads as the default");
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? Outcome{} : Fail(s.db, rc, "load");
}

// On failure the connection and any rows loaded so far stay in s; the caller must run ResetStore
// before it tries again or gives up.
Outcome OpenDbWith(Store& s, const std::string& name, int flags) {
    const int rc = sqlite3_open_v2(name.c_str(), &s.db, flags, nullptr);
    if (rc != SQLITE_OK) return Fail(s.db, rc, "open");
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, kBusyTimeoutMs);
    if (Outcome o = ConfigureAndCheck(s.db); o.failure != Failure::None) return o;
    if (Outcome o = Prepare(s); o.failure != Failure::None) return o;
    if (Outcome o = Load(s); o.failure != Failure::None) return o;
    // Asked of SQLite and not taken from flags, because a read-write open of a write-protected
    // file can succeed as read-only.
    s.readOnly = sqlite3_db_readonly(s.db, "main") == 1;
    return {};
}

// "file:" URI of path with the characters URIs give a meaning escaped.
std::string FileUri(const std::string& path, std::string_view query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // Bytes are taken as unsigned so those from 0x80 up give valid table indexes. 'a b#1' becomes
    // 'file:a%20b%231' before the query: '#' is 0x23, high digit 2, low digit 3.
    for (const unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7f) {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        } else {
            uri += static_cast<char>(c);
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

bool HasJournalContent(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path + "-wal", ec);
    return !ec && size > 0;
}

// Tries up to three ways: read-write, plain read-only, then immutable. The next one is tried only
// after a ReadOnly failure, so success and corruption return at once.
Outcome OpenDb(Store& s, const std::string& path) {
    Outcome o = OpenDbWith(s, path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (o.failure != Failure::ReadOnly) return o;
    std::error_code ec;
    // Fail also maps CANTOPEN to ReadOnly, so the file may not exist at all; then there is nothing
    // to read and the first failure stands.
    if (!std::filesystem::exists(path, ec)) return o;
    // Saved progress we may not write is still the player's: read it as it is.
    ResetStore(s);
    o = OpenDbWith(s, path, SQLITE_OPEN_READONLY);
    if (o.failure != Failure::ReadOnly) return o;
    // A folder we cannot write has no room for the shared-memory file a WAL store wants; the
    // file alone is complete unless a journal still holds writes, and those would be missed.
    if (HasJournalContent(path)) {
        o.reason += "; its -wal still holds writes, which need a writable folder to be read";
        return o;
    }
    ResetStore(s);
    // With immutable=1 SQLite takes the file as unchanging and uses no locks, -wal or
    // shared-memory file, so it can read a WAL store in a folder it cannot write.
    return OpenDbWith(s, FileUri(path, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

// Opens path, moving a corrupt file aside once; false leaves the store memory-only.
bool OpenLocked(Store& s, const std::string& path) {
    Outcome o = OpenDb(s, path);
    // Only Corrupt leads to a move and one more try. If that try fails too, even as corrupt, the
    // code below gives up and does not move the file again.
    if (o.failure == Failure::Corrupt) {
        // Closing would otherwise checkpoint and delete the -wal we want to keep with the file.
        if (s.db) sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ResetStore(s);
        const std::string aside = CorruptAsideName(path);
        if (!MoveStoreAside(path, aside)) {
            Log::Error(kTag,
                       path + " is corrupt (" + o.reason + ") and could not be moved aside; prefs stay in memory");
            return false;
        }
        Log::Error(kTag, path + " is corrupt (" + o.reason + "); moved it to " + aside + " and started a fresh store");
        o = OpenDb(s, path);
    }
    if (o.failure == Failure::None) {
        if (s.readOnly) Log::Info(kTag, path + " is read-only: saved values are read, changes last for this run only");
        return true;
    }
    ResetStore(s);
    Log::Error(kTag, "cannot open " + path + " (" + o.reason + "); prefs stay in memory");
    return false;
}

void WarnIfMemoryOnly(Store& s) {
    if (s.db || s.warnedMemoryOnly) return;
    s.warnedMemoryOnly = true;
    Log::Warning(kTag, "used before Open: values are kept in memory only");
}

void WarnReadOnly(Store& s, std::string_view key) {
    if (s.warnedReadOnly) return;
    s.warnedReadOnly = true;
    Log::Warning(kTag, "could not write '" + std::string(key) +
                           "': the store is read-only; changes from now on last for this run only");
}

// Steps a bound statement; a failure is logged and the memory value stands.
void Commit(Store& s, sqlite3_stmt* st, std::string_view key) {
    if (s.readOnly) {
        WarnReadOnly(s, key);
    } else if (const int rc = sqlite3_step(st); rc != SQLITE_DONE) {
        // A store that opened writable can turn read-only later. Setting the flag makes further
        // writes skip the step, with no more than one warning.
        if ((rc & 0xff) == SQLITE_READONLY) {
            s.readOnly = true;
            WarnReadOnly(s, key);
        } else {
            Log::Error(kTag, "could not write '" + std::string(key) + "' (" + sqlite3_errmsg(s.db) +
                                 "); the value is kept in memory only");
        }
    }
    // Runs on each path: the reset readies the statement for reuse, and clearing the bindings
    // drops pointers into the caller's strings, which BindText did not copy.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

void BindText(sqlite3_stmt* st, int index, std::string_view text) {
    sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void Put(const std::string& key, Value value) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    WarnIfMemoryOnly(s);
    if (s.db) {
        BindText(s.upsert, 1, key);
        BindText(s.upsert, 2, kKindNames[value.index()]);
        if (const int* i = std::get_if<int>(&value)) sqlite3_bind_int64(s.upsert, 3, *i);
        if (const float* f = std::get_if<float>(&value)) sqlite3_bind_double(s.upsert, 3, *f);
        if (const std::string* t = std::get_if<std::string>(&value)) BindText(s.upsert, 3, *t);
        Commit(s, s.upsert, key);
    }
    // Comes last because the bound text points into value until Commit returns. It runs even when
    // the write failed, so reads in this run see the new value.
    s.values[key] = std::move(value);
}

template <typename T> T Get(const std::string& key, const T& fallback) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    WarnIfMemoryOnly(s);
    const auto it = s.values.find(key);
    if (it == s.values.end()) return fallback;
    // Kinds are not converted: a key set to int 3 and read as a float gives the fallback.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    if (s.warnedKinds.insert(key).second) {
        Log::Warning(kTag, "'" + key + "' holds " + kKindNames[it->second.index()] + ", read as " +
                               kKindNames[Value(T{}).index()] + "; it reads as the default");
    }
    return fallback;
}

} // namespace

// Drops whatever an earlier store held before trying the new path. After a false return the
// getters and setters still work, on a map that starts empty and is not saved.
bool Prefs::Open(const std::string& path) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    ResetStore(s);
    s.warnedMemoryOnly = true; // failures below log their own error
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) {
        Log::Error(kTag, "cannot create " + parent.string() + " (" + ec.message() + "); prefs stay in memory");
        return false;
    }
    return OpenLocked(s, path);
}

void Prefs::Close() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    ResetStore(s);
    // Lets the first use after Close warn again, since Open had silenced it.
    s.warnedMemoryOnly = false;
}

bool Prefs::IsOpen() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.db != nullptr;
}

int Prefs::GetInt(const std::string& key, int defaultValue) { return Get<int>(key, defaultValue); }
float Prefs::GetFloat(const std::string& key, float defaultValue) { return Get<float>(key, defaultValue); }
std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}

void Prefs::SetInt(const std::string& key, int value) { Put(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { Put(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Put(key, value); }

bool Prefs::HasKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    WarnIfMemoryOnly(s);
    // Answers from the map, so a row that Load rejected counts as missing though it is still in
    // the file.
    return s.values.contains(key);
}

void Prefs::DeleteKey(const std::string& key) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    WarnIfMemoryOnly(s);
    s.values.erase(key);
    if (!s.db) return;
    // Runs even if the map had no such key, so a row that Load rejected is removed too. If the
    // write fails, the row stays and can return at the next Open.
    BindText(s.remove, 1, key);
    Commit(s, s.remove, key);
}

void Prefs::DeleteAll() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    WarnIfMemoryOnly(s);
    s.values.clear();
    // The '*' is just the name shown in the log if the write fails; kClearSql has no parameter to
    // bind.
    if (s.db) Commit(s, s.clear, "*");
}

} // namespace engine
