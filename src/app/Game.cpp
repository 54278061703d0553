// Game: data directory, logs, settings, store, scenes, and the frame loops.
#include "app/Game.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsBackend.h"
#include "bot/RidingBot.h"
#include "flow/LevelController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/CameraCollider.h"
#include "platform/core/Application.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/Display.h"
#include "platform/render/Input.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScriptedInput.h"
#include "platform/serial/DocumentCache.h"
#include "platform/serial/JsonFile.h"
#include "platform/serial/SceneFile.h"
#include "platform/serial/Settings.h"
#include "platform/ui/AdOverlay.h"

namespace spokes {

namespace fs = std::filesystem;
using engine::Log;

namespace {

void OnQuitSignal(int signal) { engine::Application::QuitFromSignal(signal); }

// SIGINT and SIGTERM ask the run to end: the loop stops, a load stops between objects, and the
// stores are closed as after any quit. A second one ends the process at once, should the
// first not be heard.
void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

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

// The component types a scene file names on its own objects (not those inside templates).
void ComponentTypes(const nlohmann::json& objects, std::set<std::string>& out) {
    if (!objects.is_array()) return;
    for (const auto& o : objects) {
        if (!o.is_object()) continue;
        if (auto c = o.find("components"); c != o.end() && c->is_array())
            for (const auto& comp : *c)
                if (comp.is_object() && comp.contains("type") && comp["type"].is_string()) out.insert(comp["type"]);
        if (auto kids = o.find("children"); kids != o.end()) ComponentTypes(*kids, out);
    }
}

// A level the game plays inside its game scene: it holds a Level and none of the services the game
// scene holds once. A test ride that brings its own sound controller is complete and runs alone.
bool NeedsTheGameScene(const nlohmann::json& scene) {
    std::set<std::string> types;
    ComponentTypes(scene.value("objects", nlohmann::json()), types);
    if (!types.count("Level")) return false;
    for (const char* service :
         {"LevelController", "SoundsController", "HapticsController", "TimeScaleController", "AnalyticsManager"})
        if (types.count(service)) return false;
    return true;
}

// The asset scenes, plus one file from anywhere under a name of its own.
class SceneSourceWithFile : public engine::SceneSource {
public:
    SceneSourceWithFile(std::unique_ptr<engine::SceneSource> base, std::string name, std::string path)
        : base_(std::move(base)), name_(std::move(name)), path_(std::move(path)) {}
    bool Has(const std::string& name) const override { return name == name_ || base_->Has(name); }
    bool Build(engine::Scene& scene, std::vector<engine::GameObject*>& created, std::string& error) override {
        if (scene.name() == name_) return engine::SceneFile::Read(path_, scene, created, error);
        return base_->Build(scene, created, error);
    }

private:
    std::unique_ptr<engine::SceneSource> base_;
    std::string name_, path_;
};

engine::ReachabilityMode ParseReachability(const std::string& s) {
    if (s == "online") return engine::ReachabilityMode::Online;
    if (s == "offline") return engine::ReachabilityMode::Offline;
    if (s != "auto") Log::Warning("app", "network.reachability '" + s + "' is not auto, online or offline; using auto");
    return engine::ReachabilityMode::Auto;
}

// Megabytes, or -1 (the kernel's figure) when absent, negative or beyond any device.
int MemorySetting(const std::string& key) {
    return static_cast<int>(engine::Settings::GetNumber(key, -1, -1, 16 * 1024 * 1024));
}

} // namespace

bool LoadLayerNames(const std::string& assetsDir) {
    nlohmann::json layers;
    if (!ReadJson(assetsDir + "/layers.json", layers) || !layers.contains("layers") || !layers["layers"].is_array())
        return false;
    std::vector<std::string> names;
    for (auto& n : layers["layers"])
        names.push_back(n.is_string() ? n.get<std::string>() : "");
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

// One game per data directory: a second would overwrite the first one's progress.
bool Game::LockDataDir(const std::string& dir, std::string& error) {
    switch (dataLock_.Acquire(dir)) {
    case engine::DataDirLock::Status::Held:
        break;
    case engine::DataDirLock::Status::InUse: {
        const int pid = dataLock_.holderPid();
        error = "the data directory " + dir + " is in use by " +
                (pid > 0 ? "process " + std::to_string(pid) : std::string("another process")) +
                "; quit that game or pass another --data-dir";
        return false;
    }
    case engine::DataDirLock::Status::Unavailable:
        // Typically a read-only folder, where the store cannot be written either.
        Log::Warning("app", dataLock_.error() + "; running without the data directory lock");
        break;
    }
    engine::RestrictToOwner(dir);
    return true;
}

bool Game::Setup(std::string& error) {
    // The stores, their journals and the log are the player's alone, whoever creates them and when.
    ::umask(077);
    Log::SetDebug(options_.verbose);
    std::string dataDir = ResolveDataDir(options_);
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        error = "cannot create the data directory " + dataDir + ": " + ec.message();
        return false;
    }
    if (!LockDataDir(dataDir, error)) return false;
    engine::Application::SetDataDir(dataDir);
    engine::DocumentCache::SetFolder(dataDir + "/cache"); // parsed scenes and templates, kept between runs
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
    engine::SystemInfo::OverrideGraphicsMemoryMB(MemorySetting("device.graphics_memory_mb"));
    engine::Application::SetHeadless(options_.headless);

    LoadLayerNames(assets);

    engine::Prefs::Open(dataDir + "/prefs.sqlite");
    AnalyticsBackend::Open(dataDir); // a store that can't open is logged once; the game runs on
    engine::Random::InitState(options_.seed);
    RegisterAllComponents();

    if (!options_.audioWav.empty() && !engine::AudioSystem::CaptureToWav(options_.audioWav, error)) return false;
    world_ = std::make_unique<engine::World>();
    // A recording covers the run from its first frame, sounds or not.
    if (!options_.audioWav.empty()) world_->GetSystem<engine::AudioSystem>().OpenOutput();
    if (!OpenDisplay(error) || !LoadInputScript(error)) return false;
    auto& scenes = world_->scenes();
    scenes.SetSource(MakeSceneSource(assets));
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
    return LoadFirstScene(error);
}

bool Game::OpenDisplay(std::string& error) {
    engine::DisplayOptions d;
    d.headless = options_.headless;
    d.needPixels = !options_.screenshot.empty(); // headless runs draw only when a picture is wanted
    // Nobody could see or ride a desktop run without its window, and nothing would end it.
    d.offscreenFallback = false;
    if (!engine::Display::Open(d)) {
        if (!options_.headless) {
            error = "no window could be opened (see above); to run without one add --headless";
            return false;
        }
        Log::Warning("app", "no display could be opened; nothing is drawn");
    }
    world_->GetSystem<engine::InputSystem>();
    world_->GetSystem<engine::RenderSystem>();
    // Virtual cameras keep out of walls through the physics world.
    engine::CameraCollider::SetObstacleQuery([](const engine::Vector3& origin, const engine::Vector3& dir,
                                                float maxDistance, float radius, int mask, const std::string& ignoreTag,
                                                float& hitDistance) {
        engine::RaycastHit hit;
        if (!engine::Physics::SphereCast(origin, radius, dir, hit, maxDistance, mask)) return false;
        if (hit.transform && hit.transform->CompareTag(ignoreTag)) return false;
        hitDistance = hit.distance;
        return true;
    });
    return true;
}

bool Game::LoadInputScript(std::string& error) {
    if (options_.input.empty() && options_.focusLosses.empty()) return true;
    engine::ScriptedInput script;
    if (!options_.input.empty()) {
        std::ifstream in(options_.input);
        std::stringstream text;
        text << in.rdbuf();
        std::string why;
        if (!in || !engine::ScriptedInput::Parse(text.str(), script, why)) {
            error = "cannot play the --input file " + options_.input + ": " + (in ? why : std::strerror(errno));
            return false;
        }
    }
    // --focus-loss joins the --input script rather than replacing it.
    for (auto [at, back] : options_.focusLosses)
        script.Focus(at, false).Focus(back, true);
    world_->GetSystem<engine::InputSystem>().SetScript(std::move(script));
    return true;
}

std::unique_ptr<engine::SceneSource> Game::MakeSceneSource(const std::string& assets) {
    auto files = std::make_unique<engine::FileSceneSource>(assets);
    nlohmann::json doc;
    std::string error;
    if (options_.scene.empty() || !engine::ReadJsonFile(options_.scene, doc, error) || !doc.is_object() ||
        !NeedsTheGameScene(doc))
        return files;
    levelScene_ = fs::path(options_.scene).stem().string();
    return std::make_unique<SceneSourceWithFile>(std::move(files), levelScene_, options_.scene);
}

// A level is played inside the game scene, which brings the interface (HUD, joystick, screens) and
// the level controller; that controller is pointed at this one level, so Next and Retry replay it.
bool Game::LoadLevelWithGameScene(std::string& error) {
    auto& scenes = world_->scenes();
    const auto& list = scenes.buildList();
    const std::string game = list.size() > kGameSceneIndex ? list[kGameSceneIndex] : std::string();
    if (game.empty() || !scenes.source()->Has(game)) {
        Log::Info("app", "no game scene to run " + options_.scene + " in; it runs alone, without an interface");
        return LoadSceneFileAlone(error);
    }
    const std::string level = levelScene_;
    scenes.AddSceneLoaded([game, level](engine::Scene& scene, engine::LoadSceneMode) {
        if (scene.name() != game) return;
        for (engine::GameObject* root : scene.rootObjects()) {
            std::vector<LevelController*> controllers;
            root->GetComponentsInChildren(controllers, true);
            for (LevelController* c : controllers)
                c->levelSceneNames = {level};
        }
    });
    // The managers the splash would have left behind for the whole run.
    for (const char* manager : {"AdsManager", "AnalyticsManager"})
        if (engine::PrefabExists(manager)) engine::Instantiate(engine::PrefabRef{manager});
    if (!scenes.LoadScene(game)) {
        error = "the game scene '" + game + "' could not be loaded (see the log above)";
        return false;
    }
    return true;
}

bool Game::LoadSceneFileAlone(std::string& error) {
    if (!engine::SceneFile::Load(options_.scene)) {
        error = "cannot run scene file " + options_.scene + " (see the log above)";
        return false;
    }
    return true;
}

void Game::QuitOnEscape() {
    if (engine::Input::GetKeyDown(engine::Key::Escape)) engine::Application::Quit("escape");
}

void Game::StartAutoplay() {
    engine::AdOverlay::Instance().SetAutoplay(true); // ads are closed as a player closes them
    // One bot for the whole run, as one player: it rides every level that loads and answers every prompt
    // (a bot per level scene would also wake up inside the boss prompt's preview).
    // The run's bot makes a player's mistakes now and then: crashes bring the fail screen in.
    RidingBot::Attach(options_.seed).crashChance = 0.2f;
}

void Game::TakeScreenshotIfDue(bool atExit) {
    if (options_.screenshot.empty() || screenshotTaken_) return;
    bool due = atExit ? true : (options_.screenshotAt >= 0 && realSeconds_ + 1e-9 >= options_.screenshotAt);
    // The picture is of what a player would see: nothing before the first frame on the screen.
    if (!atExit && engine::Display::HasPixels() && engine::Display::framesPresented() == 0) due = false;
    if (!due) return;
    screenshotTaken_ = true;
    if (engine::Display::SaveScreenshot(options_.screenshot))
        Log::Info("app", "screenshot saved to " + options_.screenshot);
    // A headless run with nothing else to wait for is done once it has its picture.
    if (options_.headless && options_.seconds <= 0 && options_.levels <= 0) engine::Application::Quit("screenshot");
}

bool Game::LoadFirstScene(std::string& error) {
    if (!levelScene_.empty()) return LoadLevelWithGameScene(error);
    if (!options_.scene.empty()) return LoadSceneFileAlone(error);
    auto& scenes = world_->scenes();
    // Start at build index 0; while earlier scenes of the list are not made yet, at the first that is.
    int first = -1;
    for (int i = 0; i < static_cast<int>(scenes.buildList().size()) && first < 0; ++i)
        if (scenes.source()->Has(scenes.buildList()[static_cast<size_t>(i)])) first = i;
    if (first < 0) {
        Log::Warning("app", "no scene of the build list exists; running an empty world");
        return true;
    }
    if (first > 0)
        Log::Info("app", "start scene '" + scenes.buildList()[0] + "' is missing; starting at '" +
                             scenes.buildList()[static_cast<size_t>(first)] + "'");
    if (!scenes.LoadScene(first)) {
        error = "the start scene could not be loaded (see the log above)";
        return false;
    }
    return true;
}

int Game::Run() {
    // Before anything loads, so a signal during the first load is heard too (and SDL, which
    // installs its own handlers only where none are set, leaves these alone).
    InstallQuitSignals();
    std::string error;
    if (!Setup(error)) {
        if (!engine::Application::QuitRequested()) {
            Log::Error("app", error);
            exitReason_ = "setup failed";
            WriteReport();
            return 1;
        }
        // Asked to quit while setting up (the first load stops for it): an ordinary end.
        exitReason_ = engine::Application::QuitReason();
    } else {
        Log::Info("app", DescribeRunEnd(options_));
        if (options_.headless)
            RunHeadless();
        else
            RunDesktop();
    }
    if (!world_) {
        WriteReport();
        return 0;
    }
    TakeScreenshotIfDue(true);
    world_->BroadcastQuit();
    engine::Application::NotifyQuit();
    WriteReport();
    return 0;
}

void Game::Frame(double realDelta) {
    if (engine::Display::PumpEvents()) engine::Application::Quit("window closed");
    world_->Frame(realDelta);
    QuitOnEscape();
    ++frames_;
    realSeconds_ += realDelta;
    TakeScreenshotIfDue(false);
    if (frameObserver_) frameObserver_(frames_);
}

bool Game::ShouldStop() {
    if (engine::Application::QuitRequested()) return exitReason_ = engine::Application::QuitReason(), true;
    if (options_.seconds > 0 && realSeconds_ + 1e-9 >= options_.seconds) return exitReason_ = "seconds", true;
    if (options_.levels > 0 && recorder_.levelsCompleted() >= options_.levels) return exitReason_ = "levels", true;
    return false;
}

void Game::RunHeadless() {
    // Virtual clock: every frame is exactly 1/60 s, as fast as the machine goes.
    const uint64_t limit =
        options_.seconds > 0 ? static_cast<uint64_t>(std::llround(options_.seconds * 60.0)) : UINT64_MAX;
    while (!ShouldStop() && frames_ < limit)
        Frame(kHeadlessFrame);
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
    RunRecorder::Totals totals{frames_, world_ ? world_->time().time : 0.0, realSeconds_,
                               world_ ? world_->scenes().scenesLoadedTotal() : 0, exitReason_};
    const nlohmann::json r = recorder_.Report(totals);
    std::ofstream out(options_.report, std::ios::trunc);
    if (!out) {
        Log::Error("app", "cannot write the report " + options_.report);
        return;
    }
    out << r.dump(2) << "\n";
}

} // namespace spokes
