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
}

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
}

void RunRecorder::OnLoaded(const char* kind) {
    LevelRun run;
    auto& scenes = engine::World::Current().scenes();
    auto* scene = scenes.GetActiveScene();
    run.scene = scene ? scene->name() : "";
    run.kind = kind;
    for (int i = 0; i < scenes.sceneCount(); ++i) run.loaded.push_back(scenes.GetSceneAt(i)->name());
    run.loadedAt = engine::Time::unscaledTime();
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

void RunRecorder::OnBossAccepted() {
    if (auto* cur = Current()) cur->bossPrompt = "accepted";
}
void RunRecorder::OnBossDeclined() {
    if (auto* cur = Current()) cur->bossPrompt = "declined";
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
    for (auto& l : levels_) {
        nlohmann::json line = {{"scene", l.scene},
                               {"kind", l.kind},
                               {"loaded_scenes", l.loaded},
                               {"loaded_at", l.loadedAt},
                               {"level", l.levelNumber},
                               {"outcome", l.outcome},
                               {"seconds", l.seconds},
                               {"stunts", l.stunts},
                               {"multiplier", l.multiplier},
                               {"place", l.place},
                               {"knock_downs", l.knockDowns},
                               {"field_size", l.fieldSize},
                               {"fails", l.fails}};
        if (!l.bossPrompt.empty()) line["boss_prompt"] = l.bossPrompt;
        a.push_back(line);
    }
    return a;
}

} // namespace spokes
