// bench_skins: what equipping an item costs during a ride: the change event reaching every
// PlayerSkinInGame of the player template and the models swapping. Prints the figures; the budget
// is 2 ms for one swap (one frame at 60 fps has 16.7).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "Authoring.h"
#include "flow/EventManager.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/serial/SceneFile.h"
#include "skins/SkinsData.h"

namespace {

using Clock = std::chrono::steady_clock;
using Kind = SkinItemType;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
    std::vector<double> samples;
    void Print(const char* what) const {
        std::vector<double> s = samples;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double x : s)
            sum += x;
        std::printf("%-46s n=%4zu  mean %.3f ms  median %.3f ms  max %.3f ms\n", what, s.size(), sum / s.size(),
                    s[s.size() / 2], s.back());
    }
};

// One swap: every item of every kind once, as the shop would equip them.
double Swap(int index, Kind kind) {
    auto t0 = Clock::now();
    EventManager::DoFirePlayerSkinChange(index, kind);
    return Ms(Clock::now() - t0);
}

} // namespace

int main() {
    std::string error;
    if (!author::SetUpEngine(std::string(SPOKES_SOURCE_DIR) + "/assets", error)) {
        std::fprintf(stderr, "bench_skins: %s\n", error.c_str());
        return 1;
    }
    auto dir = std::filesystem::temp_directory_path() / ("spokes_bench_skins_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Prefs::Open((dir / "prefs.sqlite").string());
    auto catalogue = SkinsData::Load();
    if (!catalogue) return 1;
    const Kind kinds[] = {Kind::Cycle, Kind::Glove, Kind::Helmet, Kind::SpeedMeter};

    Figures first, again;
    for (int round = 0; round < 20; ++round) {
        engine::World world;
        world.scenes().CreateScene("Bench");
        if (!engine::Instantiate(engine::PrefabRef{"Player"})) return 1;
        // Models shown for the first time wake up in the swap: the dearest case.
        for (Kind k : kinds)
            for (int i = 0; i < catalogue->Count(k); ++i)
                first.samples.push_back(Swap(i, k));
        for (Kind k : kinds)
            for (int i = 0; i < catalogue->Count(k); ++i)
                again.samples.push_back(Swap(i, k));
        EventManager::ClearAll();
    }
    std::printf("bench_skins: one item equipped on the player template (budget 2 ms)\n");
    first.Print("swap to a model shown for the first time");
    again.Print("swap to a model shown before");
    engine::Prefs::Close();
    std::filesystem::remove_all(dir);
    return 0;
}
