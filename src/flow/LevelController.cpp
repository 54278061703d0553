// LevelController: the level road (load, complete, next, retry, boss and bonus detours) over additive scenes.
#include "flow/LevelController.h"

#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "flow/LevelAnalytics.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using engine::LoadSceneMode;
using engine::Log;
using Keldrin::Tools::GlobalPrefs;
using Keldrin::Tools::PlusOne;

namespace {

// Moves the player through normal, boss and bonus levels by loading level scenes additively beside
// the gameplay scene. Start and the hub handlers derive a scene name from the persistent counters
// in GlobalPrefs and start a load routine, which waits for the scene and then fires the matching
// event. The boss and bonus flags choose the branch in Start, LevelComplete, Next and Retry. The
// routines share asyncLoad, which marks a load in progress. For a normal level LevelComplete has
// to run before Next, because it is what advances LevelNo.
constexpr const char* kTag = "flow";

// A stored counter may be any integer; the index still lands inside the list.
int Wrap(int counter, size_t length) {
    // An empty list would mean a division by zero below; the scene name helpers test for empty
    // lists themselves.
    if (length == 0) return 0;
    int n = static_cast<int>(length);
    // The remainder takes the sign of the counter, so n is added and the sum reduced again. With n
    // = 5, counter -1 gives -1, then 4, then 4; counter 7 gives 2, then 7, then 2.
    return ((counter % n) + n) % n;
}

// Built outside the co_await: GCC 12 destroys a capturing lambda written inside a co_await operand
// twice, which drops a shared_ptr it copied.
std::function<bool()> DoneFlag(std::shared_ptr<engine::AsyncOperation> op) {
    // The lambda shares ownership of the operation, so it can still be polled if asyncLoad is
    // reset or replaced meanwhile.
    return [op = std::move(op)] { return op->isDone(); };
}

} // namespace

int LevelController::CurrentLevel() const { return Wrap(GlobalPrefs::LevelNo(), levelSceneNames.size()); }
int LevelController::CurrentBossLevel() const { return Wrap(GlobalPrefs::BossLevelNo(), bossLevels.size()); }
int LevelController::CurrentBonusLevel() const {
    return Wrap(GlobalPrefs::BonusLevelNo(), bonusLevelSceneNames.size());
}

void LevelController::Visit(engine::FieldVisitor& v) {
    v("gameplaySceneName", gameplaySceneName);
    v("levelSceneNames", levelSceneNames);
    v("bossLevels", bossLevels);
    v("bonusLevelSceneNames", bonusLevelSceneNames);
    v("positionText1", positionText1)("positionText2", positionText2);
    // The list checks matter only when data is read in; the else-if chain reports just the first
    // empty list.
    if (!v.reading()) return;
    if (levelSceneNames.empty())
        v.Fail("levelSceneNames", "must name at least one level scene");
    else if (bossLevels.empty())
        v.Fail("bossLevels", "must name at least one boss level");
    else if (bonusLevelSceneNames.empty())
        v.Fail("bonusLevelSceneNames", "must name at least one bonus level scene");
}

void LevelController::SetPlayerPosition(const std::string& position) {
    for (auto* label : {positionText1.Get(), positionText2.Get()})
        if (label) label->SetText(position);
}

void LevelController::OnEnable() {
    EventManager::OnClickRetry.Subscribe({this, &LevelController::Retry});
    EventManager::OnClickNext.Subscribe({this, &LevelController::Next});
    EventManager::OnLevelComplete.Subscribe({this, &LevelController::LevelComplete});
    EventManager::OnCheckIfNextLevelIsBoss.Subscribe({this, &LevelController::CheckIfNextLevelIsBoss});
    EventManager::OnClickHideBossLevelPrompt.Subscribe({this, &LevelController::UnloadBossPrompt});
    EventManager::OnClickPlayBossLevel.Subscribe({this, &LevelController::LoadBossLevel});
    EventManager::OnClickPlayBonusLevel.Subscribe({this, &LevelController::LoadBonusLevel});
    // The scene hooks take lambdas, so the returned numbers are kept for OnDisable to remove them
    // by.
    sceneLoadedListener_ =
        engine::Scenes().AddSceneLoaded([this](engine::Scene& scene, LoadSceneMode mode) { SetScene(scene, mode); });
    sceneUnloadedListener_ = engine::Scenes().AddSceneUnloaded(
        [](engine::Scene& scene) { Log::Info(kTag, "scene '" + scene.name() + "' unloaded"); });
}

void LevelController::OnDisable() {
    EventManager::OnClickRetry.Unsubscribe({this, &LevelController::Retry});
    EventManager::OnClickNext.Unsubscribe({this, &LevelController::Next});
    EventManager::OnLevelComplete.Unsubscribe({this, &LevelController::LevelComplete});
    EventManager::OnCheckIfNextLevelIsBoss.Unsubscribe({this, &LevelController::CheckIfNextLevelIsBoss});
    EventManager::OnClickHideBossLevelPrompt.Unsubscribe({this, &LevelController::UnloadBossPrompt});
    EventManager::OnClickPlayBossLevel.Unsubscribe({this, &LevelController::LoadBossLevel});
    EventManager::OnClickPlayBonusLevel.Unsubscribe({this, &LevelController::LoadBonusLevel});
    engine::Scenes().RemoveSceneLoaded(sceneLoadedListener_);
    engine::Scenes().RemoveSceneUnloaded(sceneUnloadedListener_);
    sceneLoadedListener_ = sceneUnloadedListener_ = 0;
}

void LevelController::Start() {
    engine::Application::SetMultiTouchEnabled(false);
    engine::Application::SetTargetFrameRate(60);
    // A game quit inside a boss or bonus level resumes there.
    if (GlobalPrefs::IsBossLevel())
        StartRoutine(LoadBossScene(BossScene(), false));
    else if (GlobalPrefs::IsBonusLevel())
        StartRoutine(LoadBonusScene(BonusScene()));
    else
        StartRoutine(LoadScene(LevelScene(CurrentLevel())));
}

// ---- scene names ---------------------------------------------------------------------------

std::string LevelController::LevelScene(int index) const {
    // A non-empty list is indexed without a range check, so callers pass an index already wrapped
    // to its length.
    return levelSceneNames.empty() ? std::string() : levelSceneNames[static_cast<size_t>(index)];
}
std::string LevelController::BossScene() const {
    return bossLevels.empty() ? std::string() : bossLevels[static_cast<size_t>(CurrentBossLevel())].SceneName();
}
std::string LevelController::BonusScene() const {
    return bonusLevelSceneNames.empty() ? std::string()
                                        : bonusLevelSceneNames[static_cast<size_t>(CurrentBonusLevel())];
}
// LevelNo has already moved past the level just played.
std::string LevelController::CompletedLevelScene() const {
    if (levelSceneNames.empty()) return {};
    int current = CurrentLevel();
    // Steps back one place around the loop: with 4 levels, LevelNo 4 wraps to 0 and the level
    // played was the last, index 3; LevelNo 2 gives index 1.
    return current == 0 ? levelSceneNames.back() : LevelScene(current - 1);
}

// ---- load routines -------------------------------------------------------------------------

bool LevelController::LevelLoadUnderWay(const std::string& request) const {
    // A load that could not start leaves asyncLoad null, so it does not block the next request.
    if (!asyncLoad) return false;
    Log::Warning(kTag, request + " refused: a scene is still loading");
    return true;
}

void LevelController::UnloadOtherScenes(const std::string& sceneName) {
    auto& scenes = engine::Scenes();
    // The scene holding this component is spared as well as the gameplay scene. A boss prompt
    // still loaded beside the completed level is not, so the next level load clears it.
    engine::Scene* own = gameObject().scene();
    for (int i = 0; i < scenes.sceneCount(); ++i) {
        engine::Scene* scene = scenes.GetSceneAt(i);
        if (!scene || scene == own || scene->name() == gameplaySceneName) continue;
        // Queued ahead of the load, so the old scene is gone before the new one is built.
        if (scenes.UnloadSceneAsync(scene->name()))
            Log::Info(kTag, "unloading scene '" + scene->name() + "' before '" + sceneName + "' loads");
    }
}

engine::Routine LevelController::LoadScene(std::string sceneName, bool /*canSetActive*/) {
    // Tested here as well as in the handlers, because Start and LoadCurrentLevelInstead begin a
    // load without asking first.
    if (LevelLoadUnderWay("loading '" + sceneName + "'")) co_return;
    UnloadOtherScenes(sceneName);
    // The member is set before the first wait, so a request later in the same frame is already
    // refused; the local copy keeps the operation for the wait.
    auto op = asyncLoad = engine::Scenes().LoadSceneAsync(sceneName, LoadSceneMode::Additive);
    if (op) co_await engine::WaitUntil(DoneFlag(op));
    // Fired while asyncLoad is still set: a Next or Retry raised by a listener during this event
    // is refused.
    EventManager::DoFireLoadLevel();
    co_await engine::NextFrame();
    asyncLoad.reset();
}

engine::Routine LevelController::LoadBossScene(std::string sceneName, bool isPrompt) {
    // The prompt is a preview shown beside the completed level; only a boss level for play clears the way.
    if (!isPrompt) {
        if (LevelLoadUnderWay("loading '" + sceneName + "'")) co_return;
        UnloadOtherScenes(sceneName);
    }
    auto op = asyncLoad = engine::Scenes().LoadSceneAsync(sceneName, LoadSceneMode::Additive);
    if (!op) {
        Log::Error(kTag, "boss level scene '" + sceneName + "' cannot be loaded");
        // asyncLoad has just taken the null result, so the replacement load is not refused.
        if (!isPrompt) LoadCurrentLevelInstead(sceneName);
        co_return; // a prompt that never started makes CheckIfNextLevelIsBoss answer false
    }
    co_await engine::WaitUntil(DoneFlag(op));
    co_await engine::NextFrame();
    // Cleared before the outcome is examined, so that LoadCurrentLevelInstead can start its own
    // load and listeners of the events below can ask for one.
    asyncLoad.reset();
    if (isPrompt) {
        // A preview sets no boss flag, so Next still treats the completed level as a normal one.
        EventManager::DoFireLoadBossLevelPrompt();
        co_return;
    }
    if (!op->succeeded()) {
        LoadCurrentLevelInstead(sceneName);
        co_return;
    }
    // Set before the event, because listeners such as LevelChecker read the flag to learn the
    // level kind.
    GlobalPrefs::SetIsBossLevel(true);
    EventManager::DoFireLoadBossLevel();
}

engine::Routine LevelController::LoadBonusScene(std::string sceneName) {
    if (LevelLoadUnderWay("loading '" + sceneName + "'")) co_return;
    UnloadOtherScenes(sceneName);
    auto op = asyncLoad = engine::Scenes().LoadSceneAsync(sceneName, LoadSceneMode::Additive);
    // A null operation means the load never began; succeeded() below covers one that began and
    // then failed.
    if (!op) {
        Log::Error(kTag, "bonus level scene '" + sceneName + "' cannot be loaded");
        LoadCurrentLevelInstead(sceneName);
        co_return;
    }
    co_await engine::WaitUntil(DoneFlag(op));
    co_await engine::NextFrame();
    // As with a boss level, the load must be cleared before a fallback can start.
    asyncLoad.reset();
    if (!op->succeeded()) {
        LoadCurrentLevelInstead(sceneName);
        co_return;
    }
    GlobalPrefs::SetIsBonusLevel(true);
    EventManager::DoFireLoadBonusLevel();
}

// A boss or bonus scene that cannot be played must not leave the player without a level.
void LevelController::LoadCurrentLevelInstead(const std::string& failedScene) {
    Log::Warning(kTag, "'" + failedScene + "' is not playable; loading the current normal level instead");
    // With both flags cleared, LevelComplete, Next and Retry treat the substitute as a normal
    // level, and so does Start in a later session. The boss and bonus counters stay, so the failed
    // scene remains the current one of its list.
    GlobalPrefs::SetIsBossLevel(false);
    GlobalPrefs::SetIsBonusLevel(false);
    StartRoutine(LoadScene(LevelScene(CurrentLevel())));
}

// ---- hub handlers --------------------------------------------------------------------------

void LevelController::SetScene(engine::Scene& scene, engine::LoadSceneMode /*mode*/) {
    Log::Info(kTag, "scene '" + scene.name() + "' loaded");
    // This applies to a boss prompt scene too, which is why UnloadBossPrompt hands the active role
    // back to the completed level.
    engine::Scenes().SetActiveScene(&scene);
}

void LevelController::UnloadAllScenesExcept(const std::string& sceneName) {
    auto& scenes = engine::Scenes();
    const int count = scenes.sceneCount();
    for (int i = 0; i < count; ++i) {
        engine::Scene* scene = scenes.GetSceneAt(i);
        if (!scene) continue;
        Log::Info(kTag, scene->name());
        // Goes by name alone: unlike UnloadOtherScenes, it makes no exception for the scene
        // holding this component.
        if (scene->name() != sceneName) scenes.UnloadSceneAsync(scene->name());
    }
}

// Answers whether a boss prompt is on its way and, when one is due, starts loading it as a side
// effect.
bool LevelController::CheckIfNextLevelIsBoss() {
    // The test is for equality, not for a multiple: with an interval of 5, LevelNo 4 passes while
    // 3 and 9 do not.
    if (PlusOne(GlobalPrefs::LevelNo()) != GlobalPrefs::BossLevelInterval() || GlobalPrefs::IsBonusLevel())
        return false;
    Log::Info(kTag, "boss prompt: '" + BossScene() + "' loads beside '" + LevelScene(CurrentLevel()) + "'");
    StartRoutine(LoadBossScene(BossScene(), true));
    return asyncLoad != nullptr; // the routine has run up to its first wait
}

void LevelController::LevelComplete(bool /*canShowCompleteScreen*/) {
    LevelAnalytics* analytics = LevelAnalytics::Installed();
    if (GlobalPrefs::IsBossLevel()) {
        // The boss and bonus counters are only reported here. Next advances them, since until then
        // they must name the scene that is still loaded.
        if (analytics) analytics->LogBossLevelCompletedEvent(PlusOne(GlobalPrefs::BossLevelNo()));
    } else if (GlobalPrefs::IsBonusLevel()) {
        if (analytics) analytics->LogBonusLevelCompletedEvent(PlusOne(GlobalPrefs::BonusLevelNo()));
    } else {
        // Reported before the counter moves: with LevelNo 6, both the reported number and the new
        // LevelNo are 7.
        if (analytics) analytics->LogLevelCompletedEvent(PlusOne(GlobalPrefs::LevelNo()));
        GlobalPrefs::SetLevelNo(PlusOne(GlobalPrefs::LevelNo()));
    }
    GlobalPrefs::SetCanReviveForFree(true);
}

void LevelController::Next() {
    // Has to precede the counter changes, or a refused request would still skip a boss or bonus
    // level.
    if (LevelLoadUnderWay("Next")) return; // a second tap while the next level loads
    std::string played;
    if (GlobalPrefs::IsBossLevel()) {
        // Taken before the counter moves, because the name is derived from it: with 3 bosses,
        // BossLevelNo 2 names index 2, but 3 already names index 0.
        played = BossScene();
        GlobalPrefs::SetBossLevelNo(PlusOne(GlobalPrefs::BossLevelNo()));
        GlobalPrefs::SetIsBossLevel(false);
    } else if (GlobalPrefs::IsBonusLevel()) {
        played = BonusScene();
        GlobalPrefs::SetBonusLevelNo(PlusOne(GlobalPrefs::BonusLevelNo()));
        GlobalPrefs::SetIsBonusLevel(false);
    } else {
        // LevelComplete has already advanced LevelNo, so the scene to unload lies one place back.
        played = CompletedLevelScene();
    }
    engine::Scenes().UnloadSceneAsync(played);
    // After a boss or bonus level LevelNo is unchanged, so play returns to the normal level that
    // was next in line.
    StartRoutine(LoadScene(LevelScene(CurrentLevel())));
}

// Unloads the current scene and loads the same one again, leaving counters and flags alone. In the
// normal branch LevelNo names the level being played only until LevelComplete runs.
void LevelController::Retry() {
    if (LevelLoadUnderWay("Retry")) return;
    if (GlobalPrefs::IsBossLevel()) {
        std::string scene = BossScene();
        engine::Scenes().UnloadSceneAsync(scene);
        StartRoutine(LoadBossScene(scene, false));
    } else if (GlobalPrefs::IsBonusLevel()) {
        std::string scene = BonusScene();
        engine::Scenes().UnloadSceneAsync(scene);
        StartRoutine(LoadBonusScene(scene));
    } else {
        std::string scene = LevelScene(CurrentLevel());
        engine::Scenes().UnloadSceneAsync(scene);
        StartRoutine(LoadScene(scene));
    }
}

void LevelController::LoadBossLevel() {
    // Tested before anything is unloaded, so a refused request leaves the loaded scenes in place.
    if (LevelLoadUnderWay("the boss level")) return;
    // A previewed copy of the boss scene is unloaded too; the routine then loads the scene afresh
    // for play.
    UnloadAllScenesExcept(gameplaySceneName);
    StartRoutine(LoadBossScene(BossScene(), false));
}

void LevelController::UnloadBossPrompt() {
    GlobalPrefs::SetCanShowBossCard(true);
    // The name is derived again from BossLevelNo, so that counter must not change while the prompt
    // is shown.
    engine::Scenes().UnloadSceneAsync(BossScene());
    engine::Scenes().SetActiveScene(engine::Scenes().GetSceneByName(CompletedLevelScene()));
}

void LevelController::LoadBonusLevel() {
    // The same order as in LoadBossLevel: refuse first, then unload.
    if (LevelLoadUnderWay("the bonus level")) return;
    UnloadAllScenesExcept(gameplaySceneName);
    StartRoutine(LoadBonusScene(BonusScene()));
}
