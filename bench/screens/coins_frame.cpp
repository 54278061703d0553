// The complete screen's interface work in the frames while its coins fly: the frame's update (the screen's
// timeline, the coin flights, the counting labels, the tweens) plus laying out and building the interface's
// draw list, as the overlay does before drawing. Zone x7 and ten knock-downs: every coin of the three
// effects flies. Prints the mean and the worst frame in milliseconds; the budget is 1 ms. Run it from a
// Release build (cmake --preset release).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "Authoring.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/serial/SceneFile.h"
#include "platform/ui/UiSystem.h"
#include "screens/CoinsAnim.h"
#include "screens/LevelComplete.h"
#include "screens/UIController.h"

namespace fs = std::filesystem;
using Keldrin::Tools::GlobalPrefs;

namespace {

constexpr int kRuns = 20;
constexpr double kFrame = 1.0 / 60;

size_t Flying(const LevelComplete& screen) {
    size_t n = 0;
    for (CoinsAnim* a : {screen.positionCoinAnim.Get(), screen.multiplierCoinAnim.Get(), screen.npcHitCoinAnim.Get()})
        if (a) n += a->flyingCoins();
    return n;
}

} // namespace

int main() {
    std::string error;
    if (!author::SetUpEngine(std::string(SPOKES_SOURCE_DIR) + "/assets", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    engine::Log::SetEnabled(false);
    engine::Application::SetScreenSize(540, 960);
    const fs::path dir = fs::temp_directory_path() / ("spokes_bench_screens_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (!engine::Prefs::Open((dir / "prefs.sqlite").string())) return 1;

    std::vector<double> frames;
    size_t mostCoins = 0;
    for (int run = 0; run < kRuns; ++run) {
        EventManager::ClearAll();
        engine::World world;
        world.scenes().CreateScene("GameplayUI");
        engine::GameObject* screens = engine::Instantiate(engine::PrefabRef{"Screens"});
        if (!screens) return 1;
        auto& ui = world.GetSystem<engine::UiSystem>();
        // The game's sound output is open long before a level ends (the music starts with the game scene); opened
        // here, its start-up is not counted as a frame of the complete screen.
        world.GetSystem<engine::AudioSystem>().OpenOutput();
        for (int i = 0; i < 6; ++i)
            world.Frame(kFrame);
        GlobalPrefs::SetFinishMultiplier(7);
        GlobalPrefs::SetNpcHitCounter(10);
        EventManager::DoFireLevelComplete(true);
        auto* screen = screens->GetComponentInChildren<LevelComplete>();
        if (!screen) return 1;
        // Frames until the coins burst out, then every frame while any coin is out.
        for (int i = 0; i < 200 && Flying(*screen) == 0; ++i) {
            world.Frame(kFrame);
            ui.BuildDrawList(540, 960);
        }
        while (Flying(*screen) > 0) {
            mostCoins = std::max(mostCoins, Flying(*screen));
            const auto t0 = std::chrono::steady_clock::now();
            world.Frame(kFrame);
            ui.BuildDrawList(540, 960);
            const auto t1 = std::chrono::steady_clock::now();
            frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    engine::Prefs::Close();
    fs::remove_all(dir);
    if (frames.empty()) {
        std::fprintf(stderr, "no coins flew\n");
        return 1;
    }
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (double f : frames)
        sum += f;
    std::printf("complete screen, coins flying: %zu frames over %d runs, up to %zu coins at once\n", frames.size(),
                kRuns, mostCoins);
    std::printf("interface work per frame: mean %.3f ms, median %.3f ms, 95th %.3f ms, worst %.3f ms (budget 1 ms)\n",
                sum / static_cast<double>(frames.size()), frames[frames.size() / 2], frames[frames.size() * 95 / 100],
                frames.back());
    return 0;
}
