// The ads manager in the game scene, and a whole headless run in which the player leaves the app
// and comes back.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/TestDir.h"
#include "ads/AdsManager.h"
#include "ads/MaxAdNetwork.h"
#include "app/Game.h"
#include "platform/core/Application.h"
#include "platform/core/World.h"
#include "platform/serial/SceneFile.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The first scene holds the manager (its template, so a level run inside the game scene can have it too),
// and the game scene holds none: two managers would pace the ads twice.
TEST(SplashScene, HoldsTheAdsManagerOverTheMaxNetworkAndSavesBackAsWritten) {
    spokes::RegisterAllComponents();
    const std::string assets = std::string(SPOKES_SOURCE_DIR) + "/assets";
    engine::Application::SetAssetsDir(assets);
    ASSERT_TRUE(spokes::LoadLayerNames(assets));
    const auto dir = testsupport::FreshTestDir("spokes_ads_scene_");
    for (const char* name : {"Splash", "GameplayUI"}) {
        engine::World world;
        engine::Scene* scene = world.scenes().CreateScene(name);
        std::vector<engine::GameObject*> created;
        std::string error;
        const std::string file = assets + "/scenes/" + name + ".json";
        ASSERT_TRUE(engine::SceneFile::Read(file, *scene, created, error)) << error;
        std::vector<AdsManager*> managers;
        for (auto* o : created)
            if (auto* m = o->GetComponent<AdsManager>()) managers.push_back(m);
        if (std::string(name) == "GameplayUI") {
            EXPECT_TRUE(managers.empty()) << "the game scene holds an ads manager of its own";
        } else {
            ASSERT_EQ(managers.size(), 1u);
            AdsManager* manager = managers[0];
            ASSERT_NE(dynamic_cast<MaxAdNetwork*>(manager->adNetwork.Get()), nullptr);
            EXPECT_EQ(manager->adNetwork->transform().parent(), &manager->transform());
            EXPECT_EQ(manager->transform().parent(), nullptr) << "only a root object survives the scene change";
        }
        // Loading and saving keeps the file's text.
        const std::string out = (dir / (std::string(name) + ".json")).string();
        ASSERT_TRUE(engine::SceneFile::Save(*scene, out, error)) << error;
        EXPECT_EQ(ReadText(out), ReadText(file)) << name << " is not in the form the saver writes; see " << out;
        world.DiscardConstruction(created);
    }
    fs::remove_all(dir);
}

std::vector<std::string> Query(const fs::path& db, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(h, sql.c_str(), -1, &q, nullptr);
    while (q && sqlite3_step(q) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(q); ++c) {
            auto* t = sqlite3_column_text(q, c);
            row += (c ? " " : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
        }
        out.push_back(row);
    }
    sqlite3_finalize(q);
    sqlite3_close(h);
    return out;
}

// The bot finishes the first level (so ads are due from level 2), the player leaves at 20 s and is
// back at 32 s, 30 s after the ads started: the return brings the app-open interstitial.
TEST(HeadlessRun, LeavingAndReturningShowsTheAppOpenInterstitial) {
    const auto dir = testsupport::FreshTestDir("spokes_ads_run_");
    const std::string cmd = std::string(SPOKES_BIN) +
                            " --headless --autoplay --seconds 40 --focus-loss 20,32 --settings " SPOKES_SOURCE_DIR
                            "/tests/data/ads/online.json --data-dir " +
                            dir.string() + " > " + (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const fs::path store = dir / "analytics.sqlite";
    EXPECT_EQ(
        Query(store, "select service, name, params from events where (name like '%int_app_open%' or params like "
                     "'%int_app_open%') and type != 'impression'"),
        (std::vector<std::string>{
            "game_analytics ads_interstitial_shown:int_app_open:MaxAdNetwork {}",
            R"(game_analytics Show:Interstitial:int_app_open {"action":"Show","ad_type":"Interstitial","sdk":"max","placement":"int_app_open"})",
            R"(event_analytics ads_interstitial_shown {"placement":"int_app_open"})"}));
    // The shown ad earned once: the impression reached each service that hears of revenue once.
    EXPECT_EQ(
        Query(store, "select service, type from events where params like '%a3f09c61e7d24b58%'"),
        (std::vector<std::string>{"game_analytics impression", "platform_analytics event", "attribution ad_revenue"}));
    // Once back, the bot closed it as a player does: after the close button showed.
    const std::string log = ReadText(dir / "out.txt");
    EXPECT_NE(log.find("showing a full-screen ad"), std::string::npos);
    EXPECT_NE(log.find("the player closed the ad after 5."), std::string::npos);
    // The key is the game's secret; it reaches neither the log nor the event store.
    EXPECT_EQ(log.find("PtYgjmUhBel31iEl2hpChYgCfrL1spNxnyVmihA"), std::string::npos);
    EXPECT_EQ(ReadText(dir / "player.log").find("PtYgjmUhBel31iEl2hpChYgCfrL1spNxnyVmihA"), std::string::npos);
    EXPECT_TRUE(
        Query(store, "select seq from events where params like '%PtYgjmUhBel31iEl2hpChYgCfrL1spNxnyVmihA%'").empty());
    fs::remove_all(dir);
}

} // namespace
