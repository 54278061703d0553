// LevelChecker: refreshes on every level load and when enabled.
#include "flow/LevelChecker.h"

#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/serial/FieldVisitor.h"

using Keldrin::Tools::GlobalPrefs;

namespace {

// Switches three groups of interface objects to match the stored level kind. The level-loaded
// events and OnEnable both lead to ToggleUIElements, which reads the flags from GlobalPrefs anew
// on each call, so no level kind is kept here.
void ShowAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool show) {
    for (const auto& o : objects)
        if (o) o->SetActive(show);
}

} // namespace

void LevelChecker::Visit(engine::FieldVisitor& v) {
    v("bossLevelElements", bossLevelElements);
    v("bonusLevelElements", bonusLevelElements);
    v("normalElements", normalElements);
}

void LevelChecker::OnEnable() {
    EventManager::OnLevelLoaded.Subscribe({this, &LevelChecker::ToggleUIElements});
    EventManager::OnBossLevelLoaded.Subscribe({this, &LevelChecker::ToggleUIElements});
    EventManager::OnBonusLevelLoaded.Subscribe({this, &LevelChecker::ToggleUIElements});
    // Catches up with a level that was loaded before this component subscribed.
    ToggleUIElements();
}

void LevelChecker::OnDisable() {
    EventManager::OnLevelLoaded.Unsubscribe({this, &LevelChecker::ToggleUIElements});
    EventManager::OnBossLevelLoaded.Unsubscribe({this, &LevelChecker::ToggleUIElements});
    EventManager::OnBonusLevelLoaded.Unsubscribe({this, &LevelChecker::ToggleUIElements});
}

void LevelChecker::ToggleUIElements() {
    const bool boss = GlobalPrefs::IsBossLevel();
    const bool bonus = GlobalPrefs::IsBonusLevel();
    ShowAll(bossLevelElements, boss);
    ShowAll(bonusLevelElements, bonus);
    // Normal elements need both flags clear: on a boss level the three calls pass true, false,
    // false.
    ShowAll(normalElements, !boss && !bonus);
}
