// The ads as a player sees them over a level of the real game scene, drawn off screen at 540 x 960;
// the pictures are kept in <build>/screenshots/ for a look.
#include "AdsTestKit.h"

#include <cstdio>

#include "app/Game.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSettings.h"
#include "platform/serial/SceneFile.h"

using namespace adstest;

namespace {

struct Px {
    int r, g, b;
};

class AdScreens : public AdsWorld {
protected:
    void SetUp() override {
        AdsWorld::SetUp();
        engine::RenderSettings::Reset();
        engine::DisplayOptions o;
        o.width = 540;
        o.height = 960;
        o.headless = true;
        o.needPixels = true;
        ASSERT_TRUE(engine::Display::Open(o)) << "the SDL offscreen driver (EGL) is needed for the screenshots";
        std::filesystem::create_directories(std::string(SPOKES_BINARY_DIR) + "/screenshots");
    }
    void TearDown() override {
        AdsWorld::TearDown();
        engine::Display::Close();
        engine::RenderSettings::Reset();
    }

    // The game scene as the app starts it; its level controller loads the first level beside it.
    void StartGame() {
        spokes::RegisterAllComponents();
        const std::string assets = std::string(SPOKES_SOURCE_DIR) + "/assets";
        engine::Application::SetAssetsDir(assets);
        ASSERT_TRUE(spokes::LoadLayerNames(assets));
        world = std::make_unique<engine::World>();
        pauseListener = engine::Application::OnPause([this](bool paused) {
            if (world) world->BroadcastPause(paused);
        });
        world->scenes().SetSource(std::make_unique<engine::FileSceneSource>(assets));
        world->scenes().SetBuildList({"Splash", "Loading", "GameplayUI"});
        // Through the splash, which holds the ads manager, and the loading scene, without their waits.
        nlohmann::json settings = engine::Settings::Json();
        settings["startup"]["skip_waits"] = true;
        engine::Settings::SetJson(settings);
        ASSERT_TRUE(world->scenes().LoadScene(0));
        ASSERT_TRUE(RunUntil(
            [&] {
                engine::Scene* active = world->scenes().GetActiveScene();
                return active && active->buildIndex() == 2;
            },
            2));
        manager = AdsManager::Instance();
        ASSERT_NE(manager, nullptr);
        network = dynamic_cast<MaxAdNetwork*>(manager->adNetwork.Get());
        ASSERT_NE(network, nullptr);
    }

    std::string Shot(const std::string& name) {
        std::string path = std::string(SPOKES_BINARY_DIR) + "/screenshots/" + name;
        EXPECT_TRUE(engine::Display::SaveScreenshot(path));
        std::printf("screenshot: %s\n", path.c_str());
        return path;
    }
    Px At(int x, int yFromTop) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(engine::Display::ReadPixels(px, w, h));
        const size_t i = (static_cast<size_t>(yFromTop) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    static bool White(Px p) { return p.r > 245 && p.g > 245 && p.b > 245; }
};

TEST_F(AdScreens, BannerMrecInterstitialAndRewardedOverALevel) {
    engine::Settings::SetJson(AdSettings({{"interstitial", {{"close_after_seconds", 2}}}})); // a shorter wait
    StartGame();
    auto& overlay = engine::AdOverlay::Instance();
    ASSERT_TRUE(RunUntil([&] { return overlay.AdViewShowing(engine::AdFormat::Banner); }, 10));
    Run(0.5);
    Shot("ads_banner.png");
    EXPECT_TRUE(White(At(10, 960 - 30))) << "the banner's white background beside the creative";
    EXPECT_FALSE(White(At(270, 960 - 37))) << "the creative itself";

    network->MRecAdUnitId = kMrecUnit; // the game has no MREC unit; the view is made as a screen would
    network->InitializeMRecAds();
    ASSERT_TRUE(RunUntil([&] { return network->IsMrecAdLoaded(); }, 5));
    manager->ShowMRec("level_complete");
    Run(0.5);
    Shot("ads_mrec.png");
    EXPECT_FALSE(overlay.AdViewShowing(engine::AdFormat::Banner));
    EXPECT_TRUE(White(At(270, 960 - 3))) << "the MREC's white edge at the bottom centre";
    EXPECT_TRUE(White(At(48, 960 - 200))) << "the MREC's white edge on the left";
    manager->HideMRec("level_complete");

    manager->ShowInter(); // the test button's way: straight to the network
    Run(1);
    Shot("ads_interstitial.png");
    const Px backdrop = At(20, 480);
    EXPECT_TRUE(White(At(75, 480))) << "the product card";
    EXPECT_FALSE(White(backdrop));
    EXPECT_EQ(overlay.countdownSeconds(), 1);
    CloseAdAsPlayer();

    ASSERT_TRUE(RunUntil([&] { return manager->IsRewardedAdLoaded(); }, 10));
    bool earned = false;
    manager->ShowRewardedAd("rv_multiplier_reward", [&](bool r) { earned = r; });
    Run(3);
    Shot("ads_rewarded.png");
    EXPECT_EQ(overlay.countdownSeconds(), 12);
    EXPECT_FALSE(earned);
}

} // namespace
