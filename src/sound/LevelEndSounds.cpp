// LevelEndSounds: two hub subscriptions.
#include "sound/LevelEndSounds.h"

#include "flow/EventManager.h"
#include "platform/serial/FieldVisitor.h"
#include "sound/SoundsController.h"

// Plays a configurable sound when the event hub announces a completed or failed level. It listens
// only while enabled: OnDisable must unsubscribe the same object and method pairs that OnEnable
// subscribed, or the hub would keep calling a disabled component.
void LevelEndSounds::Visit(engine::FieldVisitor& v) { v("completeSound", completeSound)("failSound", failSound); }

void LevelEndSounds::OnEnable() {
    EventManager::OnLevelComplete.Subscribe({this, &LevelEndSounds::Completed});
    EventManager::OnLevelFailed.Subscribe({this, &LevelEndSounds::Failed});
}

void LevelEndSounds::OnDisable() {
    EventManager::OnLevelComplete.Unsubscribe({this, &LevelEndSounds::Completed});
    EventManager::OnLevelFailed.Unsubscribe({this, &LevelEndSounds::Failed});
}

// A completion before a boss prompt is still a completion.
void LevelEndSounds::Completed(bool) { SoundsController::PlaySound(completeSound); }
void LevelEndSounds::Failed() { SoundsController::PlaySound(failSound); }
