// A level's logic and physics per frame (everything a headless frame does, no drawing) with 0, 40, 100 and
// 200 computer riders, the bot riding. The levels come from Level3's track description through the authoring
// pass with only the rider count changed; each runs in the game scene, in a child process of its own, and the
// frames from 2 s to 12 s of the ride are timed. Budget: at most 1 ms per frame with 40 riders, and the cost per
// rider about the same from 40 to 200 (linear). Run it from a Release build; other counts can be given
// (bench_level 0 50 300).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Authoring.h"
#include "LevelBuilder.h"
#include "TrackDescription.h"
#include "TrackLayout.h"
#include "app/CommandLine.h"
#include "app/Game.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/serial/SceneFile.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kFirstFrame = 120, kFrames = 600; // 2 s in, 10 s timed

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

struct Figures {
    double medianUs = 0, meanUs = 0;
    bool ok = false;
};

// Runs the level in this process and writes "median mean" to fd.
int RunOne(const std::string& scene, const fs::path& dataDir, int fd) {
    engine::Log::SetStderr(false);
    spokes::Options options;
    options.headless = true;
    options.autoplay = true;
    options.seed = 1;
    options.seedGiven = true;
    options.dataDir = dataDir.string();
    options.scene = scene;
    options.seconds = static_cast<double>(kFirstFrame + kFrames + 2) / 60.0;
    std::vector<double> us;
    us.reserve(kFrames);
    auto last = std::chrono::steady_clock::now();
    spokes::Game game(options);
    game.SetFrameObserver([&](uint64_t frames) {
        const auto now = std::chrono::steady_clock::now();
        if (frames > kFirstFrame && frames <= kFirstFrame + kFrames)
            us.push_back(std::chrono::duration<double, std::micro>(now - last).count());
        last = std::chrono::steady_clock::now();
    });
    const int code = game.Run();
    if (code != 0 || us.size() < kFrames) return 1;
    double mean = 0;
    for (double u : us)
        mean += u;
    mean /= static_cast<double>(us.size());
    std::sort(us.begin(), us.end());
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%f %f\n", us[us.size() / 2], mean);
    return write(fd, line, static_cast<size_t>(n)) == n ? 0 : 1;
}

Figures Measure(const std::string& scene, const fs::path& dataDir) {
    int pipeFds[2];
    Figures f;
    if (pipe(pipeFds) != 0) return f;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        _exit(RunOne(scene, dataDir, pipeFds[1]));
    }
    close(pipeFds[1]);
    char buf[128] = {};
    const ssize_t got = read(pipeFds[0], buf, sizeof buf - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        std::sscanf(buf, "%lf %lf", &f.medianUs, &f.meanUs) == 2)
        f.ok = true;
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const std::string source = SPOKES_SOURCE_DIR;
    const std::string assets = source + "/assets";
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::max(0, std::atoi(argv[i])));
    if (counts.empty()) counts = {0, 40, 100, 200};
    engine::Log::SetStderr(false);
    if (std::find(counts.begin(), counts.end(), 0) == counts.end()) counts.insert(counts.begin(), 0);
    std::string error;
    if (!author::SetUpEngine(assets, error)) {
        std::fprintf(stderr, "bench_level: %s\n", error.c_str());
        return 1;
    }
    author::TrackDescription track;
    if (!author::ReadTrackDescription(source + "/authoring/tracks/Level3.json", track, error)) {
        std::fprintf(stderr, "bench_level: %s\n", error.c_str());
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("spokes-bench-level-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::printf("%s in the game scene, bot riding; frames %llu..%llu timed (us, logic + physics, no drawing)\n",
                track.name.c_str(), static_cast<unsigned long long>(kFirstFrame),
                static_cast<unsigned long long>(kFirstFrame) + kFrames);
    std::printf("%8s %12s %12s %14s\n", "riders", "median us", "mean us", "us per rider");
    double base = -1, at40 = -1, per40 = -1, perMax = -1;
    int failures = 0;
    for (int riders : counts) {
        // Each level keeps the track's own name, so it replaces the shipped one only inside the game scene.
        const fs::path levelDir = dir / std::to_string(riders);
        fs::create_directories(levelDir);
        const std::string path = (levelDir / (track.name + ".json")).string();
        if (!MakeLevel(track, riders, path, error)) {
            std::fprintf(stderr, "bench_level: %s\n", error.c_str());
            return 1;
        }
        const Figures f = Measure(path, levelDir / "data");
        if (!f.ok) {
            std::printf("%8d %12s\n", riders, "run failed");
            ++failures;
            continue;
        }
        if (riders == 0) base = f.medianUs;
        char perRider[32] = "-";
        if (riders > 0 && base >= 0) {
            const double per = (f.medianUs - base) / riders;
            std::snprintf(perRider, sizeof perRider, "%.2f", per);
            if (riders == 40) at40 = f.medianUs, per40 = per;
            perMax = per;
        }
        std::printf("%8d %12.1f %12.1f %14s\n", riders, f.medianUs, f.meanUs, perRider);
    }
    fs::remove_all(dir);
    if (at40 >= 0)
        std::printf("budget 1000 us per frame with 40 riders: %.1f us %s\n", at40, at40 <= 1000 ? "met" : "MISSED");
    if (per40 > 0 && perMax > 0)
        std::printf("linear: us per rider at the largest count / at 40 = %.2f (met within 1.5): %s\n", perMax / per40,
                    perMax / per40 <= 1.5 ? "met" : "MISSED");
    return failures ? 1 : 0;
}
