// RunRecorder: the hub's level events turned into the report's per-level lines.
#include "app/RunRecorder.h"

#include <algorithm>

#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "race/RankManager.h"
#include "screens/UIController.h"

namespace spokes {

using Keldrin::Tools::GlobalPrefs;

// Turns game events into one line per level and writes those lines out as JSON for the run's
// report. A load event opens a line, the start event sets the riding clock, and later events fill
// in the current line until a finish or a fail stops the clock. startedAt_ is shared by these
// handlers: it holds the game time the ride began, or -1 while nobody is riding. Handlers that
// find no current line leave the lines alone.
RunRecorder::RunRecorder() {
    EventManager::OnLevelLoaded.Subscribe({this, &RunRecorder::OnNormalLoaded});
    EventManager::OnBossLevelLoaded.Subscribe({this, &RunRecorder::OnBossLoaded});
    EventManager::OnBonusLevelLoaded.Subscribe({this, &RunRecorder::OnBonusLoaded});
    EventManager::OnClickPlayBossLevel.Subscribe({this, &RunRecorder::OnBossAccepted});
    EventManager::OnClickHideBossLevelPrompt.Subscribe({this, &RunRecorder::OnBossDeclined});
    EventManager::OnLevelStarted.Subscribe({this, &RunRecorder::OnStarted});
    EventManager::OnLevelComplete.Subscribe({this, &RunRecorder::OnComplete});
    EventManager::OnLevelFailed.Subscribe({this, &RunRecorder::OnFailed});
    EventManager::OnPerformStunt.Subscribe({this, &RunRecorder::OnStunt});
    EventManager::OnNpcHit.Subscribe({this, &RunRecorder::OnHit});
    EventManager::OnToggleCurrentPosition.Subscribe({this, &RunRecorder::OnPlace});
    UIController::OnCoinsCredited.Subscribe({this, &RunRecorder::OnCredited});
}

// Mirrors the constructor pair by pair, because the static events hold a plain pointer to this
// object and would otherwise call into a destroyed recorder. Game resets its world before its
// members go, so events raised during that teardown still find the recorder alive.
RunRecorder::~RunRecorder() {
    EventManager::OnLevelLoaded.Unsubscribe({this, &RunRecorder::OnNormalLoaded});
    EventManager::OnBossLevelLoaded.Unsubscribe({this, &RunRecorder::OnBossLoaded});
    EventManager::OnBonusLevelLoaded.Unsubscribe({this, &RunRecorder::OnBonusLoaded});
    EventManager::OnClickPlayBossLevel.Unsubscribe({this, &RunRecorder::OnBossAccepted});
    EventManager::OnClickHideBossLevelPrompt.Unsubscribe({this, &RunRecorder::OnBossDeclined});
    EventManager::OnLevelStarted.Unsubscribe({this, &RunRecorder::OnStarted});
    EventManager::OnLevelComplete.Unsubscribe({this, &RunRecorder::OnComplete});
    EventManager::OnLevelFailed.Unsubscribe({this, &RunRecorder::OnFailed});
    EventManager::OnPerformStunt.Unsubscribe({this, &RunRecorder::OnStunt});
    EventManager::OnNpcHit.Unsubscribe({this, &RunRecorder::OnHit});
    EventManager::OnToggleCurrentPosition.Unsubscribe({this, &RunRecorder::OnPlace});
    UIController::OnCoinsCredited.Unsubscribe({this, &RunRecorder::OnCredited});
}

void RunRecorder::OnLoaded(const char* kind) {
    LevelRun run;
    auto& scenes = engine::World::Current().scenes();
    auto* scene = scenes.GetActiveScene();
    run.scene = scene ? scene->name() : "";
    run.kind = kind;
    for (int i = 0; i < scenes.sceneCount(); ++i)
        run.loaded.push_back(scenes.GetSceneAt(i)->name());
    // Taken from the unscaled clock, while the riding time uses scaled game time, so the two must
    // not be subtracted from each other.
    run.loadedAt = engine::Time::unscaledTime();
    run.levelNumber = Keldrin::Tools::PlusOne(GlobalPrefs::LevelNo());
    // A retry of the same level keeps counting into the same line.
    if (auto* cur = Current(); cur && cur->outcome == "failed" && cur->scene == run.scene) {
        // The line built above is dropped and the old one reopened, keeping its seconds, stunts
        // and fails. A fail after 20 s and a finish 30 s into the retry give one line with 50
        // seconds and 1 fail. Replaying a finished level gets a new line.
        cur->outcome = "unfinished";
        startedAt_ = -1;
        return;
    }
    levels_.push_back(run);
    startedAt_ = -1;
}

void RunRecorder::OnBossAccepted() {
    if (auto* cur = Current()) cur->bossPrompt = "accepted";
}
void RunRecorder::OnBossDeclined() {
    if (auto* cur = Current()) cur->bossPrompt = "declined";
}

void RunRecorder::OnStarted() {
    startedAt_ = engine::Time::time();
    if (auto* cur = Current()) cur->started = true;
}

// Adds to the line's seconds, so retries pile up: a start at 12.0 and an end at 40.5 add 28.5.
// Setting -1 afterwards makes a second call add nothing.
void RunRecorder::StopRiding(LevelRun& run) {
    if (startedAt_ >= 0) run.seconds += engine::Time::time() - startedAt_;
    startedAt_ = -1;
}

void RunRecorder::ReadField(LevelRun& run) {
    // With no ranking or an empty field the earlier reading stays, and a line never read reports
    // null for both values.
    if (!RankManager::instance || RankManager::instance->players.empty()) return;
    run.place = RankManager::playerPlace;
    run.fieldSize = static_cast<int>(RankManager::instance->players.size());
}

void RunRecorder::OnComplete(bool) {
    if (auto* cur = Current()) {
        cur->outcome = "finished";
        StopRiding(*cur);
        cur->multiplier = GlobalPrefs::FinishMultiplier();
        ReadField(*cur);
    }
    // Counted even without a current line, as Game::ShouldStop compares this number with the
    // requested number of levels.
    ++completed_;
}

void RunRecorder::OnFailed() {
    if (auto* cur = Current()) {
        // OnLoaded looks for this outcome to recognise a retry.
        cur->outcome = "failed";
        ++cur->fails;
        StopRiding(*cur);
        ReadField(*cur);
    }
}

void RunRecorder::OnStunt(float) {
    if (auto* cur = Current()) ++cur->stunts;
}
void RunRecorder::OnHit() {
    if (auto* cur = Current()) ++cur->knockDowns;
}
void RunRecorder::OnPlace(int) {
    // Before the first touch the ranking still shows the last level's place.
    if (auto* cur = Current(); cur && startedAt_ >= 0) ReadField(*cur);
}

// Credits come while the level left is still the current line (before the next one loads).
void RunRecorder::OnCredited(int amount) {
    // The first credit turns an unset reward into a number and later ones add up: 50 and then 100
    // give 150.
    if (auto* cur = Current()) cur->reward = cur->reward.value_or(0) + amount;
}

namespace {
template <class T> nlohmann::json OrNull(const std::optional<T>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json();
}
} // namespace

nlohmann::json RunRecorder::ToJson(double gameNow) const {
    // Made an array explicitly, so a run without levels reports an empty list and not null.
    nlohmann::json a = nlohmann::json::array();
    for (size_t i = 0; i < levels_.size(); ++i) {
        const LevelRun& l = levels_[i];
        // Only the last line can still be on the clock.
        const bool riding = i + 1 == levels_.size() && startedAt_ >= 0;
        // The ride in progress is added to the output only, leaving the stored seconds as they
        // are. With 20 s stored, a start at 100 and gameNow at 112.5, the line shows 32.5. The max
        // keeps the addition from going negative when gameNow is below the start, as with the 0.0
        // Game passes once it has no world.
        a.push_back({{"scene", l.scene},
                     {"kind", l.kind},
                     {"loaded_scenes", l.loaded},
                     {"loaded_at", l.loadedAt},
                     {"level", l.levelNumber},
                     {"outcome", l.outcome},
                     {"started", l.started},
                     {"seconds", l.seconds + (riding ? std::max(gameNow - startedAt_, 0.0) : 0.0)},
                     {"stunts", l.stunts},
                     {"multiplier", OrNull(l.multiplier)},
                     {"place", OrNull(l.place)},
                     {"knock_downs", l.knockDowns},
                     {"field_size", OrNull(l.fieldSize)},
                     {"fails", l.fails},
                     {"reward", OrNull(l.reward)},
                     {"boss_prompt", l.bossPrompt.empty() ? nlohmann::json() : nlohmann::json(l.bossPrompt)}});
    }
    return a;
}

nlohmann::json RunRecorder::Report(const Totals& t) const {
    // Real time since wallStart_, unlike run_seconds, which sums the frame steps: 600 headless
    // frames make 10 run seconds however fast they ran.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    nlohmann::json r;
    r["frames"] = t.frames;
    r["game_seconds"] = t.gameSeconds;
    r["run_seconds"] = t.runSeconds;
    r["wall_seconds"] = wall;
    r["scenes_loaded"] = t.scenesLoaded;
    r["exit_reason"] = t.exitReason;
    r["levels_completed"] = completed_;
    r["levels"] = ToJson(t.gameSeconds);
    return r;
}

} // namespace spokes
