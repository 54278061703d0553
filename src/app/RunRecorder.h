// RunRecorder: listens to the hub for the run's report: per level, finished or failed, time, stunts,
// multiplier, place and knock-downs; counts completed levels for --levels; and writes the --report document.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace spokes {

class RunRecorder {
public:
    struct LevelRun {
        std::string scene;
        std::string kind = "normal";        // "normal" | "boss" | "bonus"
        std::vector<std::string> loaded;    // every scene loaded once this one was ready
        double loadedAt = 0;                // run seconds (the frame clock, unscaled) when it loaded
        std::string bossPrompt;             // "accepted" | "declined" when the boss prompt followed this level
        int levelNumber = 0;                // LevelNo + 1 when it loaded
        std::string outcome = "unfinished"; // "finished" | "failed" | "unfinished"
        bool started = false;               // the first touch came
        double seconds = 0;                 // game seconds ridden, over every attempt, up to the last outcome
        int stunts = 0;
        std::optional<int> multiplier; // the finish multiplier, once finished
        std::optional<int> place;      // the player's last place once riding
        std::optional<int> fieldSize;  // racers in the ranking once riding
        int knockDowns = 0;
        int fails = 0;
        std::optional<int> reward; // coins credited for this level when it was left, once credited
    };

    // What the game knows of the whole run when it writes the report.
    struct Totals {
        uint64_t frames = 0;
        double gameSeconds = 0; // the game clock, which slow motion and pauses hold back
        double runSeconds = 0;  // the frame clock: virtual 1/60 s frames when headless
        int scenesLoaded = 0;
        std::string exitReason;
    };

    RunRecorder();
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    int levelsCompleted() const { return completed_; }
    const std::vector<LevelRun>& levels() const { return levels_; }
    // The levels as the report lists them; a level still being ridden counts its seconds up to gameNow.
    nlohmann::json ToJson(double gameNow) const;
    // The --report document: the run's clocks and totals, then every level.
    nlohmann::json Report(const Totals& totals) const;

private:
    void OnLoaded(const char* kind);
    void OnNormalLoaded() { OnLoaded("normal"); }
    void OnBossLoaded() { OnLoaded("boss"); }
    void OnBonusLoaded() { OnLoaded("bonus"); }
    void OnBossAccepted();
    void OnBossDeclined();
    void OnStarted();
    void OnComplete(bool);
    void OnFailed();
    void OnStunt(float);
    void OnHit();
    void OnPlace(int);
    void OnCredited(int amount);
    void StopRiding(LevelRun& run);
    void ReadField(LevelRun& run);
    LevelRun* Current() { return levels_.empty() ? nullptr : &levels_.back(); }

    std::vector<LevelRun> levels_;
    int completed_ = 0;
    double startedAt_ = -1; // game time of the current attempt's first touch, while it is ridden
    std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();
};

} // namespace spokes
