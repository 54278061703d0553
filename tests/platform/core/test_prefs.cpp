// Tests for Prefs on real SQLite files: restart, kill -9 mid-write, corruption, kinds, values that do not fit
// their kind, read-only stores and odd keys.
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;
using namespace std::string_literals;

namespace {

// sqlite_master keeps the statement as written, minus IF NOT EXISTS.
constexpr const char* kStoredSchema = "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
                                      "CHECK (kind IN ('int','float','string')), value NOT NULL)";

// Gives an empty string when the file cannot be opened, so the corruption test can read a -wal
// that may not exist and keep a separate flag for whether it did.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller goes on.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// "k<i>", as the writer child names its keys. Appended: GCC 12 -O3 warns falsely on "k" + string.
std::string Key(size_t i) {
    std::string key = "k";
    key += std::to_string(i);
    return key;
}

// All rows of a query against a raw connection, columns joined by '|'.
std::vector<std::string> RawRows(sqlite3* db, const char* sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* st = nullptr;
    // A query that does not compile comes back as one "error: ..." row, so a failed comparison
    // prints SQLite's message.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return {"error: " + std::string(sqlite3_errmsg(db))};
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // SQLite owns this text and may free it on the next step, so it is copied into row at
            // once.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            if (c) row += '|';
            // SQL NULL arrives as a null pointer, which must not be appended to a std::string.
            row += text ? text : "NULL";
        }
        rows.push_back(row);
    }
    sqlite3_finalize(st);
    return rows;
}

// Gives each test its own temporary folder and a sink that records log lines. Prefs is reached
// through static calls and outlives a single test, so the fixture closes it on both sides.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Prefs::Close();
        // mkdtemp overwrites the six X's in place, so it needs this writable string, and tmpl
        // holds the real folder name afterwards.
        std::string tmpl = (fs::temp_directory_path() / "spokes-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/prefs.sqlite";
        // The sink captures this, so TearDown has to remove it before the fixture dies. The text
        // is copied because a string_view need not outlive the call.
        sink_ = Log::AddSink([this](LogLevel level, std::string_view, std::string_view text) {
            std::lock_guard lock(mutex_);
            logged_.push_back({level, std::string(text)});
        });
    }

    void TearDown() override {
        Prefs::Close();
        // The corruption test pins the clock; it is put back here so that the pinned time does not
        // reach later tests.
        Clock::OverrideUnixSeconds(-1);
        Log::RemoveSink(sink_);
        fs::remove_all(dir_);
    }

    // Returns a copy made under the lock, in logging order. It covers everything since SetUp,
    // across any number of restarts, so tests can check exact counts.
    std::vector<std::string> Logged(LogLevel level) {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& [l, text] : logged_) {
            if (l == level) out.push_back(text);
        }
        return out;
    }

    // Stands in for a new process: after Close and Open, values have to come from the file and not
    // from memory. It uses path_ as it is at the call, so a test may point it elsewhere first.
    void Restart() {
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(path_));
    }

    std::string dir_, path_;

private:
    int sink_ = 0;
    std::mutex mutex_;
    std::vector<std::pair<LogLevel, std::string>> logged_;
};

TEST_F(PrefsTest, SurvivesRestartWithKindsAndExactSchema) {
    // None of these folders exist, so Open has to create them. Changing path_ itself keeps Restart
    // on the same file.
    path_ = dir_ + "/not/yet/there/prefs.sqlite";
    ASSERT_TRUE(Prefs::Open(path_));
    // The s suffix keeps the literal's full length; as a plain C string it would end at the \0 and
    // the text after it would go untested.
    const std::string name = "Zo\xC3\xAB \"quoted\"\nsecond line\0after nul"s;
    Prefs::SetInt("coins", -42);
    Prefs::SetFloat("volume", 0.3f);
    Prefs::SetString("name", name);
    Restart();

    EXPECT_EQ(Prefs::GetInt("coins"), -42);
    // Exact comparison is right here: a float widened to SQLite's 8-byte real and narrowed again
    // is the same float.
    EXPECT_EQ(Prefs::GetFloat("volume"), 0.3f);
    EXPECT_EQ(Prefs::GetString("name"), name);
    EXPECT_EQ(Prefs::GetFloat("coins", 9.0f), 9.0f) << "int must not come back as a float";
    EXPECT_EQ(Prefs::GetInt("volume", 9), 9) << "float must not come back as an int";
    Prefs::Close();

    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(RawRows(db, "SELECT sql FROM sqlite_master WHERE type = 'table'"),
              std::vector<std::string>{kStoredSchema});
    // The value column has no declared type, so SQLite converts nothing on insert and typeof shows
    // the type Prefs really stored.
    EXPECT_EQ(RawRows(db, "SELECT key, kind, typeof(value) FROM prefs ORDER BY key"),
              (std::vector<std::string>{"coins|int|integer", "name|string|text", "volume|float|real"}));
    // WAL mode is recorded in the database file, so this connection reports it without having
    // asked for it.
    EXPECT_EQ(RawRows(db, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    sqlite3_close(db);
}

// Reads one line from fd within timeoutMs; false on EOF, error or timeout.
bool ReadLine(int fd, std::string& buffer, std::string& line, int timeoutMs) {
    for (;;) {
        // One read may bring several lines or part of one. What follows the newline stays in
        // buffer for the next call: "0\n1\n2" yields 0 and 1, while 2 waits for its newline. A
        // line cut off by the kill is therefore not returned.
        if (const auto nl = buffer.find('\n'); nl != std::string::npos) {
            line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        // Once the writer is gone, poll reports the pipe as ready and read returns 0; that is how
        // the end shows up here.
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

TEST_F(PrefsTest, KillDuringWritesKeepsEveryAcknowledgedWrite) {
    constexpr size_t kBeforeKill = 300;
    int out[2];
    // O_CLOEXEC closes both original ends in the writer on exec. The copy that dup2 puts on stdout
    // does not inherit the flag and stays open.
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        // The huge count keeps the writer busy until it is killed. The closing null is cast
        // because a variadic call does not convert it to a pointer.
        execl(PREFS_WRITER_CHILD, PREFS_WRITER_CHILD, path_.c_str(), "100000000", static_cast<char*>(nullptr));
        // Reached only if exec failed. _exit keeps the forked copy from running the rest of the
        // test program, and the parent then fails on the status check.
        _exit(127);
    }
    // While the parent held a write end itself, the pipe would not report its end after the
    // writer's death.
    close(out[1]);

    std::vector<long> acknowledged;
    std::string buffer, line;
    while (acknowledged.size() < kBeforeKill && ReadLine(out[0], buffer, line, 30000))
        acknowledged.push_back(std::stol(line));
    kill(child, SIGKILL);
    // Lines already in the pipe were acknowledged before the kill as well.
    while (ReadLine(out[0], buffer, line, 5000))
        acknowledged.push_back(std::stol(line));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A writer that ended by itself would leave a store that was closed or never written, and the
    // test would prove nothing about kills.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended on its own, status " << status;
    ASSERT_GE(acknowledged.size(), kBeforeKill);

    ASSERT_TRUE(Prefs::Open(path_));
    for (size_t i = 0; i < acknowledged.size(); ++i) {
        ASSERT_EQ(acknowledged[i], static_cast<long>(i));
        ASSERT_EQ(Prefs::GetInt(Key(i), -1), static_cast<int>(i * 3 + 1)) << "lost k" << i;
    }
    // Opening after a kill is ordinary recovery and must not be reported as an error.
    EXPECT_TRUE(Logged(LogLevel::Error).empty());
}

// One way to spoil a store: make leaves the bad files at path, and name becomes the end of the
// test's name.
struct CorruptCase {
    const char* name;
    std::function<void(const std::string& path)> make;
};

class PrefsCorruptTest : public PrefsTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PrefsCorruptTest, IsMovedAsideAndAFreshStoreStarts) {
    GetParam().make(path_);
    // The bytes are taken before Open, which is about to move the file away and put a new one in
    // its place.
    const std::string original = ReadFile(path_);
    const bool hadWal = fs::exists(path_ + "-wal");
    const std::string originalWal = ReadFile(path_ + "-wal");
    // The time is part of the name of the file moved aside, so pinning it makes that name
    // predictable.
    Clock::OverrideUnixSeconds(1700000000);
    const std::string aside = path_ + ".corrupt-1700000000";

    ASSERT_TRUE(Prefs::Open(path_));
    EXPECT_EQ(ReadFile(aside), original);
    if (hadWal) {
        EXPECT_EQ(ReadFile(aside + "-wal"), originalWal) << "the -wal must travel with its file";
    }
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1700000000.1")) << "moved aside once only";
    const auto errors = Logged(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("corrupt"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(aside), std::string::npos) << errors[0];

    // The damaged database did hold k1, so this also shows that old rows are not carried into the
    // new store.
    EXPECT_FALSE(Prefs::HasKey("k1"));
    Prefs::SetString("after", "fresh");
    Restart();
    EXPECT_EQ(Prefs::GetString("after"), "fresh");
}

void RandomBytes(const std::string& path) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 gen(7);
    std::string bytes(8192, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen());
    WriteFile(path, bytes);
}

// The stray -wal makes the hadWal branch of the test run. Left in place, it would sit beside the
// fresh database under the name SQLite expects for its journal.
void TextWithStrayWal(const std::string& path) {
    WriteFile(path, "volume=0.5\ncoins=10\n");
    WriteFile(path + "-wal", "leftover journal bytes");
}

// A real store whose pages past the header were overwritten.
void DamagedDatabase(const std::string& path) {
    ASSERT_TRUE(Prefs::Open(path));
    // 400 values of 200 bytes are 80,000 bytes, far more than the 12,288 the size check below asks
    // for.
    for (size_t i = 0; i < 400; ++i)
        Prefs::SetString(Key(i), std::string(200, 'x'));
    // Closing comes before reading, so that the rows are in the main file and not still in its
    // -wal.
    Prefs::Close();
    std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Changes offsets 4096, 4103, 4110 and so on. The first 4096 bytes keep SQLite's file header,
    // so the file still looks like a database; the last 4096 are spared too. The size check above
    // also keeps the unsigned subtraction from wrapping.
    for (size_t i = 4096; i < bytes.size() - 4096; i += 7)
        bytes[i] = static_cast<char>(0xA5);
    WriteFile(path, bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, PrefsCorruptTest,
                         ::testing::Values(CorruptCase{"RandomBytes", RandomBytes},
                                           CorruptCase{"TextWithStrayWal", TextWithStrayWal},
                                           CorruptCase{"DamagedDatabase", DamagedDatabase}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each key read as each kind: only the kind it was stored with yields its value.
std::string ReadAs(char kind, const std::string& key) {
    switch (kind) {
    case 'i': {
        // INT_MIN marks "nothing found", so a stored INT_MIN would look like a default; the table
        // below does not use it.
        const int v = Prefs::GetInt(key, INT_MIN);
        return v == INT_MIN ? "default" : std::to_string(v);
    }
    case 'f': {
        const float v = Prefs::GetFloat(key, -1e30f);
        // A stream prints 1.5f as "1.5", as the table expects, where std::to_string would give
        // "1.500000".
        return v == -1e30f ? "default" : (std::ostringstream() << v).str();
    }
    default:
        return Prefs::GetString(key, "default");
    }
}

TEST_F(PrefsTest, ReadingAnotherKindReturnsTheDefault) {
    ASSERT_TRUE(Prefs::Open(path_));
    Prefs::SetInt("i", 3);
    Prefs::SetFloat("f", 1.5f);
    Prefs::SetString("s", "42");
    Prefs::SetInt("changes", 1);
    // The second write changes the key's kind as well as its value, so the earlier int must no
    // longer be readable.
    Prefs::SetString("changes", "now text");
    Restart();

    // The key s holds the text "42" and still gives the default as an int or float: kinds are
    // compared, text is not parsed.
    const struct {
        const char* key;
        char as;
        const char* expected;
    } cases[] = {
        {"i", 'i', "3"},   {"i", 'f', "default"},       {"i", 's', "default"},        {"f", 'i', "default"},
        {"f", 'f', "1.5"}, {"f", 's', "default"},       {"s", 'i', "default"},        {"s", 'f', "default"},
        {"s", 's', "42"},  {"changes", 'i', "default"}, {"changes", 's', "now text"}, {"missing", 'i', "default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAs(c.as, c.key), c.expected) << c.key << " as " << c.as;
}

TEST_F(PrefsTest, HasKeyDeleteKeyAndDeleteAllPersist) {
    ASSERT_TRUE(Prefs::Open(path_));
    for (const char* key : {"a", "b", "c"})
        Prefs::SetInt(key, 1);
    EXPECT_TRUE(Prefs::HasKey("a"));
    Prefs::DeleteKey("a");
    // Deleting a key that does not exist has to be harmless.
    Prefs::DeleteKey("never-set");
    EXPECT_FALSE(Prefs::HasKey("a"));
    // Deletions are checked before and after a restart, since the copy in memory and the file
    // could disagree.
    Restart();
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(Prefs::HasKey("b"));

    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("b"));
    Restart();
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_FALSE(Prefs::HasKey("c"));
}

TEST_F(PrefsTest, KeysAndValuesLookingLikeSqlRoundTrip) {
    // Covers quotes, a bind placeholder, the empty key and non-ASCII UTF-8, each of which would go
    // wrong if keys were pasted into SQL text.
    const std::vector<std::string> keys = {
        "'; DROP TABLE prefs; --", "x' OR '1'='1", "say \"hi\"", "?1", "", "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87",
    };
    ASSERT_TRUE(Prefs::Open(path_));
    for (const std::string& key : keys)
        Prefs::SetString(key, key + "'); DELETE FROM prefs; --");
    Restart();
    for (const std::string& key : keys)
        EXPECT_EQ(Prefs::GetString(key), key + "'); DELETE FROM prefs; --");
    // Pasted between quotes, this key would turn the condition into one that is true for each row,
    // and the other keys would vanish too.
    Prefs::DeleteKey("x' OR '1'='1");
    Restart();
    EXPECT_FALSE(Prefs::HasKey("x' OR '1'='1"));
    EXPECT_TRUE(Prefs::HasKey("say \"hi\"")) << "deleting one odd key must not match others";
}

TEST_F(PrefsTest, FailedWriteLogsAndKeepsTheMemoryValue) {
    ASSERT_TRUE(Prefs::Open(path_));
    Prefs::SetInt("coins", 1);
    // Another connection holding the write lock makes our commit fail after the busy timeout.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, without having to change a row first.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Prefs::SetInt("coins", 2);
    // The lock has to be gone before Restart, which opens the same file again.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(Prefs::GetInt("coins"), 2);
    const auto errors = Logged(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("coins"), std::string::npos) << errors[0];
    Restart();
    EXPECT_EQ(Prefs::GetInt("coins"), 1) << "the failed write must not have reached the file";
}

// Rows another program (or an older build) left that do not fit their kind.
TEST_F(PrefsTest, ValuesThatDoNotFitTheirKindReadAsTheDefaultAndStayInTheFile) {
    // Opening and closing once is enough to create the file and its table for the raw inserts.
    ASSERT_TRUE(Prefs::Open(path_));
    Prefs::Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    // The table's CHECK limits the kind names and not the values, so these rows are accepted: text
    // and an out-of-range number as floats (1e300 against a float limit near 3.4e38), a number as
    // a string and a blob as an int. The last row is a valid float stored as an integer.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO prefs VALUES('f', 'float', 'loud'), ('big', 'float', 1e300), "
                           "('s', 'string', 42), ('i', 'int', x'0102'), ('ok', 'float', 2)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // quote() keeps types apart, showing text in quotes and blobs as X'0102', so the later
    // comparison would notice a converted value.
    const auto before = RawRows(db, "SELECT key, kind, quote(value) FROM prefs ORDER BY key");
    sqlite3_close(db);

    ASSERT_TRUE(Prefs::Open(path_));
    EXPECT_EQ(Prefs::GetFloat("f", -1.0f), -1.0f);
    EXPECT_EQ(Prefs::GetFloat("big", -1.0f), -1.0f);
    EXPECT_EQ(Prefs::GetString("s", "default"), "default");
    EXPECT_EQ(Prefs::GetInt("i", -1), -1);
    EXPECT_EQ(Prefs::GetFloat("ok", -1.0f), 2.0f) << "a whole number is a fine float";
    const auto warnings = Logged(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 4u);
    // The quotes around each key matter: a bare f or i would match letters in almost any message.
    for (const char* key : {"'f'", "'big'", "'s'", "'i'"}) {
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
            return w.find(key) != std::string::npos;
        })) << key;
    }
    Prefs::Close();
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(RawRows(db, "SELECT key, kind, quote(value) FROM prefs ORDER BY key"), before);
    sqlite3_close(db);
}

// Runs body in a child that may not write the files the tests made (as root, permissions do not
// stop a write, so the child becomes nobody); returns what body reported, or why it failed.
std::string InUnprivilegedChild(const std::string& dir, const std::function<std::string()>& body) {
    constexpr uid_t kNobody = 65534;
    // The child will own the files and the folder, so the owner bits of the modes under test
    // decide what it may do.
    if (geteuid() == 0) {
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) return "chown failed";
        }
        // The recursive iterator lists what is inside dir but not dir itself.
        if (lchown(dir.c_str(), kNobody, kNobody) != 0) return "chown failed";
    }
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "pipe failed";
    // The child gets a copy of the fixture, log sink included. What it logs or changes in memory
    // does not reach the parent, so body has to return whatever is to be checked.
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        // The group goes first, because after setuid the process may no longer change it.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
        const std::string report = body();
        if (write(out[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(4);
        // _exit skips the rest of the test program in the child, above all TearDown, which would
        // delete the folder.
        _exit(0);
    }
    close(out[1]);
    std::string report;
    char chunk[4096];
    // Reads to the end of the pipe before waiting; a child blocked on a full pipe would otherwise
    // never exit. The end arrives only because the parent closed its own write end.
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The number is the raw wait status, so on Linux exit code 3 shows as 768.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed, status " + std::to_string(status);
    return report;
}

struct ReadOnlyCase {
    const char* name;
    bool journalLeft; // the last writes are still in the -wal, as after a kill
    mode_t fileMode, dirMode;
    // Lets GoogleTest print the case's name instead of the struct's raw bytes.
    friend void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }
};

class PrefsReadOnlyTest : public PrefsTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(PrefsReadOnlyTest, SavedProgressIsReadAndNothingIsOverwritten) {
    const ReadOnlyCase& c = GetParam();
    ASSERT_TRUE(Prefs::Open(path_));
    Prefs::SetInt("LevelNumber", 7);
    Prefs::SetString("name", "rider");
    Prefs::Close();
    if (c.journalLeft) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('TotalCash', 'int', 900)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // The last connection to close normally copies the -wal into the database and deletes it.
        // Switching that off leaves TotalCash in the -wal alone, as a kill would.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
        ASSERT_GT(fs::file_size(path_ + "-wal"), 0u);
    }
    for (const auto& entry : fs::directory_iterator(dir_))
        chmod(entry.path().c_str(), c.fileMode);
    chmod(dir_.c_str(), c.dirMode);

    const std::string report = InUnprivilegedChild(dir_, [&] {
        std::ostringstream r;
        // Chained << operands are evaluated from left to right since C++17, so Open runs before
        // the reads that follow it.
        r << "open " << Prefs::Open(path_) << ", level " << Prefs::GetInt("LevelNumber") << ", name "
          << Prefs::GetString("name") << ", cash " << Prefs::GetInt("TotalCash");
        // None of these changes can reach the file. They must still hold in memory for this run,
        // hence the 8/5 in the expected report.
        Prefs::SetInt("LevelNumber", 8);
        Prefs::SetInt("TotalCash", 5);
        Prefs::DeleteKey("name");
        r << ", this run " << Prefs::GetInt("LevelNumber") << "/" << Prefs::GetInt("TotalCash") << ", warnings "
          << Logged(LogLevel::Warning).size() << ", errors " << Logged(LogLevel::Error).size();
        Prefs::Close();
        return r.str();
    });
    // Write access is restored so that the raw connection below can work with the -wal and
    // TearDown can delete the folder.
    chmod(dir_.c_str(), 0700);
    for (const auto& entry : fs::directory_iterator(dir_))
        chmod(entry.path().c_str(), 0600);

    const std::string cash = c.journalLeft ? "900" : "0";
    // Two writes and one delete share a single warning. Without the leftover journal there is no
    // TotalCash row, and GetInt falls back to 0.
    EXPECT_EQ(report, "open 1, level 7, name rider, cash " + cash + ", this run 8/5, warnings 1, errors 0");
    std::vector<std::string> saved = {"LevelNumber|int|7", "name|string|'rider'"};
    // SQLite compares keys byte by byte, so capitals sort before small letters and TotalCash lands
    // between LevelNumber and name.
    if (c.journalLeft) saved.insert(saved.begin() + 1, "TotalCash|int|900");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(RawRows(db, "SELECT key, kind, quote(value) FROM prefs ORDER BY key"), saved);
    sqlite3_close(db);
    // A store that cannot be written must not be taken for a corrupt one and moved aside.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().string().find(".corrupt-"), std::string::npos) << entry.path();
}

// A folder without write permission stops SQLite from creating its -wal and -shm files even where
// the database file itself is writable, so file and folder are varied separately.
INSTANTIATE_TEST_SUITE_P(Stores, PrefsReadOnlyTest,
                         ::testing::Values(ReadOnlyCase{"ReadOnlyFile", false, 0444, 0755},
                                           ReadOnlyCase{"ReadOnlyFolder", false, 0644, 0555},
                                           ReadOnlyCase{"ReadOnlyFileAndFolder", false, 0444, 0555},
                                           ReadOnlyCase{"ReadOnlyFolderAfterAKill", true, 0444, 0555}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, UsedBeforeOpenWorksInMemoryAndWarnsOnce) {
    // Holds because SetUp closes whatever an earlier test left open.
    ASSERT_FALSE(Prefs::IsOpen());
    Prefs::SetInt("coins", 5);
    Prefs::SetString("name", "rider");
    EXPECT_EQ(Prefs::GetInt("coins"), 5);
    EXPECT_TRUE(Prefs::HasKey("name"));
    // Four calls have been made on the closed store by now, yet the warning appears once.
    EXPECT_EQ(Logged(LogLevel::Warning).size(), 1u);
    EXPECT_FALSE(fs::exists(path_));
}

} // namespace
