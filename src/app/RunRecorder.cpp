// RunRecorder: the hub's level events turned into the report's per-level lines.
#include "app/RunRecorder.h"

#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Time.h"
#include "race/RankManager.h"
#include "platform/core/World.h"

namespace spokes {

using Keldrin::Tools::GlobalPrefs;

RunRecorder::RunRecorder() {
    EventManager::OnLevelLoaded.Subscribe({this, &RunRecorder::OnLoaded});
    EventManager::OnBossLevelLoaded.Subscribe({this, &RunRecorder::OnLoaded});
    EventManager::OnBonusLevelLoaded.Subscribe({this, &RunRecorder::OnLoaded});
    EventManager::OnLevelStarted.Subscribe({this, &RunRecorder::OnStarted});
    EventManager::OnLevelComplete.Subscribe({this, &RunRecorder::OnComplete});
    EventManager::OnLevelFailed.Subscribe({this, &RunRecorder::OnFailed});
    EventManager::OnPerformStunt.Subscribe({this, &RunRecorder::OnStunt});
    EventManager::OnNpcHit.Subscribe({this, &RunRecorder::OnHit});
    EventManager::OnToggleCurrentPosition.Subscribe({this, &RunRecorder::OnPlace});
}

RunRecorder::~RunRecorder() {
    EventManager::OnLevelLoaded.Unsubscribe({this, &RunRecorder::OnLoaded});
    EventManager::OnBossLevelLoaded.Unsubscribe({this, &RunRecorder::OnLoaded});
    EventManager::OnBonusLevelLoaded.Unsubscribe({this, &RunRecorder::OnLoaded});
    EventManager::OnLevelStarted.Unsubscribe({this, &RunRecorder::OnStarted});
    EventManager::OnLevelComplete.Unsubscribe({this, &RunRecorder::OnComplete});
    EventManager::OnLevelFailed.Unsubscribe({this, &RunRecorder::OnFailed});
    EventManager::OnPerformStunt.Unsubscribe({this, &RunRecorder::OnStunt});
    EventManager::OnNpcHit.Unsubscribe({this, &RunRecorder::OnHit});
    EventManager::OnToggleCurrentPosition.Unsubscribe({this, &RunRecorder::OnPlace});
}

void RunRecorder::OnLoaded() {
    LevelRun run;
    auto* scene = engine::World::Current().scenes().GetActiveScene();
    run.scene = scene ? scene->name() : "";
    run.levelNumber = Keldrin::Tools::PlusOne(GlobalPrefs::LevelNo());
    // A retry of the same level keeps counting into the same line.
    if (auto* cur = Current(); cur && cur->outcome == "failed" && cur->scene == run.scene) {
        cur->outcome = "unfinished";
        startedAt_ = -1;
        return;
    }
    levels_.push_back(run);
    startedAt_ = -1;
}

void RunRecorder::OnStarted() { startedAt_ = engine::Time::time(); }

void RunRecorder::OnComplete(bool) {
    if (auto* cur = Current()) {
        cur->outcome = "finished";
        cur->seconds = startedAt_ >= 0 ? engine::Time::time() - startedAt_ : 0;
        cur->multiplier = GlobalPrefs::FinishMultiplier();
        if (RankManager::instance) {
            cur->place = RankManager::instance->playerPlace;
            cur->fieldSize = static_cast<int>(RankManager::instance->players.size());
        }
    }
    ++completed_;
}

void RunRecorder::OnFailed() {
    if (auto* cur = Current()) {
        cur->outcome = "failed";
        ++cur->fails;
        cur->seconds = startedAt_ >= 0 ? engine::Time::time() - startedAt_ : 0;
    }
}

void RunRecorder::OnStunt(float) {
    if (auto* cur = Current()) ++cur->stunts;
}
void RunRecorder::OnHit() {
    if (auto* cur = Current()) ++cur->knockDowns;
}
void RunRecorder::OnPlace(int place) {
    if (auto* cur = Current()) cur->place = place;
}

nlohmann::json RunRecorder::ToJson() const {
    nlohmann::json a = nlohmann::json::array();
    for (auto& l : levels_)
        a.push_back({{"scene", l.scene},
                     {"level", l.levelNumber},
                     {"outcome", l.outcome},
                     {"seconds", l.seconds},
                     {"stunts", l.stunts},
                     {"multiplier", l.multiplier},
                     {"place", l.place},
                     {"knock_downs", l.knockDowns},
                     {"field_size", l.fieldSize},
                     {"fails", l.fails}});
    return a;
}

} // namespace spokes
