// A store's contents carried in a replay's header come back into a new file exactly: the game's own
// prefs store, text that is not UTF-8, reals to the last digit, blobs and nulls, rowids and the version.
#include <gtest/gtest.h>

#include <filesystem>

#include <sqlite3.h>

#include "../support/TestDir.h"
#include "platform/core/Prefs.h"
#include "replay/ReplayFile.h"
#include "replay/StoreSnapshot.h"

namespace fs = std::filesystem;

namespace {

// Opens and closes its own connection for each call, so no handle outlives it. The file is created
// when it does not exist yet, which the time stamp test relies on. SQLite leaves message null on
// success, and sqlite3_free accepts null.
void Exec(const fs::path& db, const std::string& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(h);
}

// Each test works in its own fresh directory, which is removed even after a failure, so the
// assertion messages have to carry whatever is needed to understand one.
class StoreSnapshot : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::FreshTestDir("spokes_snapshot_"); }
    void TearDown() override { fs::remove_all(dir); }
    // Through a replay file's header and back, as a replay gets it.
    nlohmann::json ThroughAFile(const nlohmann::json& snapshot) {
        replay::ReplayWriter w;
        std::string error;
        const fs::path p = dir / "carried.replay";
        EXPECT_TRUE(w.Open(p.string(), {{"version", replay::GameVersion()}, {"store", snapshot}}, error)) << error;
        // A recording of zero frames is enough here, since only the header is read back.
        w.Finish({{"frames", 0}});
        replay::Recording r;
        EXPECT_TRUE(replay::ReadReplay(p.string(), r, error)) << error;
        // A header that lost the store gives null here. RestoreStore makes no file from null, so
        // the caller's comparison of dumps would fail.
        return r.header.value("store", nlohmann::json());
    }
    fs::path dir;
};

TEST_F(StoreSnapshot, AStoreComesBackRowForRowInANewFile) {
    const fs::path from = dir / "prefs.sqlite";
    ASSERT_TRUE(engine::Prefs::Open(from.string()));
    engine::Prefs::SetInt("LevelNumber", 7);
    // About 13 float steps above 0.1f, so a value rounded to six digits on its way would fail the
    // exact comparison at the end.
    engine::Prefs::SetFloat("Volume", 0.1f + 1e-7f);
    engine::Prefs::SetString("Name", "Zoë");
    engine::Prefs::SetInt("TotalCash", 1533);
    engine::Prefs::DeleteKey("LevelNumber"); // rowids with a gap
    engine::Prefs::SetInt("LevelNumber", 8);
    // Closed before Exec and the snapshot open the same file through connections of their own.
    engine::Prefs::Close();
    // Each value breaks a careless copy: the blob starts with a zero byte, the real needs 17
    // significant digits, the integer is the smallest of 64 bits, and c3 28 ff is not valid UTF-8,
    // so it cannot go into JSON as a plain string. Version 3 differs from SQLite's default of 0.
    Exec(from, "CREATE TABLE extra(a, b, c); PRAGMA user_version=3;"
               "INSERT INTO extra VALUES(x'00ff10', NULL, 0.30000000000000004);"
               "INSERT INTO extra VALUES(CAST(x'c328ff' AS TEXT), -9223372036854775808, 'plain');");

    nlohmann::json snapshot;
    std::string error;
    ASSERT_TRUE(replay::SnapshotStore(from.string(), snapshot, error)) << error;
    const fs::path to = dir / "restored.sqlite";
    ASSERT_TRUE(replay::RestoreStore(to.string(), ThroughAFile(snapshot), error)) << error;

    const std::string dump = replay::DumpStore(from.string());
    EXPECT_NE(dump.find("t3:\xc3\x28\xff"), std::string::npos) << dump; // the bytes, not a replacement
    EXPECT_EQ(replay::DumpStore(to.string()), dump);
    nlohmann::json again;
    ASSERT_TRUE(replay::SnapshotStore(to.string(), again, error));
    EXPECT_EQ(again, snapshot); // rowids, schema and user version too

    // The restored file is the game's store again.
    ASSERT_TRUE(engine::Prefs::Open(to.string()));
    EXPECT_EQ(engine::Prefs::GetInt("LevelNumber"), 8);
    EXPECT_EQ(engine::Prefs::GetFloat("Volume"), 0.1f + 1e-7f);
    EXPECT_EQ(engine::Prefs::GetString("Name"), "Zoë");
    engine::Prefs::Close();
}

TEST_F(StoreSnapshot, TimeStampsAreLeftOutOfTheComparisonAndNothingElse) {
    const fs::path a = dir / "a.sqlite", b = dir / "b.sqlite";
    // The two tables differ in the at column alone, by 5.25 seconds.
    Exec(a, "CREATE TABLE events(seq INTEGER PRIMARY KEY, name TEXT, at TEXT, sent INTEGER);"
            "INSERT INTO events VALUES(1, 'level_completed', '2026-12-25T09:00:00.000Z', 0);");
    Exec(b, "CREATE TABLE events(seq INTEGER PRIMARY KEY, name TEXT, at TEXT, sent INTEGER);"
            "INSERT INTO events VALUES(1, 'level_completed', '2026-12-25T09:00:05.250Z', 0);");
    EXPECT_EQ(replay::DumpStore(a.string(), {"at"}), replay::DumpStore(b.string(), {"at"}));
    // Without the list of columns the times do count, so the equality above comes from leaving out
    // at and not from a dump that misses the column.
    EXPECT_NE(replay::DumpStore(a.string()), replay::DumpStore(b.string()));
    // One real difference, sent going from 0 to 1, must still show while at is left out.
    Exec(b, "UPDATE events SET sent = 1");
    EXPECT_NE(replay::DumpStore(a.string(), {"at"}), replay::DumpStore(b.string(), {"at"}));
}

TEST_F(StoreSnapshot, AMissingStoreStaysMissing) {
    // Starts as a number, so the null check below proves that SnapshotStore wrote to it.
    nlohmann::json snapshot = 1;
    std::string error;
    ASSERT_TRUE(replay::SnapshotStore((dir / "none.sqlite").string(), snapshot, error));
    EXPECT_TRUE(snapshot.is_null());
    ASSERT_TRUE(replay::RestoreStore((dir / "still-none.sqlite").string(), snapshot, error));
    EXPECT_FALSE(fs::exists(dir / "still-none.sqlite"));
    // A missing store dumps as empty text, so two missing stores compare equal. A test that
    // compares dumps should also check that they hold something.
    EXPECT_EQ(replay::DumpStore((dir / "none.sqlite").string()), "");
}

} // namespace
