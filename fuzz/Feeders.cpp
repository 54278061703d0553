// Feeders: today's readers take paths, so most inputs go through a file in a per-process folder.
#include "Feeders.h"

#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsBackend.h"
#include "app/Game.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/serial/Resources.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/Settings.h"
#include "platform/services/EventStore.h"
#include "platform/services/EventUploader.h"
#include "platform/services/RemoteConfigService.h"
#include "platform/services/ServedEntries.h"
#include "sound/SoundsData.h"

namespace fs = std::filesystem;

namespace spokesfuzz {

namespace {

const std::string kAssets = std::string(SPOKES_SOURCE_DIR) + "/assets";

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// One folder per process under $TMPDIR, removed on a normal exit.
const fs::path& WorkDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("spokes-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(WorkDir(), ec);
        });
        return d;
    }();
    return dir;
}

std::string WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
    fs::remove(path); // a link to a shipped file is replaced, never written through
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) Broken("cannot write " + path.string());
    return path.string();
}

// Splits rows at 0x1e and fields at 0x1f, at most maxFields fields and 400 rows.
std::vector<std::vector<std::string>> Rows(std::string_view input, size_t maxFields) {
    std::vector<std::vector<std::string>> rows;
    while (!input.empty() && rows.size() < 400) {
        size_t end = input.find('\x1e');
        std::string_view row = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        auto& fields = rows.emplace_back();
        while (fields.size() < maxFields) {
            size_t cut = row.find('\x1f');
            fields.emplace_back(row.substr(0, cut));
            if (cut == std::string_view::npos) break;
            row.remove_prefix(cut + 1);
        }
    }
    return rows;
}

// The engine logs every refusal; millions of them only slow the run down (SPOKES_FUZZ_LOG=1 keeps them).
void Quiet() {
    if (std::getenv("SPOKES_FUZZ_LOG")) return;
    engine::Log::SetEnabled(false);
    engine::Log::SetStderr(false);
}

// A copy of the shipped assets folder made of links, with the named folders real so an input can be
// put beside the shipped files; the game's components and layer names are registered.
std::string GameAssets(std::initializer_list<const char*> ownFolders) {
    Quiet();
    const fs::path dir = WorkDir() / "assets";
    fs::create_directories(dir);
    for (auto& entry : fs::directory_iterator(kAssets)) {
        const std::string name = entry.path().filename().string();
        bool own = false;
        for (const char* f : ownFolders)
            own = own || name == f;
        if (!own) {
            fs::create_symlink(entry.path(), dir / name);
            continue;
        }
        fs::create_directories(dir / name);
        for (auto& file : fs::directory_iterator(entry.path()))
            fs::create_symlink(file.path(), dir / name / file.path().filename());
    }
    for (const char* f : ownFolders)
        fs::create_directories(dir / f);
    engine::Application::SetAssetsDir(dir.string());
    spokes::RegisterAllComponents();
    if (!spokes::LoadLayerNames(dir.string())) Broken("the shipped layers.json does not load");
    return dir.string();
}

// Builds the objects as a scene load does, then throws them away without waking them.
void ReadScene(const std::function<bool(engine::Scene&, std::vector<engine::GameObject*>&, std::string&)>& read) {
    engine::World world;
    engine::Scene* scene = world.scenes().CreateScene("Fuzzed");
    std::vector<engine::GameObject*> created;
    std::string error;
    const bool ok = read(*scene, created, error);
    if (!ok && error.empty()) Broken("a refused scene gave no reason");
    world.DiscardConstruction(created);
}

} // namespace

void FeedSceneFile(const uint8_t* data, size_t size) {
    static const std::string assets = GameAssets({});
    const std::string path = WriteFile(WorkDir() / "Fuzzed.json", data, size);
    ReadScene([&](engine::Scene& scene, std::vector<engine::GameObject*>& created, std::string& error) {
        return engine::SceneFile::Read(path, scene, created, error);
    });
}

void FeedTemplateFile(const uint8_t* data, size_t size) {
    static const std::string assets = GameAssets({"prefabs"});
    WriteFile(fs::path(assets) / "prefabs" / "Fuzzed.json", data, size);
    engine::UnloadPrefabs();
    static const engine::Json scene = engine::Json::parse(R"({"objects": [{"id": "copy", "prefab": "Fuzzed"}]})");
    ReadScene([&](engine::Scene& s, std::vector<engine::GameObject*>& created, std::string& error) {
        return engine::SceneFile::ReadJson(scene, "(fuzzed template copy)", s, created, error);
    });
}

void FeedDataAsset(const uint8_t* data, size_t size) {
    static const std::string assets = GameAssets({"resources"});
    WriteFile(fs::path(assets) / "resources" / "Sounds.json", data, size);
    engine::Resources::UnloadAll();
    auto sounds = engine::Resources::Load<SoundsData>("Sounds");
    if (!sounds) return;
    for (int t = 0; t < kSoundTypeCount; ++t) {
        auto type = static_cast<SoundType>(t);
        (void)sounds->Clip(type);
        (void)sounds->Volume(type);
        (void)sounds->Pitch(type);
        (void)sounds->Variants(type);
    }
}

void FeedSettingsFile(const uint8_t* data, size_t size) {
    static const bool quiet = (Quiet(), true);
    (void)quiet;
    const std::string path = WriteFile(WorkDir() / "settings.json", data, size);
    std::string error;
    if (!engine::Settings::Load(kAssets + "/settings.json", path, error)) {
        if (error.empty()) Broken("refused settings gave no reason");
        return;
    }
    for (const char* key :
         {"network.reachability", "urls.connectivity_probe", "analytics.game_key", "analytics.secret_key",
          "analytics.event_app_id", "analytics.event_app_key", "ads.sdk_name"})
        (void)engine::Settings::GetString(key);
    (void)AnalyticsBackend::UploadOptionsFromSettings();
}

void FeedServedEntries(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    engine::ServedEntries served;
    std::string error;
    if (!engine::ServedEntries::Parse(body, served, error)) {
        if (error.empty()) Broken("refused entries gave no reason");
        if (!served.values.empty()) Broken("a refused answer kept entries");
        return;
    }
    if (size > engine::ServedEntries::kMaxBodyBytes) Broken("an answer over the size limit was read");
    if (served.values.size() > engine::ServedEntries::kMaxEntries) Broken("more entries kept than allowed");
    for (const auto& [key, value] : served.values) {
        if (!engine::ServedEntries::IsValidKey(key)) Broken("a key outside the allowed names was kept");
        if (!engine::ServedEntries::IsValidValue(value)) Broken("a value too long or with control characters was kept");
        (void)engine::ConfigValue{value, true}.LongValue();
    }
}

namespace {

const std::vector<std::string> kUploaded{"game_analytics", "event_analytics", "platform_analytics", "attribution",
                                         "diagnostics"};

struct EventRows {
    sqlite3* db = nullptr; // a second connection, as another run of the game (or a tamperer) would be

    EventRows() {
        Quiet();
        const std::string path = (WorkDir() / "analytics.sqlite").string();
        if (!engine::EventStore::Instance().Open(path)) Broken("the event store does not open");
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Broken("cannot open the event store file");
        sqlite3_busy_timeout(db, 5000);
    }

    void Exec(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Broken(std::string(sql) + ": " + sqlite3_errmsg(db));
    }

    // Stores the rows; returns how many belong to an uploaded service.
    size_t Store(std::string_view input) {
        Exec("BEGIN");
        Exec("DELETE FROM events");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO events(service, type, name, params, at) VALUES (?, ?, ?, ?, ?)", -1,
                           &insert, nullptr);
        size_t uploaded = 0;
        for (auto& fields : Rows(input, 5)) {
            if (fields[0].size() == 1 && fields[0][0] >= '0' && fields[0][0] <= '4')
                fields[0] = kUploaded[static_cast<size_t>(fields[0][0] - '0')];
            for (int i = 0; i < 5; ++i) {
                if (static_cast<size_t>(i) < fields.size())
                    sqlite3_bind_text(insert, i + 1, fields[i].data(), static_cast<int>(fields[i].size()),
                                      SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(insert, i + 1);
            }
            if (sqlite3_step(insert) != SQLITE_DONE) Broken(std::string("insert: ") + sqlite3_errmsg(db));
            sqlite3_reset(insert);
            for (auto& s : kUploaded)
                uploaded += fields[0] == s;
        }
        sqlite3_finalize(insert);
        Exec("COMMIT");
        return uploaded;
    }
};

} // namespace

void FeedStoredEventRows(const uint8_t* data, size_t size) {
    static EventRows rows;
    const size_t uploaded = rows.Store(std::string_view(reinterpret_cast<const char*>(data), size));
    if (uploaded == 0) return; // nothing the uploader would pick up

    std::mutex mutex;
    std::optional<std::string> body;
    engine::EventUploader uploader(engine::EventStore::Instance(),
                                   [&](const std::string&, const std::string& b, double, std::stop_token) {
                                       std::lock_guard lock(mutex);
                                       if (!body) body = b;
                                       return 200;
                                   });
    engine::EventUploader::Options options;
    options.url = "http://127.0.0.1:9/collect"; // never dialled: the transport above answers
    options.services = kUploaded;
    options.batchSize = 200;
    uploader.Start(options);
    // A round posts the first batch's encodable rows in one body and marks the rest refused
    // (a batch of only refused rows posts nothing).
    const size_t expected = std::min<size_t>(uploaded, options.batchSize);
    auto carried = [&]() -> size_t {
        std::lock_guard lock(mutex);
        if (!body) return 0;
        auto sent = nlohmann::json::parse(*body, nullptr, false);
        if (!sent.is_array()) Broken("the upload body is not a JSON array");
        return sent.size();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (carried() + uploader.refused() < expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    uploader.Stop();
    const size_t total = carried() + uploader.refused();
    // Past one batch, later batches may refuse more rows; within one, the count is exact.
    if (uploaded <= options.batchSize ? total != expected : total < expected)
        Broken("the upload carried " + std::to_string(carried()) + " and refused " +
               std::to_string(uploader.refused()) + " of " + std::to_string(uploaded) + " events");
}

namespace {

// A store file whose prefs table lacks the checks, as an older or edited file may: key, kind, value
// and the value's storage ('i' integer, 'r' real, 'b' blob, 'n' null, anything else text).
void WriteOddStore(const std::string& path, std::string_view input) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
        Broken("cannot build a store");
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES (?, ?, ?)", -1, &insert, nullptr);
    for (auto& f : Rows(input, 4)) {
        const size_t given = f.size(); // missing kind and value are NULL
        f.resize(4);
        for (int i = 0; i < 2; ++i)
            sqlite3_bind_text(insert, i + 1, f[i].data(), static_cast<int>(f[i].size()), SQLITE_TRANSIENT);
        if (given < 2) sqlite3_bind_null(insert, 2);
        const std::string& v = f[2];
        switch (given < 3 ? 'n' : f[3].empty() ? 't' : f[3][0]) {
        case 'i':
            sqlite3_bind_int64(insert, 3, std::strtoll(v.c_str(), nullptr, 10));
            break;
        case 'r':
            sqlite3_bind_double(insert, 3, std::strtod(v.c_str(), nullptr));
            break;
        case 'b':
            sqlite3_bind_blob(insert, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            break;
        case 'n':
            sqlite3_bind_null(insert, 3);
            break;
        default:
            sqlite3_bind_text(insert, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

void FeedPrefsStore(const uint8_t* data, size_t size) {
    static const bool quiet = (Quiet(), true);
    (void)quiet;
    const fs::path dir = WorkDir() / "prefs";
    fs::remove_all(dir); // the store moves a corrupt file aside; start every input clean
    fs::create_directories(dir);
    const std::string path = (dir / "prefs.sqlite").string();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool wholeFile = input.substr(0, 16) == std::string_view("SQLite format 3\0", 16);
    if (wholeFile)
        WriteFile(path, data, size);
    else
        WriteOddStore(path, input);
    engine::Prefs::Open(path);
    // Odd values in an intact file are read as they come or as defaults; they never cost the player the store.
    if (!wholeFile && !engine::Prefs::IsOpen()) Broken("a readable store with odd rows was not opened");
    (void)Keldrin::Tools::GlobalPrefs::LevelNo();
    (void)Keldrin::Tools::GlobalPrefs::TotalCash();
    (void)Keldrin::Tools::GlobalPrefs::IsBossLevel();
    (void)engine::Prefs::GetFloat("volume");
    (void)engine::Prefs::GetString("player_name");
    engine::Prefs::SetInt("fuzz_written", 1); // a write after the read must work on what was opened
    engine::Prefs::Close();
}

} // namespace spokesfuzz
