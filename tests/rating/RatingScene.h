// The rating panel as the game scene holds it (its shipped template), over a fresh progress store,
// with the store's review service reset and the URLs the game opens captured.
#pragma once
#include "../support/TestDir.h"
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/Settings.h"
#include "platform/services/StoreReview.h"
#include "platform/ui/Image.h"
#include "platform/ui/ReviewSheet.h"
#include "platform/ui/UiAutomation.h"
#include "platform/ui/UiComponents.h"
#include "rating/AppRating.h"
#include "rating/RatingComponents.h"
#include "rating/ViewRateUs.h"

class RatingScene : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;
    static constexpr const char* kPanel = "/RateUsPanel/Panel";

    void SetUp() override {
        // The registry is shared by the whole process, so a static initialiser registers the
        // components once, however many tests run.
        static bool registered = [] {
            auto& r = engine::ComponentRegistry::Instance();
            engine::RegisterSerialComponents(r);
            engine::RegisterUiComponents(r);
            RegisterRatingComponents(r);
            return true;
        }();
        (void)registered;
        dataDir = testsupport::FreshTestDir("spokes_rating_");
        ASSERT_TRUE(engine::Prefs::Open((dataDir / "prefs.sqlite").string()));
        // The configuration is static and tests assign to it, so each one starts again from the
        // initial values.
        RemoteConfig::ResetToInitialValues();
        EventManager::ClearAll();
        engine::StoreReviewService::Instance().Reset();
        // Store() is virtual. Calling it from SetUp and not from a constructor lets a derived
        // fixture's override supply its own script.
        engine::Settings::SetJson({{"urls", {{"store_page", kStorePage}}}, {"store", Store()}});
        engine::Application::SetScreenSize(1080, 1920);
        engine::Application::SetAssetsDir(SPOKES_SOURCE_DIR "/assets");
        // Returning true reports the address as opened, while it only lands in the vector for the
        // test to inspect.
        engine::Application::SetOpenURLHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        logSink = engine::Log::AddSink([this](engine::LogLevel, std::string_view tag, std::string_view text) {
            if (tag == "rating") lines.emplace_back(text);
        });
        // Comes after the preferences, settings and assets directory are in place, so the panel
        // starts from this test's state.
        root = engine::Instantiate(engine::PrefabRef{"RateUsPanel"});
        ASSERT_TRUE(root);
        Frames(1);
    }
    // The log sink and the URL handler capture this fixture and must go before it does. The
    // preferences are closed before the directory holding their database is deleted.
    void TearDown() override {
        engine::Log::RemoveSink(logSink);
        engine::Application::SetOpenURLHandler(nullptr);
        engine::StoreReviewService::Instance().Reset();
        engine::Settings::SetJson(nlohmann::json::object());
        EventManager::ClearAll();
        engine::Prefs::Close();
        std::filesystem::remove_all(dataDir);
    }
    // The review service's script for this test.
    virtual nlohmann::json Store() const { return {{"review", {{"latency_seconds", 0.3}}}}; }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(kFrame);
    }
    // Rounds to whole frames of 1/60 second: 0.9 becomes 54 frames and 0.15 becomes 9, so the two
    // together make 63, just past the 60 frames of a full second.
    void RealSeconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
    engine::GameObject* Panel() const { return engine::UiAutomation::Find(kPanel); }
    bool PanelOpen() const { return Panel() != nullptr; }
    // The level whose turn it is has loaded (LevelNo is its zero-based index).
    void LevelLoaded(int levelNo) {
        // The level number is stored before the event fires, so that listeners read the new value.
        Keldrin::Tools::GlobalPrefs::SetLevelNo(levelNo);
        EventManager::DoFireLoadLevel();
        Frames(1);
    }
    // Level index 2 is the third level, which matches the configured 3. The panel opens only if
    // the shown flag is still clear, so a test that opens it twice has to reset the flag first.
    void OpenPanel() {
        RemoteConfig::rateus_start_level = 3;
        LevelLoaded(2);
        ASSERT_TRUE(PanelOpen());
    }
    // A finger on the star, as the player taps it.
    void TapStar(int n) {
        const auto hit = engine::UiAutomation::Press(std::string(kPanel) + "/Card/Stars/Star" + std::to_string(n));
        ASSERT_TRUE(hit) << "star " << n << " not reached: " << hit.hitPath;
    }
    std::vector<engine::Color> StarColours() {
        std::vector<engine::Color> out;
        for (auto& star : root->GetComponentInChildren<ViewRateUs>(true)->rateUsStars)
            out.push_back(star->color);
        return out;
    }
    // The trailing underscore separates these counters from Store(), which supplies the script.
    const engine::StoreReviewService::Counts& Store_() const { return engine::StoreReviewService::Instance().counts(); }

    static constexpr const char* kStorePage = "https://store.example/apps/details?id=com.keldrin.spokes";
    std::filesystem::path dataDir;
    // Constructed with the fixture, so it exists before SetUp instantiates the panel and lasts
    // until after TearDown.
    engine::World world;
    engine::GameObject* root = nullptr;
    std::vector<std::string> opened, lines;
    int logSink = 0;
};
