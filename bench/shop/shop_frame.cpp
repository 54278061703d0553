// The shop open with its live preview: whole frames (update, the preview camera drawing the turning bicycle
// into its texture, the interface laid out and drawn over it) at 540 x 960 off screen, the game's interface
// and preview rig from their templates under a sun. Prints the median and the 95th percentile in
// milliseconds; the budget is 4 ms (median). Run it from a Release build (cmake --preset release).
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
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/render/Display.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSystem.h"
#include "platform/serial/SceneFile.h"
#include "screens/UIController.h"
#include "shop/SkinsHolder.h"

namespace fs = std::filesystem;
using Keldrin::Tools::GlobalPrefs;

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    std::string error;
    if (!author::SetUpEngine(std::string(SPOKES_SOURCE_DIR) + "/assets", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    engine::Log::SetEnabled(false);
    engine::DisplayOptions o;
    o.width = 540;
    o.height = 960;
    o.headless = true;
    o.vsync = false;
    if (!engine::Display::Open(o)) {
        std::printf("bench_shop: no off-screen display (SDL offscreen driver / EGL)\n");
        return 1;
    }
    engine::Application::SetScreenSize(540, 960);
    const fs::path dir = fs::temp_directory_path() / ("spokes_bench_shop_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (!engine::Prefs::Open((dir / "prefs.sqlite").string())) return 1;
    GlobalPrefs::SetLevelNo(3);
    std::vector<double> ms;
    int turning = 0;
    {
        engine::World world;
        world.scenes().CreateScene("GameplayUI");
        auto& sun = engine::GameObject::Create("Sun");
        sun.transform().SetLocalEulerAngles({48, 35, 0});
        sun.AddComponent<engine::Light>();
        engine::GameObject* preview = engine::Instantiate(engine::PrefabRef{"ShopPreview"});
        engine::GameObject* screens = engine::Instantiate(engine::PrefabRef{"Screens"});
        auto* ui = screens ? screens->GetComponent<UIController>() : nullptr;
        if (!preview || !ui) return 1;
        ui->skinHolder.Reset(preview);
        world.Frame(1.0 / 60);
        EventManager::DoFireLoadLevel();
        ui->ViewShop();
        for (int i = 0; i < 30; ++i)
            world.Frame(1.0 / 60); // uploads, the first turn, the pages set up
        auto* holder = preview->GetComponentInChildren<SkinsHolder>();
        for (int i = 0; i < frames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            world.Frame(1.0 / 60);
            engine::Display::WaitForGpu(); // count the drawing, not just its submission
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            turning += holder && holder->IsTurning() ? 1 : 0;
        }
        std::printf("shop open, Bicycles page, the preview turning in %d of %d frames, %dx%d off screen\n", turning,
                    frames, engine::Display::width(), engine::Display::height());
        const auto& s = world.GetSystem<engine::RenderSystem>().lastStats();
        std::printf("  draw calls %d  triangles %d\n", s.drawCalls, s.triangles);
    }
    engine::Prefs::Close();
    fs::remove_all(dir);
    engine::Display::Close();
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double m : ms)
        sum += m;
    std::printf("  mean %.2f ms  median %.2f ms  p95 %.2f ms  max %.2f ms\n", sum / static_cast<double>(ms.size()),
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
    std::printf("  budget 4.00 ms per frame (Release, median): %s\n", ms[ms.size() / 2] < 4.0 ? "within" : "OVER");
    return 0;
}
