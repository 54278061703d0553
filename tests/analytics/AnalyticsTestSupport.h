// Shared fixtures of the analytics tests: a fresh data dir with prefs and event store, and rows read back by SQLite.
#pragma once
#include "../support/TestDir.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/serial/Settings.h"
#include "platform/services/EventStore.h"

// One stored event as the tests compare it: params is the JSON text exactly as stored.
struct Rec {
    std::string service, type, name, params;
    bool operator==(const Rec&) const = default;
};
inline void PrintTo(const Rec& r, std::ostream* os) {
    *os << "{" << r.service << ", " << r.type << ", " << r.name << ", " << r.params << "}";
}

struct StoredRow {
    int64_t seq = 0;
    Rec rec;
    std::string at;
    int sent = 0;
};

// Reads every row of an analytics store file with a connection of its own.
inline std::vector<StoredRow> ReadStore(const std::string& path, int64_t afterSeq = 0) {
    std::vector<StoredRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path;
        return rows;
    }
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT seq, service, type, name, params, at, sent FROM events WHERE seq > ? ORDER BY seq",
                       -1, &q, nullptr);
    sqlite3_bind_int64(q, 1, afterSeq);
    auto text = [&](int col) {
        auto* p = sqlite3_column_text(q, col);
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    };
    while (q && sqlite3_step(q) == SQLITE_ROW)
        rows.push_back(
            {sqlite3_column_int64(q, 0), {text(1), text(2), text(3), text(4)}, text(5), sqlite3_column_int(q, 6)});
    sqlite3_finalize(q);
    sqlite3_close(db);
    return rows;
}

// A row written straight into a store file, as an older build or another tool may have left it.
struct RawRow {
    std::string service, type, name, params;
};

// Adds rows to a store file (made with the events table if absent), bytes exactly as given.
inline void PutRawRows(const std::string& path, const std::vector<RawRow>& rows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY, service TEXT, type TEXT, "
                           "name TEXT, params TEXT, at TEXT, sent INTEGER DEFAULT 0)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO events(service, type, name, params, at) VALUES (?, ?, ?, ?, ?)", -1, &insert,
                       nullptr);
    for (const auto& r : rows) {
        int col = 1;
        for (const std::string* field : {&r.service, &r.type, &r.name, &r.params})
            sqlite3_bind_text(insert, col++, field->data(), static_cast<int>(field->size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, col, "2024-05-01T10:00:00.000Z", -1, SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// Params text nested depth arrays deep.
inline std::string NestedParams(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Waits on another thread's progress; the bound only keeps a broken run from hanging.
inline bool WaitFor(const std::function<bool()>& done, double maxSeconds = 20) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 100); ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// Log lines of one tag, captured while the object lives.
class LogCapture {
public:
    explicit LogCapture(std::string tag) : tag_(std::move(tag)) {
        id_ = engine::Log::AddSink([this](engine::LogLevel, std::string_view tag, std::string_view text) {
            std::lock_guard lock(mutex_);
            if (tag == tag_) lines_.emplace_back(text);
        });
    }
    ~LogCapture() { engine::Log::RemoveSink(id_); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::string tag_;
    int id_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = testsupport::FreshTestDir("spokes_analytics_");
        ASSERT_TRUE(engine::Prefs::Open((dataDir / "prefs.sqlite").string()));
        ASSERT_TRUE(engine::EventStore::Instance().Open(StorePath()));
        engine::Settings::SetJson(nlohmann::json::object());
        engine::Application::SetReachabilityMode(engine::ReachabilityMode::Auto);
        RemoteConfig::ResetToInitialValues();
        EventManager::ClearAll();
    }
    void TearDown() override {
        EventManager::ClearAll();
        engine::EventStore::Instance().Close();
        engine::Prefs::Close();
        engine::Settings::SetJson(nlohmann::json::object());
        std::filesystem::remove_all(dataDir);
    }
    std::string StorePath() const { return (dataDir / "analytics.sqlite").string(); }

    // Everything recorded after afterSeq, once the writer has put it on disk.
    std::vector<StoredRow> Stored(int64_t afterSeq = 0) {
        engine::EventStore::Instance().Flush();
        return ReadStore(StorePath(), afterSeq);
    }
    std::vector<Rec> Recs(int64_t afterSeq = 0) {
        std::vector<Rec> out;
        for (auto& r : Stored(afterSeq))
            out.push_back(r.rec);
        return out;
    }
    int64_t LastSeq() {
        auto rows = Stored();
        return rows.empty() ? 0 : rows.back().seq;
    }

    std::filesystem::path dataDir;
};

// Shorthands for the expected rows.
inline Rec GA(std::string id) { return {"game_analytics", "design", std::move(id), "{}"}; }
inline Rec BB(std::string name, std::string params = "{}") {
    return {"event_analytics", "custom", std::move(name), std::move(params)};
}
inline Rec BBLevel(std::string name, int n) {
    return BB(std::move(name), R"({"level":")" + std::to_string(n) + R"("})");
}
