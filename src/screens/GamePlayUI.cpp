// GamePlayUI: the widget groups before and during the ride.
#include "screens/GamePlayUI.h"

#include "flow/EventManager.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"

// Swaps two widget groups: enabling shows the load group and hides the start group, and a level
// start, revive or skipped bonus level brings in the start group, with the load group leaving
// after a delay.
void GamePlayUI::Visit(engine::FieldVisitor& v) {
    v("showOnGameLoad", showOnGameLoad)("showOnGameStart", showOnGameStart);
}

void GamePlayUI::OnEnable() {
    if (engine::GameObject* g = showOnGameStart.Get()) g->SetActive(false);
    if (engine::GameObject* g = showOnGameLoad.Get()) g->SetActive(true);
    subscriptions_.Add(EventManager::OnLevelStarted, {this, &GamePlayUI::GameStarted});
    subscriptions_.Add(EventManager::OnClickRevivePlayer, {this, &GamePlayUI::GameStarted});
    subscriptions_.Add(EventManager::OnClickSkipBonusLevel, {this, &GamePlayUI::GameStarted});
}

void GamePlayUI::OnDisable() { subscriptions_.Clear(); }

void GamePlayUI::GameStarted() {
    if (engine::GameObject* g = showOnGameStart.Get()) g->SetActive(true);
    // The delayed call captures its own reference instead of this, and looks the group up again
    // when it fires, in case it has been destroyed meanwhile.
    engine::Ref<engine::GameObject> load = showOnGameLoad;
    engine::Tweens()
        .DelayedCall(
            kHideLoadGroupDelay,
            [load] {
                if (engine::GameObject* g = load.Get()) g->SetActive(false);
            },
            engine::TimeMode::Real)
        .SetTarget(*this);
}
