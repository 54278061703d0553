// DoTweenPlayerScript: rewind on load, play forward on start, revive and a skipped bonus offer.
#include "screens/DoTweenPlayerScript.h"

#include "flow/EventManager.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenAnimation.h"

// Drives a list of tween animations from game events: a level load rewinds them, while a level
// start, a revive or a skipped bonus level plays them forward. The subscriptions last from
// OnEnable to OnDisable, so events raised while the component is disabled have no effect here.
void DoTweenPlayerScript::Visit(engine::FieldVisitor& v) { v("gameplayGameLoadAnims", gameplayGameLoadAnims); }

void DoTweenPlayerScript::OnEnable() {
    using EM = EventManager;
    subscriptions_.Add(EM::OnLevelStarted, {this, &DoTweenPlayerScript::PlayOnGameStartedAnimations});
    subscriptions_.Add(EM::OnClickRevivePlayer, {this, &DoTweenPlayerScript::PlayOnGameStartedAnimations});
    subscriptions_.Add(EM::OnClickSkipBonusLevel, {this, &DoTweenPlayerScript::PlayOnGameStartedAnimations});
    subscriptions_.Add(EM::OnLevelLoaded, {this, &DoTweenPlayerScript::PlayOnGameLoadedAnimations});
}

// Without this, the next OnEnable would add a second set of handlers.
void DoTweenPlayerScript::OnDisable() { subscriptions_.Clear(); }

void DoTweenPlayerScript::PlayOnGameLoadedAnimations() {
    // Empty or dead entries in the list are skipped.
    for (auto& a : gameplayGameLoadAnims)
        if (engine::TweenAnimation* t = a.Get()) t->Rewind();
}

void DoTweenPlayerScript::PlayOnGameStartedAnimations() {
    for (auto& a : gameplayGameLoadAnims)
        if (engine::TweenAnimation* t = a.Get()) t->PlayForward();
}
