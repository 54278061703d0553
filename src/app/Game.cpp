// Game: data directory, logs, settings, store, scenes, and the frame loops.
#include "app/Game.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsBackend.h"
#include "flow/Level.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/CameraCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScriptedInput.h"
#include "platform/ui/AdOverlay.h"
#include "platform/core/Application.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/serial/JsonFile.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/Settings.h"

namespace spokes {

namespace fs = std::filesystem;
using engine::Log;

namespace {

volatile std::sig_atomic_t g_signalled = 0;
void OnSignal(int) { g_signalled = 1; }

constexpr double kHeadlessFrame = 1.0 / 60.0;

std::string FindAssetsDir() {
    if (const char* env = std::getenv("SPOKES_ASSETS"); env && *env) return env;
    if (fs::is_directory("assets/scenes")) return "assets";
    return SPOKES_DEFAULT_ASSETS;
}

// A missing file is simply not used; a broken one is said.
bool ReadJson(const std::string& path, nlohmann::json& out) {
    std::string error;
    if (engine::ReadJsonFile(path, out, error)) return true;
    if (fs::exists(path)) Log::Error("app", error);
    return false;
}

engine::ReachabilityMode ParseReachability(const std::string& s) {
    if (s == "online") return engine::ReachabilityMode::Online;
    if (s == "offline") return engine::ReachabilityMode::Offline;
    if (s != "auto") Log::Warning("app", "network.reachability '" + s + "' is not auto, online or offline; using auto");
    return engine::ReachabilityMode::Auto;
}

// Megabytes, or -1 (the kernel's figure) when absent, negative or beyond any device.
int MemorySetting(const std::string& key) {
    const double mb = engine::Settings::GetNumber(key, -1);
    if (mb < 0) return -1;
    if (!(mb <= 16 * 1024 * 1024)) {
        Log::Warning("app", key + " is not a number of megabytes a device has; the kernel's figure is used");
        return -1;
    }
    return static_cast<int>(mb);
}

} // namespace

bool LoadLayerNames(const std::string& assetsDir) {
    nlohmann::json layers;
    if (!ReadJson(assetsDir + "/layers.json", layers) || !layers.contains("layers") || !layers["layers"].is_array())
        return false;
    std::vector<std::string> names;
    for (auto& n : layers["layers"]) names.push_back(n.is_string() ? n.get<std::string>() : "");
    engine::Layers::SetNames(names);
    return true;
}

Game::Game(Options options) : options_(std::move(options)) {}
Game::~Game() {
    world_.reset();
    engine::Display::Close();
    AnalyticsBackend::Close();
    engine::Prefs::Close();
    Log::CloseFile();
}

bool Game::Setup(std::string& error) {
    std::string dataDir = ResolveDataDir(options_);
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        error = "cannot create the data directory " + dataDir + ": " + ec.message();
        return false;
    }
    engine::Application::SetDataDir(dataDir);
    if (!Log::OpenFile(dataDir + "/player.log")) Log::Warning("app", "cannot open " + dataDir + "/player.log");
    Log::SetPinned(options_.keepLogs);

    std::string assets = FindAssetsDir();
    engine::Application::SetAssetsDir(assets);
    if (!engine::Settings::Load(assets + "/settings.json", options_.settings, error)) return false;
    engine::Application::SetReachabilityMode(
        ParseReachability(engine::Settings::GetString("network.reachability", "auto")));
    // Device memory as another phone would report it (tests); -1 reads the kernel's figure.
    engine::Application::OverrideMemoryMB(MemorySetting("device.total_memory_mb"),
                                          MemorySetting("device.available_memory_mb"));
    engine::Application::SetHeadless(options_.headless);

    LoadLayerNames(assets);

    engine::Prefs::Open(dataDir + "/prefs.sqlite");
    AnalyticsBackend::Open(dataDir); // a store that can't open is logged once; the game runs on
    engine::Random::InitState(options_.seed);
    RegisterAllComponents();

    if (!options_.audioWav.empty() && !engine::AudioSystem::CaptureToWav(options_.audioWav, error)) return false;
    world_ = std::make_unique<engine::World>();
    OpenDisplay();
    auto& scenes = world_->scenes();
    scenes.SetSource(std::make_unique<engine::FileSceneSource>(assets));
    nlohmann::json build;
    if (ReadJson(assets + "/build.json", build) && build.contains("scenes") && build["scenes"].is_array()) {
        std::vector<std::string> names;
        for (auto& n : build["scenes"])
            if (n.is_string()) names.push_back(n.get<std::string>());
        scenes.SetBuildList(names);
    }
    // Focus loss on desktop (app backgrounding on a phone) reaches every behaviour.
    engine::Application::OnPause([this](bool paused) {
        if (world_) world_->BroadcastPause(paused);
    });
    if (options_.autoplay) StartAutoplay();
    if (!options_.focusLosses.empty()) {
        engine::ScriptedInput script;
        for (auto [at, back] : options_.focusLosses) script.Focus(at, false).Focus(back, true);
        world_->GetSystem<engine::InputSystem>().SetScript(std::move(script));
    }
    return LoadFirstScene(error);
}

void Game::OpenDisplay() {
    engine::DisplayOptions d;
    d.headless = options_.headless;
    d.needPixels = !options_.screenshot.empty(); // headless runs draw only when a picture is wanted
    if (!engine::Display::Open(d)) Log::Warning("app", "no display could be opened; nothing is drawn");
    world_->GetSystem<engine::InputSystem>();
    world_->GetSystem<engine::RenderSystem>();
    // Virtual cameras keep out of walls through the physics world.
    engine::CameraCollider::SetObstacleQuery([](const engine::Vector3& origin, const engine::Vector3& dir, float maxDistance,
                                                float radius, int mask, const std::string& ignoreTag, float& hitDistance) {
        engine::RaycastHit hit;
        if (!engine::Physics::SphereCast(origin, radius, dir, hit, maxDistance, mask)) return false;
        if (hit.transform && hit.transform->CompareTag(ignoreTag)) return false;
        hitDistance = hit.distance;
        return true;
    });
}

void Game::StartAutoplay() {
    engine::AdOverlay::Instance().SetAutoplay(true); // ads are closed as a player closes them
    if (!engine::ComponentRegistry::Instance().Has("RidingBot")) {
        Log::Warning("app", "--autoplay: no riding bot in this build");
        return;
    }
    // Every level scene that loads gets a bot that rides it as a player would.
    world_->scenes().AddSceneLoaded([](engine::Scene& scene, engine::LoadSceneMode) {
        bool isLevel = false;
        for (engine::GameObject* root : scene.rootObjects()) {
            std::vector<Level*> levels;
            root->GetComponentsInChildren(levels, true);
            isLevel = isLevel || !levels.empty();
        }
        if (!isLevel) return;
        auto& bot = engine::GameObject::Create("RidingBot", &scene);
        bot.AddComponent(engine::ComponentRegistry::Instance().Create("RidingBot"));
    });
}

void Game::TakeScreenshotIfDue(bool atExit) {
    if (options_.screenshot.empty() || screenshotTaken_) return;
    bool due = atExit ? true : (options_.screenshotAt >= 0 && realSeconds_ + 1e-9 >= options_.screenshotAt);
    if (!due) return;
    screenshotTaken_ = true;
    if (engine::Display::SaveScreenshot(options_.screenshot)) Log::Info("app", "screenshot saved to " + options_.screenshot);
    // A headless run with nothing else to wait for is done once it has its picture.
    if (options_.headless && options_.seconds <= 0 && options_.levels <= 0) engine::Application::Quit("screenshot");
}

bool Game::LoadFirstScene(std::string& error) {
    if (!options_.scene.empty()) {
        if (!engine::SceneFile::Load(options_.scene)) {
            error = "cannot run scene file " + options_.scene + " (see the log above)";
            return false;
        }
        return true;
    }
    auto& scenes = world_->scenes();
    // Start at build index 0; while earlier scenes of the list are not made yet, at the first that is.
    int first = -1;
    for (int i = 0; i < static_cast<int>(scenes.buildList().size()) && first < 0; ++i)
        if (scenes.source()->Has(scenes.buildList()[static_cast<size_t>(i)])) first = i;
    if (first < 0) {
        Log::Warning("app", "no scene of the build list exists; running an empty world");
        return true;
    }
    if (first > 0) Log::Warning("app", "start scene '" + scenes.buildList()[0] + "' is missing; starting at '" +
                                           scenes.buildList()[static_cast<size_t>(first)] + "'");
    if (!scenes.LoadScene(first)) {
        error = "the start scene could not be loaded (see the log above)";
        return false;
    }
    return true;
}

int Game::Run() {
    std::string error;
    if (!Setup(error)) {
        Log::Error("app", error);
        exitReason_ = "setup failed";
        WriteReport();
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (options_.headless) RunHeadless();
    else RunDesktop();
    TakeScreenshotIfDue(true);
    world_->BroadcastQuit();
    engine::Application::NotifyQuit();
    WriteReport();
    return 0;
}

void Game::Frame(double realDelta) {
    if (engine::Display::PumpEvents()) engine::Application::Quit("window closed");
    world_->Frame(realDelta);
    ++frames_;
    realSeconds_ += realDelta;
    TakeScreenshotIfDue(false);
}

bool Game::ShouldStop() {
    if (g_signalled) return exitReason_ = "signal", true;
    if (engine::Application::QuitRequested()) return exitReason_ = engine::Application::QuitReason(), true;
    if (options_.seconds > 0 && realSeconds_ + 1e-9 >= options_.seconds) return exitReason_ = "seconds", true;
    if (options_.levels > 0 && recorder_.levelsCompleted() >= options_.levels) return exitReason_ = "levels", true;
    return false;
}

void Game::RunHeadless() {
    // Virtual clock: every frame is exactly 1/60 s, as fast as the machine goes.
    if (options_.seconds <= 0) Log::Info("app", "headless without --seconds: runs until quit or a signal");
    const uint64_t limit = options_.seconds > 0 ? static_cast<uint64_t>(options_.seconds * 60.0 + 0.5) : UINT64_MAX;
    // The wave backend records in real time, so a recording run keeps pace with the wall clock.
    const bool paced = !options_.audioWav.empty();
    auto start = std::chrono::steady_clock::now();
    while (!ShouldStop() && frames_ < limit) {
        Frame(kHeadlessFrame);
        if (paced) std::this_thread::sleep_until(start + std::chrono::duration<double>(realSeconds_));
    }
    if (frames_ >= limit) exitReason_ = "seconds";
}

void Game::RunDesktop() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!ShouldStop()) {
        int fps = engine::Application::TargetFrameRate();
        auto target = std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 60));
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        Frame(dt);
        auto spent = Clock::now() - now;
        if (spent < target) std::this_thread::sleep_for(target - spent);
    }
}

void Game::WriteReport() {
    if (options_.report.empty()) return;
    nlohmann::json r;
    r["frames"] = frames_;
    r["game_seconds"] = world_ ? world_->time().time : 0.0;
    r["real_seconds"] = realSeconds_;
    r["scenes_loaded"] = world_ ? world_->scenes().scenesLoadedTotal() : 0;
    r["exit_reason"] = exitReason_;
    r["levels_completed"] = recorder_.levelsCompleted();
    r["levels"] = recorder_.ToJson();
    std::ofstream out(options_.report, std::ios::trunc);
    if (!out) {
        Log::Error("app", "cannot write the report " + options_.report);
        return;
    }
    out << r.dump(2) << "\n";
}

} // namespace spokes
