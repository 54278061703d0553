// The shipped splash and loading scenes in process, against the real config server over loopback:
// test groups across launches, a server that never answers, failures that fall back, and the timings.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../support/ConfigServer.h"
#include "../support/RemoteConfigValues.h"
#include "../support/TestDir.h"
#include "analytics/AnalyticsBackend.h"
#include "app/Game.h"
#include "config/GameConstants.h"
#include "config/RemoteConfig.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/Settings.h"

using namespace engine;
using G = GameConstants;
namespace fs = std::filesystem;

namespace {

const std::string kAssets = std::string(SPOKES_SOURCE_DIR) + "/assets";

// The shipped scenes, with an empty stand-in for the game scene: the hand-over is what counts here.
class StartupScenes : public SceneSource {
public:
    bool Has(const std::string& name) const override { return name == "GameStub" || files_.Has(name); }
    bool Build(Scene& scene, std::vector<GameObject*>& created, std::string& error) override {
        if (scene.name() == "GameStub") return true;
        return files_.Build(scene, created, error);
    }

private:
    FileSceneSource files_{kAssets};
};

class LoadingFlow : public ::testing::Test {
protected:
    fs::path dir = testsupport::FreshTestDir("spokes_loading_");
    std::unique_ptr<World> world;
    std::vector<std::string> lines;
    int sink = -1;
    double longestFrame = 0;

    void SetUp() override {
        spokes::RegisterAllComponents();
        Application::SetAssetsDir(kAssets);
        ASSERT_TRUE(spokes::LoadLayerNames(kAssets));
        Application::SetDataDir(dir.string());
        ASSERT_TRUE(Prefs::Open((dir / "prefs.sqlite").string()));
        AnalyticsBackend::Open(dir.string());
        sink = Log::AddSink([this](LogLevel, std::string_view, std::string_view text) { lines.emplace_back(text); });
    }
    void TearDown() override {
        world.reset();
        Log::RemoveSink(sink);
        AnalyticsBackend::Close();
        Prefs::Close();
        Settings::SetJson(nlohmann::json::object());
        Application::SetReachabilityMode(ReachabilityMode::Auto);
        RemoteConfig::ResetToInitialValues();
        fs::remove_all(dir);
    }

    // One launch: a fresh run (world and tuning record) opening `scene` with the network as given.
    void Launch(const std::string& url, ReachabilityMode network, const std::string& scene = "Loading") {
        world.reset();
        RemoteConfig::ResetToInitialValues();
        lines.clear();
        Settings::SetJson({{"urls", {{"remote_config", url}}}});
        Application::SetReachabilityMode(network);
        world = std::make_unique<World>();
        world->scenes().SetSource(std::make_unique<StartupScenes>());
        world->scenes().SetBuildList({"Splash", "Loading", "GameStub"});
        ASSERT_TRUE(world->scenes().LoadScene(scene));
    }
    // 1/60 s frames with a real pause each (the server answers in real time).
    template <class Pred> bool RunUntil(Pred done, double maxGameSeconds = 15) {
        for (int i = 0; i < static_cast<int>(maxGameSeconds * 60) && !done(); ++i)
            Frame();
        return done();
    }
    void Frame() {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const auto t0 = std::chrono::steady_clock::now();
        world->Frame(1.0 / 60);
        longestFrame =
            std::max(longestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::string Active() const {
        Scene* s = world->scenes().GetActiveScene();
        return s ? s->name() : "";
    }
    bool Logged(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
    bool ConfigRead() const {
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind(">>>>> Remote Configs", 0) == 0; });
    }
};

// A player first seen offline keeps the local defaults until the service names the group "default".
TEST_F(LoadingFlow, OfflineFirstLaunchThenOnlineLaunchesApplyOnlyTheDefaultGroup) {
    testsupport::ConfigServer server(dir / "server", testsupport::GroupEntries("group_b"));
    ASSERT_TRUE(server.running());

    Launch(server.Url(), ReachabilityMode::Offline);
    ASSERT_TRUE(RunUntil([&] { return ConfigRead(); }, 1));
    EXPECT_EQ(Prefs::GetString(G::LOCAL_GROUPNAMEKEY), "local_default");
    EXPECT_EQ(Prefs::GetString(G::LOCAL_ASSIGNDEFAULTGROUPKEY), "local_assigned_group");
    testsupport::ExpectOfflineDefaults();
    EXPECT_TRUE(Logged(">>>> AB:LOCAL_ASSIGNDEFAULTGROUPKEYlocal_assigned_group"));
    EXPECT_TRUE(server.Served().empty());

    // Online, a test group: fetched but not applied.
    Launch(server.Url(), ReachabilityMode::Online);
    ASSERT_TRUE(RunUntil([&] { return ConfigRead(); }, 5));
    EXPECT_TRUE(Logged(">>>> AB_Testing = group_b"));
    EXPECT_FALSE(Logged(">>> ApplyFirebaseFetchedData"));
    EXPECT_EQ(Prefs::GetString(G::LOCAL_GROUPNAMEKEY), "local_default");
    EXPECT_EQ(RemoteConfig::ab_test_group, "local_default");
    EXPECT_EQ(RemoteConfig::max_speed, 27.0f);
    EXPECT_EQ(RemoteConfig::interstitialAdDelay, 30);
    EXPECT_EQ(server.Served().size(), 1u);

    // Online, "default": every value applied and stored.
    server.SetEntries(testsupport::GroupEntries("default"));
    Launch(server.Url(), ReachabilityMode::Online);
    ASSERT_TRUE(RunUntil([&] { return ConfigRead(); }, 5));
    EXPECT_TRUE(Logged("Fetch completed successfully!"));
    EXPECT_TRUE(Logged(">>> ApplyFirebaseFetchedData"));
    EXPECT_EQ(Prefs::GetString(G::LOCAL_GROUPNAMEKEY), "default");
    EXPECT_EQ(RemoteConfig::ab_test_group, "default");
    EXPECT_EQ(RemoteConfig::interstitialAdDelay, 45);
    EXPECT_EQ(RemoteConfig::ad_start_level, 2);
    EXPECT_TRUE(RemoteConfig::enableAppOpen);
    EXPECT_FALSE(RemoteConfig::enableNoInternet);
    EXPECT_EQ(RemoteConfig::rateus_start_level, 5); // "5_1": the rating prompt at level 5
    EXPECT_FALSE(RemoteConfig::enableMultiplier);
    EXPECT_EQ(RemoteConfig::multiplierLevel, 4);
    EXPECT_EQ(RemoteConfig::rv_offer_start_level, 4);
    EXPECT_EQ(RemoteConfig::rv_offer_level_interval, 2);
    EXPECT_EQ(RemoteConfig::max_speed, 30.0f);
    EXPECT_EQ(RemoteConfig::acceleration, 0.8f);
    EXPECT_EQ(RemoteConfig::gravity, 1.2f);
    EXPECT_EQ(RemoteConfig::collision_level, 3);
    EXPECT_EQ(RemoteConfig::boss_offer_start_level, 6);
    EXPECT_EQ(RemoteConfig::boss_offer_level_interval, 7);
    EXPECT_TRUE(RemoteConfig::enableCompetitiveNpcs);
}

// The hand-over does not wait for the fetch, and the fetch never holds a frame up.
TEST_F(LoadingFlow, AServerThatDoesNotAnswerStartsTheGameWithTheInitialValues) {
    testsupport::ConfigServer server(dir / "server", testsupport::GroupEntries("default"), "never");
    ASSERT_TRUE(server.running());
    Launch(server.Url(), ReachabilityMode::Online);
    ASSERT_TRUE(RunUntil([&] { return Active() == "GameStub"; }, 10));
    EXPECT_TRUE(Logged(">>> Loading timeout, loading default values"));
    EXPECT_EQ(RemoteConfig::ad_start_level, 1);
    EXPECT_TRUE(RemoteConfig::enableAppOpen);
    EXPECT_EQ(RemoteConfig::ab_test_group, "local_default");
    EXPECT_EQ(RemoteConfig::max_speed, 27.0f);
    EXPECT_EQ(server.Served().size(), 1u);
    EXPECT_LT(longestFrame, 0.25);
}

// A failed fetch reads what earlier launches stored, once.
TEST_F(LoadingFlow, AThrottledOrBrokenAnswerFallsBackToTheStoredValues) {
    struct Case {
        const char* mode;
        const char* logged;
    };
    for (const Case& c : {Case{"429", "Fetch throttled until "}, Case{"garbage", "Fetch failed for unknown reason"},
                          Case{"500", "Fetch failed for unknown reason"}}) {
        testsupport::ConfigServer server(dir / c.mode, testsupport::GroupEntries("default"), c.mode);
        ASSERT_TRUE(server.running()) << c.mode;
        Prefs::SetString(G::LOCAL_GROUPNAMEKEY, "default");
        Prefs::SetString(G::LOCAL_SPEED_ACCELERATION_GRAVITY, "29_0.6_1");
        Prefs::SetInt(G::LOCAL_INTERADDELAY, 35);
        Launch(server.Url(), ReachabilityMode::Online);
        ASSERT_TRUE(RunUntil([&] { return ConfigRead(); }, 5)) << c.mode;
        EXPECT_TRUE(Logged("Fetch encountered an error.")) << c.mode;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind(c.logged, 0) == 0;
        })) << c.mode;
        EXPECT_TRUE(Logged("MetaFileSyncFailed")) << c.mode;
        EXPECT_EQ(RemoteConfig::max_speed, 29.0f) << c.mode;
        EXPECT_EQ(RemoteConfig::interstitialAdDelay, 35) << c.mode;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind(">>>>> Remote Configs", 0) == 0; }),
                  1)
            << c.mode;
    }
}

// 5 s of bar, 0.5 s held, one frame, and the loading scene comes in at the start of the next frame.
TEST_F(LoadingFlow, TheSplashLastsFiveSecondsAndAHalfAndAFrame) {
    Launch("http://127.0.0.1:9/config", ReachabilityMode::Offline, "Splash");
    int frames = 0;
    ASSERT_TRUE(RunUntil([&] { return Active() == "Loading" || (++frames, false); }, 8));
    // 300 frames of bar, 30 held, the one frame, and the load itself lands at the start of the frame after.
    EXPECT_EQ(frames, 300 + 30 + 1 + 1);
}

// Offline, the game scene comes 9 s after the loading scene opens: 8 s counted, 0.5 s held, 0.5 s of slider.
TEST_F(LoadingFlow, WithNoNetworkTheGameSceneComesNineSecondsAfterTheLoadingScene) {
    Launch("http://127.0.0.1:9/config", ReachabilityMode::Offline);
    int frames = 0;
    ASSERT_TRUE(RunUntil([&] { return Active() == "GameStub" || (++frames, false); }, 12));
    EXPECT_EQ(frames, 9 * 60);
    EXPECT_EQ(RemoteConfig::ad_start_level, 0); // the offline values of the first launch
    EXPECT_EQ(Prefs::GetString(G::LOCAL_GROUPNAMEKEY), "local_default");
}

} // namespace
