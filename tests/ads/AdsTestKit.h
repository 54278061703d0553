// AdsTestKit: a world with the ads manager over the Max adapter and the simulated mediation service,
// drawn by the real overlay, on a fresh prefs store and event store; frames of 1/60 s.
#pragma once
#include "../support/TestDir.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsManager.h"
#include "ads/MaxAdNetwork.h"
#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefs.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Input.h"
#include "platform/serial/Settings.h"
#include "platform/services/AdMediation.h"
#include "platform/services/EventStore.h"
#include "platform/ui/AdOverlay.h"
#include "platform/ui/UiAutomation.h"

namespace adstest {

inline const char* kKey = "PtYgjmUhBel31iEl2hpChYgCfrL1spNxnyVmihA-2O76UMFxFkM-R5Kjp1vRt_1fjORS-6ilI8ihN5KXSc7Tvo";
inline const char* kInterUnit = "a3f09c61e7d24b58";
inline const char* kRewardedUnit = "7e2b5d0f4c9a1386";
inline const char* kBannerUnit = "c84e1f7a2b6d9035";
inline const char* kMrecUnit = "0d9c8b7a6f5e4d3c";

// Settings with a valid key, the app's ad units and a quick, always-filling simulation; `script`
// is merged over "ads.simulation".
inline nlohmann::json AdSettings(const nlohmann::json& script = nlohmann::json::object()) {
    nlohmann::json sim = {{"seed", 5},
                          {"init_seconds", 0.5},
                          {"fill_rate", 1.0},
                          {"latency_seconds", {0.5, 0.5}},
                          {"interstitial", {{"close_after_seconds", 5}}},
                          {"rewarded", {{"seconds", 15}, {"close_after_seconds", 15}}}};
    sim.merge_patch(script);
    return {{"ads",
             {{"sdk_key", kKey},
              {"interstitial_ad_unit_id", kInterUnit},
              {"rewarded_ad_unit_id", kRewardedUnit},
              {"banner_ad_unit_id", kBannerUnit},
              {"revenue_event_token", "rv4ad1"},
              {"simulation", sim}}}};
}

struct Row {
    std::string service, type, name, params;
};

class AdsWorld : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::FreshTestDir("spokes_ads_");
        ASSERT_TRUE(engine::Prefs::Open((dir / "prefs.sqlite").string()));
        ASSERT_TRUE(engine::EventStore::Instance().Open((dir / "analytics.sqlite").string()));
        engine::Settings::SetJson(AdSettings());
        engine::Application::SetReachabilityMode(engine::ReachabilityMode::Online);
        engine::Application::OverrideMemoryMB(4096, 3000);
        engine::Application::SetScreenSize(540, 960);
        engine::Input::Reset();
        RemoteConfig::ResetToInitialValues();
        EventManager::ClearAll();
        engine::AdMediation::Instance().Reset();
        engine::AdOverlay::Instance().SetAutoplay(false);
        Keldrin::Tools::GlobalPrefs::SetLevelNo(1); // past ad_start_level 1
    }
    void TearDown() override {
        engine::Application::RemoveListener(pauseListener);
        world.reset();
        engine::AdMediation::Instance().Reset();
        engine::Application::NotifyPause(false);
        engine::Application::OverrideMemoryMB(-1, -1);
        engine::Application::SetReachabilityMode(engine::ReachabilityMode::Auto);
        EventManager::ClearAll();
        engine::EventStore::Instance().Close();
        engine::Prefs::Close();
        engine::Settings::SetJson(nlohmann::json::object());
        std::filesystem::remove_all(dir);
    }

    // A world with the game scene's ads object: the manager and, under it, the Max adapter, made
    // `after` seconds into the run. Settings and memory must be as wanted before: the manager
    // initialises on its first frame. The app's pause notices reach every behaviour, as in the game.
    void MakeWorld(double after = 0) {
        world = std::make_unique<engine::World>();
        world->scenes().CreateScene("GameplayUI");
        pauseListener = engine::Application::OnPause([this](bool paused) {
            if (world) world->BroadcastPause(paused);
        });
        Run(after);
        auto& object = engine::GameObject::Create("AdsManager");
        auto& child = engine::GameObject::Create("MaxAdNetwork");
        child.transform().SetParent(&object.transform(), false);
        network = &child.AddComponent<MaxAdNetwork>();
        manager = &object.AddComponent<AdsManager>();
        manager->adNetwork.Reset(network);
    }

    void Frame() { world->Frame(1.0 / 60.0); }
    void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i)
            Frame();
    }
    // Frames until the condition holds; false after maxSeconds of the world's real clock.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 120) {
        for (int i = 0, n = static_cast<int>(maxSeconds * 60); i < n; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    double Now() const { return world->time().unscaledTime; }

    // The manager is initialised and an interstitial is loaded.
    void StartAndLoad() {
        MakeWorld();
        ASSERT_TRUE(RunUntil([&] { return manager->IsInterstitialAdLoaded(); }, 10));
    }
    void WaitOutPacing() { Run(RemoteConfig::interstitialAdDelay + 0.1); }

    // Taps the full-screen ad's close button as a player would, once it shows; then lets the notices land.
    void CloseAdAsPlayer() {
        ASSERT_TRUE(RunUntil([] { return engine::AdOverlay::Instance().closeButton() != nullptr; }, 70));
        ASSERT_TRUE(engine::UiAutomation::Press(*engine::AdOverlay::Instance().closeButton()));
        Run(0.1);
    }

    std::vector<Row> Rows(const std::string& where = "1") {
        engine::EventStore::Instance().Flush();
        std::vector<Row> rows;
        sqlite3* db = nullptr;
        sqlite3_open_v2((dir / "analytics.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db,
                           ("SELECT service, type, name, params FROM events WHERE " + where + " ORDER BY seq").c_str(),
                           -1, &q, nullptr);
        auto text = [&](int c) {
            auto* p = sqlite3_column_text(q, c);
            return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
        };
        while (q && sqlite3_step(q) == SQLITE_ROW)
            rows.push_back({text(0), text(1), text(2), text(3)});
        sqlite3_finalize(q);
        sqlite3_close(db);
        return rows;
    }
    int Count(const std::string& name) { return static_cast<int>(Rows("name = '" + name + "'").size()); }

    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;
    AdsManager* manager = nullptr;
    MaxAdNetwork* network = nullptr;
    int pauseListener = 0;
};

} // namespace adstest
