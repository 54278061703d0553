// Recorder and Player: the two ends of a replay. The game loop calls the same three points of every frame
// on either: before the window's events, after them, and after the world's frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "replay/ReplayFile.h"

namespace engine {
class World;
}

namespace replay {

// <data-dir>/replays: where every run writes its replay, the newest kKept kept.
std::string ReplaysDir(const std::string& dataDir);
constexpr size_t kKept = 20;
// FNV-1a of the text, in hex: the settings and the stores are compared by it.
std::string Digest(const std::string& text);
// The first place two documents differ ("levels[1].reward: 40 / 0"), or "" when they are the same.
std::string FirstDifference(const nlohmann::json& a, const nlohmann::json& b, const std::string& at = "");
// The run's report as a replay compares it: the machine's own wall clock aside.
nlohmann::json ComparableReport(nlohmann::json report);

class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Pins what the machine would otherwise answer differently each time (wall clock, memory, routes),
    // writes the header with the starting stores, and starts listening. run: the options that shape the
    // run (seed, autoplay, levels, ...), settingsOverride: the --settings file's text or null.
    bool Open(const std::string& dataDir, const nlohmann::json& run, const nlohmann::json& settingsOverride,
              std::string& error);
    const std::string& path() const { return path_; }

    void BeginFrame(int64_t deltaNs); // -1: the headless step
    void AfterPump();
    void EndFrame();
    // The end block: frames, exit reason, the report and the final stores (closed by now).
    void Finish(uint64_t frames, const std::string& exitReason, const nlohmann::json& report,
                const std::string& dataDir);

private:
    bool OpenFile(const std::string& dataDir, const nlohmann::json& run, const nlohmann::json& settingsOverride,
                  std::string& error);
    void Stop();
    ReplayWriter writer_;
    FrameRecord frame_;
    std::string path_;
    int64_t clockMs_ = 0;
    int routed_ = -1, mode_ = -1, width_ = 0, height_ = 0;
    bool quitNoted_ = false, listening_ = false, pinned_ = false;
};

class Player {
public:
    ~Player();
    // Reads and checks the whole file; false with a message when it cannot be played.
    bool Load(const std::string& path, std::string& error);
    const nlohmann::json& header() const { return recording_.header; }
    const nlohmann::json& run() const { return run_; }
    size_t frames() const { return recording_.frames.size(); }
    bool ended() const { return recording_.end.has_value(); }

    // The recording's starting stores into an empty data directory; false when the folder holds a store.
    bool PrepareDataDir(const std::string& dir, std::string& error) const;
    // The settings the recording ran with (after they are loaded): false when they differ.
    bool SameSettings(std::string& error) const;
    // Pins the clock, the machine's answers and the outside world's to the recording's.
    void Start();

    bool HasFrame() const { return next_ < recording_.frames.size(); }
    // The coming frame's real time; -1 for the headless step.
    int64_t DeltaNs() const { return recording_.frames[next_].deltaNs; }
    void BeginFrame(engine::World& world);
    void AfterPump(bool window);
    void EndFrame() { ++next_; }
    // The exit reason once the frames have run out.
    std::string EndReason() const;
    // What differs from the recorded end (report, stores); empty when all is the same.
    std::vector<std::string> Compare(const nlohmann::json& report, const std::string& dataDir) const;

private:
    Recording recording_;
    nlohmann::json run_;
    size_t next_ = 0;
    int64_t clockMs_ = 0;
    int width_ = 0, height_ = 0;
    bool started_ = false;
};

} // namespace replay
