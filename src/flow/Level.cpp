// Level: the first-touch start of a level.
#include "flow/Level.h"

#include "flow/EventManager.h"

// Keeps the bicycle controller disabled from Awake until the first pointer-down event, which
// enables it and then announces the level start.
void Level::Visit(engine::FieldVisitor& v) {
    v("bicycleController", bicycleController);
    v("hasStartedLevel", hasStartedLevel);
}

void Level::Awake() {
    if (bicycleController) bicycleController->SetEnabled(false);
}

void Level::OnEnable() { EventManager::OnPointerDown.Subscribe({this, &Level::StartLevel}); }
void Level::OnDisable() { EventManager::OnPointerDown.Unsubscribe({this, &Level::StartLevel}); }

void Level::StartLevel() {
    // Later touches end here, since the subscription lasts until OnDisable.
    if (hasStartedLevel) return;
    hasStartedLevel = true;
    if (bicycleController) bicycleController->SetEnabled(true);
    EventManager::DoFireStartLevel();
}
