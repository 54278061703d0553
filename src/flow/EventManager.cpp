// EventManager: the fire operations.
#include "flow/EventManager.h"

// Raises the game's events: an operation takes one snapshot of its channel and, as a rule, hands
// it to RaiseEvent, which calls the handlers one after another on the calling thread before the
// operation returns. A snapshot's list is never altered, so a handler that subscribes or
// unsubscribes during a raise affects only later raises. A channel without subscribers gives a
// null list, and the raise then does nothing. The boss query walks its list itself because it
// needs the handlers' results. ClearAll empties the channels that the other operations read.
void EventManager::DoFirePlayerSkinChangeShop(int index) { RaiseEvent(OnPlayerSkinChangeShop.Snapshot(), index); }
// The index goes first and the type second, the reverse of DoFireGetOffer, so arguments cannot be
// carried over from one call to the other unchanged.
void EventManager::DoFirePlayerSkinChange(int index, SkinItemType skinType) {
    RaiseEvent(OnPlayerSkinChange.Snapshot(), index, skinType);
}
void EventManager::DoFireChangeSliderValue(int value, ShopSliderType _sliderType) {
    RaiseEvent(OnChangeSliderValue.Snapshot(), value, _sliderType);
}
void EventManager::DoFireTabChanged() { RaiseEvent(OnTabChanged.Snapshot()); }
// The channel passes item on by reference, so a handler that needs it after the raise must keep
// its own copy.
void EventManager::DoFireCardClicked(const engine::PrefabRef& item, SkinItemType skinType) {
    RaiseEvent(OnCardClicked.Snapshot(), item, skinType);
}
// Handlers receive the caller's own toDisable list, not a copy; it has to stay alive and unchanged
// until the last handler has returned.
void EventManager::DoFirePlayerDied(engine::Vector3 playerPosition, const GameObjectList& toDisable) {
    RaiseEvent(OnPlayerDead.Snapshot(), playerPosition, toDisable);
}
// The flag is only passed on, not acted on: this never raises OnShowLevelCompleteScreen, which has
// its own operation.
void EventManager::DoFireLevelComplete(bool canShowCompleteScreen) {
    RaiseEvent(OnLevelComplete.Snapshot(), canShowCompleteScreen);
}
void EventManager::DoFireLevelFailed() { RaiseEvent(OnLevelFailed.Snapshot()); }
void EventManager::DoFireShowLevelCompleteScreen() { RaiseEvent(OnShowLevelCompleteScreen.Snapshot()); }
void EventManager::DoFireShowLevelFailedScreen() { RaiseEvent(OnShowLevelFailedScreen.Snapshot()); }
// RaiseEvent discards what handlers return, so this query repeats its null check and loop in order
// to keep the result.
bool EventManager::DoFireCheckIfNextLevelIsBoss() {
    // The local holds shared ownership of the list for the whole loop, so the handlers being
    // called survive even if one of them unsubscribes or clears the channel.
    auto list = OnCheckIfNextLevelIsBoss.Snapshot();
    bool answer = false;
    if (!list) return answer;
    // There is no early exit: answers of true then false give false, and false then true give
    // true. A throw leaves the loop without an answer.
    for (const auto& handler : *list)
        answer = handler();
    return answer;
}
void EventManager::DoFireToggleCurrentSpeedPercentage(float speedPercentage) {
    RaiseEvent(OnToggleCurrentSpeedPercentage.Snapshot(), speedPercentage);
}
void EventManager::DoFirePerformStunt(float height) { RaiseEvent(OnPerformStunt.Snapshot(), height); }
void EventManager::DoFireBoundaryHit() { RaiseEvent(OnBoundaryHit.Snapshot()); }
// Works like the DoFire operations despite its name, raising OnFinishLineReached.
void EventManager::ReachFinishLine() { RaiseEvent(OnFinishLineReached.Snapshot()); }
// Started and loaded are separate channels, and raising one does not raise the other.
void EventManager::DoFireStartLevel() { RaiseEvent(OnLevelStarted.Snapshot()); }
void EventManager::DoFireLoadLevel() { RaiseEvent(OnLevelLoaded.Snapshot()); }
void EventManager::DoFireLoadBossLevelPrompt() { RaiseEvent(OnBossLevelPromptLoaded.Snapshot()); }
void EventManager::DoFireLoadBossLevel() { RaiseEvent(OnBossLevelLoaded.Snapshot()); }
void EventManager::DoFireShowBonusLevelScreen() { RaiseEvent(OnShowBonusLevelScreen.Snapshot()); }
void EventManager::DoFireLoadBonusLevel() { RaiseEvent(OnBonusLevelLoaded.Snapshot()); }
void EventManager::DoFireNpcHit() { RaiseEvent(OnNpcHit.Snapshot()); }
void EventManager::DoFireShowOfferPanel() { RaiseEvent(OnShowOfferPanel.Snapshot()); }
void EventManager::DoFireGetOffer(SkinItemType type, int index) { RaiseEvent(OnGetOffer.Snapshot(), type, index); }
void EventManager::DoFireToggleCurrentPosition(int position) {
    RaiseEvent(OnToggleCurrentPosition.Snapshot(), position);
}
void EventManager::DoFireToggleFirstPosition(bool isFirstPosition) {
    RaiseEvent(OnToggleFirstPosition.Snapshot(), isFirstPosition);
}
void EventManager::DoFireToggleCurrentProgress(engine::Vector3 currentProgress) {
    RaiseEvent(OnToggleCurrentProgress.Snapshot(), currentProgress);
}
void EventManager::DoFireGetSpawnPoints(const TransformList& spawnPoints) {
    RaiseEvent(OnGetSpawnPoints.Snapshot(), spawnPoints);
}
void EventManager::DoFireStuntComplete() { RaiseEvent(OnStuntComplete.Snapshot()); }
// Announces the value as given, with no clamping; applying it is left to the subscribers.
void EventManager::DoFireSetTimeScale(float timeScale) { RaiseEvent(OnSetTimeScale.Snapshot(), timeScale); }
void EventManager::DoFirePauseGame() { RaiseEvent(OnPauseGame.Snapshot()); }
void EventManager::DoFireResumeGame() { RaiseEvent(OnResumeGame.Snapshot()); }
void EventManager::DoFirePointerDown() { RaiseEvent(OnPointerDown.Snapshot()); }
// JoystickInput passes the joystick's drag direction here, so handlers should not assume a screen
// position.
void EventManager::DoFirePointerDrag(engine::Vector2 pointer) { RaiseEvent(OnPointerDrag.Snapshot(), pointer); }
void EventManager::DoFirePointerUp() { RaiseEvent(OnPointerUp.Snapshot()); }
void EventManager::DoFireClickRetry() { RaiseEvent(OnClickRetry.Snapshot()); }
void EventManager::DoFireClickNext() { RaiseEvent(OnClickNext.Snapshot()); }
void EventManager::DoFireClickHideBossLevelPrompt() { RaiseEvent(OnClickHideBossLevelPrompt.Snapshot()); }
void EventManager::DoFireClickPlayBossLevel() { RaiseEvent(OnClickPlayBossLevel.Snapshot()); }
void EventManager::DoFireClickUnlockBossBike() { RaiseEvent(OnClickUnlockBossBike.Snapshot()); }
void EventManager::DoFireClickRevivePlayer() { RaiseEvent(OnClickRevivePlayer.Snapshot()); }
void EventManager::DoFireClickSkipBonusLevel() { RaiseEvent(OnClickSkipBonusLevel.Snapshot()); }
void EventManager::DoFireClickPlayBonusLevel() { RaiseEvent(OnClickPlayBonusLevel.Snapshot()); }
void EventManager::DoFireClickNextOnCompleteScreen() { RaiseEvent(OnClickNextOnCompleteScreen.Snapshot()); }
void EventManager::DoFireClickClaimOnCompleteScreen() { RaiseEvent(OnClickClaimOnCompleteScreen.Snapshot()); }
void EventManager::DoFireReviveBtnClick() { RaiseEvent(OnReviveBtnClick.Snapshot()); }
// This channel's snapshot is a plain copy of the pointer, not an atomic load, so the raise must
// not overlap a += or -= on another thread.
void EventManager::DoFireOnAdmobAdClosed() { RaiseEvent(OnAdmobAdClosed.Snapshot()); }

// The channels are emptied one by one, so the whole is not a single atomic step, and a raise
// already under way still finishes its own snapshot. A channel added to the class needs its own
// line here, or its subscribers survive the reset.
void EventManager::ClearAll() {
    OnPlayerSkinChangeShop.Clear();
    OnPlayerSkinChange.Clear();
    OnChangeSliderValue.Clear();
    OnTabChanged.Clear();
    OnCardClicked.Clear();
    OnPlayerDead.Clear();
    OnLevelComplete.Clear();
    OnLevelFailed.Clear();
    OnShowLevelCompleteScreen.Clear();
    OnShowLevelFailedScreen.Clear();
    // From here DoFireCheckIfNextLevelIsBoss answers false until something subscribes again.
    OnCheckIfNextLevelIsBoss.Clear();
    OnToggleCurrentSpeedPercentage.Clear();
    OnPerformStunt.Clear();
    OnBoundaryHit.Clear();
    OnFinishLineReached.Clear();
    OnLevelStarted.Clear();
    OnLevelLoaded.Clear();
    OnBossLevelPromptLoaded.Clear();
    OnBossLevelLoaded.Clear();
    OnShowBonusLevelScreen.Clear();
    OnBonusLevelLoaded.Clear();
    OnNpcHit.Clear();
    OnShowOfferPanel.Clear();
    OnGetOffer.Clear();
    OnToggleCurrentPosition.Clear();
    OnToggleFirstPosition.Clear();
    OnToggleCurrentProgress.Clear();
    OnGetSpawnPoints.Clear();
    OnStuntComplete.Clear();
    OnSetTimeScale.Clear();
    OnPauseGame.Clear();
    OnResumeGame.Clear();
    OnPointerDown.Clear();
    OnPointerDrag.Clear();
    OnPointerUp.Clear();
    OnClickRetry.Clear();
    OnClickNext.Clear();
    OnClickHideBossLevelPrompt.Clear();
    OnClickPlayBossLevel.Clear();
    OnClickUnlockBossBike.Clear();
    OnClickRevivePlayer.Clear();
    OnClickSkipBonusLevel.Clear();
    OnClickPlayBonusLevel.Clear();
    OnClickNextOnCompleteScreen.Clear();
    OnClickClaimOnCompleteScreen.Clear();
    OnReviveBtnClick.Clear();
    // A plain assignment, unlike the atomic stores above, which ties ClearAll to the thread that
    // changes this channel.
    OnAdmobAdClosed.Clear();
}
