// RunRecorder: listens to the hub for the run's report: per level, finished or failed, time, stunts,
// multiplier, place and knock-downs; and counts completed levels for --levels.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace spokes {

class RunRecorder {
public:
    struct LevelRun {
        std::string scene;
        std::string kind = "normal";     // "normal" | "boss" | "bonus"
        std::vector<std::string> loaded; // every scene loaded once this one was ready
        double loadedAt = 0;             // real seconds into the run
        std::string bossPrompt;          // "accepted" | "declined" when the boss prompt followed this level
        int levelNumber = 0;             // LevelNo + 1 when it loaded
        std::string outcome = "unfinished"; // "finished" | "failed" | "unfinished"
        double seconds = 0;                 // game seconds from the first touch
        int stunts = 0;
        int multiplier = 0;
        int place = 0;
        int knockDowns = 0;
        int fieldSize = 0;
        int fails = 0;
    };

    RunRecorder();
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    int levelsCompleted() const { return completed_; }
    const std::vector<LevelRun>& levels() const { return levels_; }
    nlohmann::json ToJson() const;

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
    LevelRun* Current() { return levels_.empty() ? nullptr : &levels_.back(); }

    std::vector<LevelRun> levels_;
    int completed_ = 0;
    double startedAt_ = -1;
};

} // namespace spokes
