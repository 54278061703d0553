// Loading a level scene with 0, 50 and 100 computer riders: milliseconds per load and per rider.
// The levels come from Level1's track description through the authoring pass, with only the
// rider count changed. A load should grow linearly: the per-rider cost stays about the same
// from 50 to 100 riders. Run it from a Release build (cmake --preset release); other rider
// counts can be given on the command line (bench_load 0 200 400). `bench_load --shipped` times the
// shipped level scenes instead (budget: 50 ms a load): "cold" is a run's first load with no cached
// form yet (the JSON is parsed and the cache written), "cached" a run's first load once the cache
// exists (the player's template read again too), the case of every session after the first.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Authoring.h"
#include "LevelBuilder.h"
#include "TrackDescription.h"
#include "TrackLayout.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/serial/DocumentCache.h"
#include "platform/serial/SceneFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;

bool MakeLevel(const author::TrackDescription& track, int riders, const std::string& out, std::string& error) {
    engine::World world;
    author::TrackDescription d = track;
    d.riders = riders;
    const auto seed = static_cast<uint32_t>(d.seed);
    author::TrackLayout layout = author::LayOut(d, seed);
    engine::Scene* scene = engine::Scenes().CreateScene(d.name);
    engine::Scenes().SetActiveScene(scene);
    author::BuildLevel(d, layout, seed, *scene);
    return engine::SceneFile::Save(*scene, out, error);
}

struct Timing {
    double loadMs = 0;       // medians of the runs
    double frameMs = 0;      // the first frame after the load, which builds what the load left to the step
    long long refreshes = 0; // collision-filter refreshes of the load and that frame
    int bodies = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Timing TimeLoads(const std::string& path, int runs = kRuns) {
    std::vector<double> loads, frames;
    Timing t;
    for (int i = 0; i < runs; ++i) {
        engine::UnloadPrefabs(); // each load reads its templates as a run's first load does
        engine::World world;
        auto& physics = engine::PhysicsWorld::Get();
        const long long before = physics.filterRefreshCount();
        auto start = std::chrono::steady_clock::now();
        engine::Scene* scene = engine::SceneFile::Load(path);
        auto loaded = std::chrono::steady_clock::now();
        if (!scene) {
            std::fprintf(stderr, "bench_load: %s did not load\n", path.c_str());
            std::exit(1);
        }
        world.Frame(1.0 / 60.0);
        auto framed = std::chrono::steady_clock::now();
        loads.push_back(std::chrono::duration<double, std::milli>(loaded - start).count());
        frames.push_back(std::chrono::duration<double, std::milli>(framed - loaded).count());
        t.refreshes = physics.filterRefreshCount() - before;
        t.bodies = physics.bodyCount();
    }
    t.loadMs = Median(loads);
    t.frameMs = Median(frames);
    return t;
}

} // namespace

int main(int argc, char** argv) {
    const std::string source = SPOKES_SOURCE_DIR;
    const std::string assets = source + "/assets";
    const std::string trackPath = source + "/authoring/tracks/Level1.json";
    std::vector<int> riderCounts;
    bool shipped = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--shipped")
            shipped = true;
        else
            riderCounts.push_back(std::max(0, std::atoi(argv[i])));
    }
    if (riderCounts.empty()) riderCounts = {0, 50, 100};
    std::string error;
    if (!author::SetUpEngine(assets, error)) {
        std::fprintf(stderr, "bench_load: %s\n", error.c_str());
        return 1;
    }
    if (shipped) {
        // The cache lives in a data folder of the bench's own, emptied before each cold load.
        fs::path data = fs::temp_directory_path() / ("spokes-bench-load-data-" + std::to_string(::getpid()));
        engine::DocumentCache::SetFolder((data / "cache").string());
        std::vector<std::string> levels;
        for (auto& entry : fs::directory_iterator(assets + "/scenes")) {
            const std::string stem = entry.path().stem().string();
            if (entry.path().extension() == ".json" && stem.find("Level") != std::string::npos) levels.push_back(stem);
        }
        std::sort(levels.begin(), levels.end());
        std::printf("shipped levels; cold: one load without a cache, cached: median of %d (budget 50 ms a load)\n",
                    kRuns);
        std::printf("%12s %10s %10s %14s %8s\n", "level", "ms cold", "ms cached", "ms 1st frame", "bodies");
        std::string slowest;
        double slowestMs = -1, slowestCold = -1;
        for (const std::string& name : levels) {
            const std::string path = assets + "/scenes/" + name + ".json";
            fs::remove_all(data);
            Timing cold = TimeLoads(path, 1);
            Timing t = TimeLoads(path);
            if (t.loadMs > slowestMs) slowestMs = t.loadMs, slowest = name;
            slowestCold = std::max(slowestCold, cold.loadMs);
            std::printf("%12s %10.1f %10.1f %14.1f %8d\n", name.c_str(), cold.loadMs, t.loadMs, t.frameMs, t.bodies);
        }
        fs::remove_all(data);
        std::printf("slowest cached load: %s %.1f ms (slowest cold %.1f ms); budget 50 ms a load: %s\n",
                    slowest.c_str(), slowestMs, slowestCold, slowestMs <= 50 ? "met" : "MISSED");
        return 0;
    }
    author::TrackDescription track;
    if (!author::ReadTrackDescription(trackPath, track, error)) {
        std::fprintf(stderr, "bench_load: %s\n", error.c_str());
        return 1;
    }
    fs::path dir = fs::temp_directory_path() / ("spokes-bench-load-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    std::vector<std::pair<int, std::string>> levels;
    for (int riders : riderCounts) {
        std::string out = (dir / (track.name + "_" + std::to_string(riders) + ".json")).string();
        if (!MakeLevel(track, riders, out, error)) {
            std::fprintf(stderr, "bench_load: %s\n", error.c_str());
            return 1;
        }
        levels.emplace_back(riders, out);
    }

    std::printf("%s, median of %d loads each (ms/rider: over the load without riders)\n", track.name.c_str(), kRuns);
    std::printf("%8s %10s %10s %14s %8s %18s\n", "riders", "ms/load", "ms/rider", "ms 1st frame", "bodies",
                "filter refreshes");
    double base = -1;
    for (auto& [riders, path] : levels) {
        Timing t = TimeLoads(path);
        if (riders == 0) base = t.loadMs;
        char perRider[32] = "-";
        if (riders > 0 && base >= 0) std::snprintf(perRider, sizeof perRider, "%.2f", (t.loadMs - base) / riders);
        std::printf("%8d %10.1f %10s %14.1f %8d %18lld\n", riders, t.loadMs, perRider, t.frameMs, t.bodies,
                    t.refreshes);
    }
    fs::remove_all(dir);
    return 0;
}
