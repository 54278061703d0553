// The event store: call order across writer batches, the unsent cap, and a store that cannot be opened.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string_view>

#include "AnalyticsTestSupport.h"
#include "analytics/AnalyticsBackend.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsSender.h"
#include "platform/core/World.h"

using engine::EventStore;

namespace {

using Store = AnalyticsTest;

// Reads in binary, so that a damaged store and its moved copy compare byte for byte. A file that
// cannot be opened gives an empty string, which fails a comparison instead of throwing.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Files beside the store that hold a corrupt one.
std::vector<std::filesystem::path> AsideFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("analytics.sqlite.corrupt-", 0) == 0) out.push_back(e.path());
    // The moved database's name is a prefix of its "-wal" and "-shm" companions' names, so sorting
    // puts the database itself at index 0. The corrupt-store test relies on that.
    std::sort(out.begin(), out.end());
    return out;
}

// Every connection to an analytics store opened while this lives sees a disk that is nearly full.
class FullDisk {
public:
    // SQLite runs a registered entry point on connections opened from now on, not on ones already
    // open, so the object must exist before the store is opened. The cast gives the function the
    // signature this call takes.
    FullDisk() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Limit)); }
    // The registration is process-wide. It has to be cancelled with the same pointer, or stores
    // opened by later tests would be capped as well.
    ~FullDisk() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Limit)); }

private:
    static int Limit(sqlite3* db, char**, const sqlite3_api_routines*) {
        const char* file = sqlite3_db_filename(db, "main");
        // The name is checked so that other databases keep their size. Once the file has 8 pages,
        // a write that needs another one fails as it would on a full disk.
        if (file && std::string_view(file).ends_with("analytics.sqlite"))
            sqlite3_exec(db, "PRAGMA max_page_count = 8", nullptr, nullptr, nullptr);
        // Any other result would make the opening of the connection itself fail, and the test
        // wants a store that opens and then fills up.
        return SQLITE_OK;
    }
};

// The count in "... N analytics events lost" or "N [more] analytics events dropped (T since ...)".
uint64_t CountIn(const std::string& line, const std::string& before) {
    // Takes the word just before the phrase: in "... 12 analytics events lost" the phrase starts
    // at the space after 12, and the search backwards stops at the space before it. A number at
    // the very start of the line works too, since npos + 1 wraps to 0. A line without the phrase
    // counts as 0.
    const auto end = line.find(before);
    if (end == std::string::npos) return 0;
    const auto start = line.find_last_of(' ', end - 1);
    return std::stoull(line.substr(start + 1, end - start - 1));
}

TEST_F(Store, KeepsCallOrderAcrossWriterBatchesWithIsoTimes) {
    for (int i = 1; i <= 3000; ++i)
        AnalyticsManager::LogLevelLoadEvent(i); // the writer drains while we append
    const auto rows = Stored();
    ASSERT_EQ(rows.size(), 6000u);
    // Each call leaves two neighbouring rows, one per service, so 3000 calls make 6000. Rows 4 and
    // 5, for example, must both speak of level 3 (4 / 2 + 1).
    for (size_t i = 0; i < rows.size(); i += 2) {
        const std::string n = std::to_string(i / 2 + 1);
        EXPECT_EQ(rows[i].rec, GA("level_load:level_" + n)) << i;
        EXPECT_EQ(rows[i + 1].rec, BBLevel("level_loaded", static_cast<int>(i / 2 + 1))) << i;
    }
    EXPECT_TRUE(std::regex_match(rows[0].at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << rows[0].at;
    EXPECT_EQ(rows[0].sent, 0);
}

TEST_F(Store, KeepsAtMostTheCapOfUnsentEventsDroppingTheOldestWithOneLine) {
    LogCapture log("analytics");
    // The fixture's store is already open, so it is closed first and opened again with a cap of 5.
    EventStore::Instance().Close();
    ASSERT_TRUE(EventStore::Instance().Open(StorePath(), 5));
    for (int i = 1; i <= 4; ++i)
        AnalyticsManager::LogLevelLoadEvent(i); // 8 events
    // Writes the first 8 events before the next 4 arrive, so the cap has to hold over more than
    // one batch. Of the 12 events the last 5 stay: the second event of level 4 and both of levels
    // 5 and 6.
    EventStore::Instance().Flush();
    for (int i = 5; i <= 6; ++i)
        AnalyticsManager::LogLevelLoadEvent(i); // and 4 more
    EXPECT_EQ(Recs(),
              (std::vector<Rec>{BBLevel("level_loaded", 4), GA("level_load:level_5"), BBLevel("level_loaded", 5),
                                GA("level_load:level_6"), BBLevel("level_loaded", 6)}));
    EXPECT_EQ(EventStore::Instance().UnsentCount(), 5u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("more than 5 unsent"), std::string::npos) << log.lines()[0];
}

TEST_F(Store, EventsOutliveTheRun) {
    AnalyticsManager::LogSessionStartEvent();
    EventStore::Instance().Close(); // what is queued is written first
    EXPECT_EQ(ReadStore(StorePath()).size(), 2u);
    // Opening an existing file must add to it: the two rows of the first run stay ahead of the two
    // recorded next.
    ASSERT_TRUE(EventStore::Instance().Open(StorePath()));
    AnalyticsManager::LogSessionEndEvent();
    EXPECT_EQ(Recs(),
              (std::vector<Rec>{GA("session_start"), BB("session_start"), GA("session_end"), BB("session_end")}));
}

TEST_F(Store, UnopenableStoreDropsEventsWithOneLineAndTheGameRunsOn) {
    EventStore::Instance().Close();
    // All four keys are given because a start without keys logs an info line of its own, and this
    // test counts exactly one line.
    engine::Settings::SetJson(
        {{"analytics", {{"game_key", "g"}, {"secret_key", "s"}, {"event_app_id", "i"}, {"event_app_key", "k"}}}});
    LogCapture log("analytics");
    // A data dir that is a plain file: nothing can be created under it.
    const auto blocker = dataDir / "not-a-dir";
    { std::ofstream(blocker) << "x"; }
    EXPECT_FALSE(AnalyticsBackend::Open(blocker.string()));
    EXPECT_FALSE(EventStore::Instance().IsOpen());

    engine::World world;
    engine::GameObject::Create("Analytics").AddComponent<AnalyticsManager>();
    engine::GameObject::Create("Sender").AddComponent<AnalyticsSender>();
    // Several rounds through both the event channels and a direct call, with frames in between, so
    // that a line logged per event or per frame would show up in the count.
    for (int i = 0; i < 5; ++i) {
        EventManager::DoFireLoadLevel();
        EventManager::DoFireStartLevel();
        AnalyticsManager::LogLevelCompletedEvent(i + 1);
        world.Frame(1.0 / 60);
    }
    EventStore::Instance().Flush(); // returns at once: nothing to wait for
    const auto lines = log.lines();
    // The single line has to report both things, the failed opening and that events are dropped.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot open the event store"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("dropped"), std::string::npos) << lines[0];
}

TEST_F(Store, AnEventWithoutAnyOpenStoreIsDroppedWithOneLine) {
    EventStore::Instance().Close();
    // The capture starts after the store is closed, so it holds just what the three calls log.
    LogCapture log("analytics");
    for (int i = 0; i < 3; ++i)
        AnalyticsManager::LogSessionStartEvent();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("dropped"), std::string::npos);
}

TEST_F(Store, ParamsWithInvalidBytesAreStoredWithReplacementCharacters) {
    // The byte 0xff cannot occur in valid UTF-8, and the JSON library's default dump throws on
    // such text. The params must therefore be written with U+FFFD in its place, and the session
    // end that follows shows that later events still get through.
    EventStore::Record("event_analytics", "custom", "skin_unlocked", {{"skin", "bike_\xff"}});
    AnalyticsManager::LogSessionEndEvent(); // the writer is still there
    EXPECT_EQ(Recs(), (std::vector<Rec>{BB("skin_unlocked", "{\"skin\":\"bike_\uFFFD\"}"), GA("session_end"),
                                        BB("session_end")}));
}

TEST_F(Store, ACorruptStoreIsMovedAsideAndAFreshOneTakesItsPlace) {
    // Each case damages the store at the given path in its own way; withWal says whether a journal
    // must turn up beside the moved file.
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> damage;
        bool withWal;
    } cases[] = {
        {"not a database",
         [](const std::string& path) {
             // 8192 bytes of 'x' lack the SQLite header, so the file is not recognised as a
             // database at all.
             std::ofstream(path) << std::string(8192, 'x');
             std::ofstream(path + "-wal") << "a stale journal";
         },
         true},
        {"a damaged events table",
         [](const std::string& path) {
             // This case starts from a real store with rows in it, closed again so that the file
             // can be changed from outside.
             ASSERT_TRUE(EventStore::Instance().Open(path));
             for (int i = 1; i <= 100; ++i)
                 AnalyticsManager::LogLevelLoadEvent(i);
             EventStore::Instance().Close();
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_stmt* q = nullptr;
             sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'events'", -1, &q, nullptr);
             ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
             const int root = sqlite3_column_int(q, 0);
             // The statement must be finalized first, because sqlite3_close refuses to close a
             // connection that still has one. Both are gone before the raw write below.
             sqlite3_finalize(q);
             sqlite3_close(db);
             std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
             // SQLite numbers pages from 1, so with pages of 4096 bytes root page 2 begins at byte
             // 4096. Just that page is overwritten: the header and the schema on page 1 stay
             // readable, and the damage lies in the table alone.
             f.seekp((root - 1) * 4096);
             f << std::string(4096, '\xee');
         },
         false},
    };
    EventStore::Instance().Close();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage(StorePath());
        // Taken before Open, which moves the file away and puts a new one at this path.
        const std::string damaged = ReadFile(StorePath());

        LogCapture log("analytics");
        ASSERT_TRUE(EventStore::Instance().Open(StorePath()));
        AnalyticsManager::LogSessionStartEvent();
        EXPECT_EQ(Recs(), (std::vector<Rec>{GA("session_start"), BB("session_start")}));
        // Replacing the file must not cost any of the events recorded after it.
        EXPECT_EQ(EventStore::Instance().droppedCount(), 0u);
        EventStore::Instance().Close();

        const auto aside = AsideFiles(dataDir);
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(ReadFile(aside[0]), damaged); // kept as it was, for a look
        const std::string wal = aside[0].string() + "-wal";
        if (c.withWal) {
            EXPECT_EQ(ReadFile(wal), "a stale journal"); // moved with it, not replayed
        }
        for (size_t i = 1; i < aside.size(); ++i) // nothing else but its companions
            EXPECT_TRUE(aside[i] == wal || aside[i] == aside[0].string() + "-shm") << aside[i];
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("is corrupt"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(aside[0].filename().string()), std::string::npos) << lines[0];
        // Clears the moved files and the new store, so the next case starts from an empty path and
        // finds only its own files.
        for (auto& p : aside)
            std::filesystem::remove(p);
        std::filesystem::remove(StorePath());
    }
    ASSERT_TRUE(EventStore::Instance().Open(StorePath()));
}

TEST_F(Store, EveryEventLostToAFullDiskIsCountedInTheLog) {
    EventStore::Instance().Close();
    // The old file goes first, so that the page limit applies to a store growing from nothing.
    std::filesystem::remove(StorePath());
    FullDisk full;
    LogCapture log("analytics");
    ASSERT_TRUE(EventStore::Instance().Open(StorePath()));
    constexpr uint64_t kEvents = 60;
    for (uint64_t i = 0; i < kEvents; ++i) {
        // 60 events with 600 bytes of padding make 36000 bytes, more than the 32768 that 8 pages
        // of 4096 bytes can hold, even before the table's own overhead.
        EventStore::Record("game_analytics", "design", "fill", {{"pad", std::string(600, 'x')}});
        EventStore::Instance().Flush(); // one batch each: most of them fail
    }
    // The loss is worked out from the rows that did arrive, independently of the store's own
    // counter and of the log, which are both checked against it.
    const uint64_t lost = kEvents - Stored().size();
    // Closing comes before the log is read, because the closing line accounts for the losses after
    // the first error.
    EventStore::Instance().Close();
    ASSERT_GT(lost, 10u);
    EXPECT_EQ(EventStore::Instance().droppedCount(), lost);

    // The first error says how many it lost; the rest are counted by the line at close.
    uint64_t counted = 0;
    std::string last;
    for (auto& line : log.lines()) {
        // A phrase that is not in the line adds 0, so both can be looked for in each line. If the
        // first line reported 1 lost and the last 40 more, the sum would be 41, and the last line
        // would have to say "(41 in all)".
        counted += CountIn(line, " analytics events lost") + CountIn(line, " more analytics events dropped");
        last = line;
    }
    EXPECT_EQ(counted, lost);
    EXPECT_NE(last.find("(" + std::to_string(lost) + " in all)"), std::string::npos) << last;
    EXPECT_NE(log.lines().front().find("full"), std::string::npos) << log.lines().front();
}

} // namespace
