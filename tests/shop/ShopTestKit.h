// ShopTestKit: the real game scene started through the splash and the loading scene (without their waits),
// drawn off screen at 540 x 960, with the ads manager over the simulated mediation service. Pictures go to
// <build>/screenshots/.
#pragma once
#include "../ads/AdsTestKit.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/Game.h"
#include "flow/GlobalPrefs.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSettings.h"
#include "platform/serial/Resources.h"
#include "platform/serial/SceneFile.h"
#include "platform/ui/UiAutomation.h"
#include "skins/SkinsData.h"

namespace shoptest {

class GameWorld : public adstest::AdsWorld {
protected:
    void SetUp() override {
        AdsWorld::SetUp();
        engine::Resources::UnloadAll();
        ShopData::skinsData.reset();
        engine::RenderSettings::Reset();
        engine::DisplayOptions o;
        o.width = 540;
        o.height = 960;
        o.headless = true;
        o.needPixels = true;
        ASSERT_TRUE(engine::Display::Open(o)) << "the SDL offscreen driver (EGL) is needed for the pictures";
        std::filesystem::create_directories(std::string(SPOKES_BINARY_DIR) + "/screenshots");
    }
    void TearDown() override {
        AdsWorld::TearDown();
        ShopData::skinsData.reset();
        engine::Resources::UnloadAll();
        engine::Display::Close();
        engine::RenderSettings::Reset();
    }

    // The game as the app starts it, up to the first level standing ready.
    void StartGame() {
        spokes::RegisterAllComponents();
        const std::string assets = std::string(SPOKES_SOURCE_DIR) + "/assets";
        engine::Application::SetAssetsDir(assets);
        ASSERT_TRUE(spokes::LoadLayerNames(assets));
        world = std::make_unique<engine::World>();
        world->scenes().SetSource(std::make_unique<engine::FileSceneSource>(assets));
        world->scenes().SetBuildList({"Splash", "Loading", "GameplayUI"});
        nlohmann::json settings = engine::Settings::Json();
        settings["startup"]["skip_waits"] = true;
        engine::Settings::SetJson(settings);
        ASSERT_TRUE(world->scenes().LoadScene(0));
        ASSERT_TRUE(RunUntil([] { return engine::UiAutomation::Find("JoystickArea") != nullptr; }, 20));
        Run(0.5);
    }

    bool Press(const std::string& path) {
        engine::UiPressResult r = engine::UiAutomation::Press(path);
        Frame();
        return r.reached;
    }

    std::string Shot(const std::string& name) {
        std::string path = std::string(SPOKES_BINARY_DIR) + "/screenshots/" + name;
        EXPECT_TRUE(engine::Display::SaveScreenshot(path));
        std::printf("screenshot: %s\n", path.c_str());
        return path;
    }
};

} // namespace shoptest
