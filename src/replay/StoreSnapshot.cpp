// StoreSnapshot: generic over the tables, so a column added to a store is carried without a change here.
#include "replay/StoreSnapshot.h"

#include <algorithm>
#include <filesystem>

#include <sqlite3.h>

namespace replay {

namespace {

// Turns a SQLite file into a JSON value and back, and into plain text for comparison.
// SnapshotStore reads the schema, the user version and each table's rows through Rows and Column;
// RestoreStore replays them into a file through Bind, so a type that Column produces needs its
// branch in Bind. DumpStore shares Rows and Tables but can leave columns out. No state outlives a
// call: each function opens its own connection, and Db closes it on the way out.
constexpr std::uint8_t kText = 1; // the binary subtype that marks text

// SQLite usually hands back a handle even when opening fails. That is why callers can still ask it
// for sqlite3_errmsg, and why it needs closing then too; closing null does nothing.
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
};

// The type is asked per value, not per column, since SQLite lets one column hold different types
// in different rows.
nlohmann::json Column(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(st, i);
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_TEXT: {
        // As bytes: a store may hold text that is not UTF-8, and it must come back as it was.
        const auto* p = sqlite3_column_text(st, i);
        return nlohmann::json::binary(std::vector<uint8_t>(p, p + sqlite3_column_bytes(st, i)), kText);
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, i));
        // The missing subtype is what marks these bytes as a blob for Bind and DumpStore.
        return nlohmann::json::binary(std::vector<uint8_t>(p, p + sqlite3_column_bytes(st, i)));
    }
    default:
        return nullptr;
    }
}

void Bind(sqlite3_stmt* st, int i, const nlohmann::json& v) {
    // Integers are tested first because is_number() is true for them too, and a double would lose
    // digits beyond 2^53.
    if (v.is_number_integer())
        sqlite3_bind_int64(st, i, v.get<int64_t>());
    else if (v.is_number())
        sqlite3_bind_double(st, i, v.get<double>());
    else if (v.is_binary() && v.get_binary().has_subtype() && v.get_binary().subtype() == kText)
        sqlite3_bind_text(st, i, reinterpret_cast<const char*>(v.get_binary().data()),
                          static_cast<int>(v.get_binary().size()), SQLITE_TRANSIENT);
    else if (v.is_binary())
        sqlite3_bind_blob(st, i, v.get_binary().data(), static_cast<int>(v.get_binary().size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(st, i);
}

// The rows of one query, each an array of its columns; false on a SQLite error.
bool Rows(sqlite3* db, const std::string& sql, std::vector<nlohmann::json>& rows, std::vector<std::string>* names) {
    sqlite3_stmt* st = nullptr;
    // A failed prepare leaves st null, so there is nothing to finalize.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
    const int n = sqlite3_column_count(st);
    // Taken before the first step, so a table without rows still reports its columns.
    if (names)
        for (int i = 0; i < n; ++i)
            names->emplace_back(sqlite3_column_name(st, i));
    // The loop ends on the first code that is not a row. SQLITE_DONE means the result was read to
    // its end; with any other code the rows read so far stay in the caller's list.
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        nlohmann::json row = nlohmann::json::array();
        for (int i = 0; i < n; ++i)
            row.push_back(Column(st, i));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// Column returns text as tagged bytes, not as a JSON string, so names and SQL statements need this
// way back. A value that is not binary gives an empty string.
std::string Text(const nlohmann::json& v) {
    if (!v.is_binary()) return {};
    return std::string(v.get_binary().begin(), v.get_binary().end());
}

// Names cannot be bound as parameters, so they go into the SQL as quoted identifiers with inner
// quotes doubled: a"b becomes "a""b".
std::string Quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

bool OpenReadOnly(const std::string& path, Db& d) {
    return sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
}

std::vector<std::string> Tables(sqlite3* db) {
    std::vector<nlohmann::json> rows;
    Rows(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name", rows,
         nullptr);
    std::vector<std::string> names;
    for (auto& r : rows)
        names.push_back(Text(r[0]));
    return names;
}

} // namespace

const std::vector<StoreFile>& RunStores() {
    static const std::vector<StoreFile> stores{{"prefs.sqlite", {}}, {"analytics.sqlite", {"at"}}};
    return stores;
}

bool SnapshotStore(const std::string& path, nlohmann::json& out, std::string& error) {
    // Null stands for a missing file, and RestoreStore then creates nothing.
    out = nullptr;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    Db d;
    if (!OpenReadOnly(path, d)) return error = "cannot read " + path + ": " + sqlite3_errmsg(d.db), false;
    std::vector<nlohmann::json> schema, version;
    // Row order puts a table ahead of the indexes made after it, so RestoreStore can run the
    // statements from top to bottom. Automatic indexes have no sql and come back with their table.
    if (!Rows(d.db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
              schema, nullptr) ||
        !Rows(d.db, "PRAGMA user_version", version, nullptr))
        return error = "cannot read " + path + ": " + sqlite3_errmsg(d.db), false;
    out = {{"user_version", version.empty() ? nlohmann::json(0) : version[0][0]},
           {"schema", nlohmann::json::array()},
           {"tables", nlohmann::json::object()}};
    for (auto& s : schema)
        out["schema"].push_back(Text(s[0]));
    for (const std::string& table : Tables(d.db)) {
        std::vector<nlohmann::json> rows;
        std::vector<std::string> names;
        // Reading the rowid lets a restore keep the row numbers. The alias pins its name, which
        // SQLite may otherwise report as that of the integer key column. A WITHOUT ROWID table
        // makes this query fail.
        if (!Rows(d.db, "SELECT rowid AS rowid, * FROM " + Quoted(table) + " ORDER BY rowid", rows, &names))
            return error = "cannot read " + path + ": " + sqlite3_errmsg(d.db), false;
        out["tables"][table] = {{"columns", names}, {"rows", rows}};
    }
    return true;
}

bool RestoreStore(const std::string& path, const nlohmann::json& snapshot, std::string& error) {
    if (snapshot.is_null()) return true;
    Db d;
    if (sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                        nullptr) != SQLITE_OK)
        return error = "cannot create " + path + ": " + sqlite3_errmsg(d.db), false;
    auto exec = [&](const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(d.db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = "cannot write " + path + ": " + (message ? message : "?");
        sqlite3_free(message);
        return false;
    };
    // One transaction holds the whole restore: after an early return, closing the connection rolls
    // it back and no half-filled table stays.
    if (!exec("BEGIN")) return false;
    for (const auto& sql : snapshot.value("schema", nlohmann::json::array()))
        if (!sql.is_string() || !exec(sql.get<std::string>())) return false;
    // Kept in a named value because items() only refers to it; looping over a temporary would
    // dangle.
    const nlohmann::json tables = snapshot.value("tables", nlohmann::json::object());
    for (const auto& [table, content] : tables.items()) {
        const auto& columns = content.at("columns");
        // For a table t with the columns rowid and name this builds INSERT INTO
        // "t"("rowid","name") VALUES(?,?).
        std::string sql = "INSERT INTO " + Quoted(table) + "(", marks;
        for (size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? "," : "") + Quoted(columns[i].get<std::string>());
            marks += i ? ",?" : "?";
        }
        sql += ") VALUES(" + marks + ")";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return error = "cannot write " + path + ": " + sqlite3_errmsg(d.db), false;
        for (const auto& row : content.at("rows")) {
            // A reset keeps the old bindings, so each row must bring a value for every column or
            // it would take over the previous row's.
            sqlite3_reset(st);
            for (size_t i = 0; i < row.size(); ++i)
                Bind(st, static_cast<int>(i) + 1, row[i]);
            if (sqlite3_step(st) != SQLITE_DONE) {
                error = "cannot write " + path + ": " + sqlite3_errmsg(d.db);
                sqlite3_finalize(st);
                return false;
            }
        }
        sqlite3_finalize(st);
    }
    // Set inside the transaction, so the version and the rows are committed together.
    return exec("PRAGMA user_version=" + std::to_string(snapshot.value("user_version", 0))) && exec("COMMIT");
}

std::string DumpStore(const std::string& path, const std::vector<std::string>& leaveOut) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    // Read-write when allowed, so closing the last connection folds the journal back in and removes it.
    Db d;
    if (sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The failed open may have left a handle; it is closed here because OpenReadOnly
        // overwrites the pointer.
        sqlite3_close(d.db);
        d.db = nullptr;
        if (!OpenReadOnly(path, d)) return "unreadable";
    }
    std::string out;
    for (const std::string& table : Tables(d.db)) {
        std::vector<nlohmann::json> rows;
        std::vector<std::string> names;
        if (!Rows(d.db, "SELECT * FROM " + Quoted(table) + " ORDER BY 1", rows, &names)) return "unreadable";
        out += "table " + table + "\n";
        for (const auto& row : rows) {
            for (size_t i = 0; i < names.size(); ++i) {
                if (std::find(leaveOut.begin(), leaveOut.end(), names[i]) != leaveOut.end()) continue;
                const nlohmann::json& v = row[i];
                // Each value with its type and length: exact, whatever bytes a text holds.
                if (v.is_binary()) {
                    // The text abc becomes t3:abc and a blob of the same bytes b3:abc. The length
                    // in front keeps a separator inside the bytes from being taken for the end of
                    // the value.
                    const auto& bytes = v.get_binary();
                    out += bytes.has_subtype() ? 't' : 'b';
                    out += std::to_string(bytes.size());
                    out += ':';
                    out.append(bytes.begin(), bytes.end());
                } else if (v.is_null())
                    out += "n";
                else
                    out += v.dump(); // integers, and reals with every digit they need
                out += '|';
            }
            out += '\n';
        }
    }
    return out;
}

} // namespace replay
