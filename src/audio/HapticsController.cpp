// HapticsController: the game-time throttle in front of HapticImpact.
#include "audio/HapticsController.h"

#include "audio/HapticImpact.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/serial/FieldVisitor.h"

// Spaces haptic impacts by hapticsDelay seconds of game time. Update counts the timer and derives
// this shared flag from it; Throttled reads the flag, plays, and zeroes the timer, so the next
// Update works the flag out afresh.
bool HapticsController::canVibrate = false;

namespace {
engine::Ref<HapticsController> g_instance;
}

// The cached controller comes first, then a search of the current world. Null is a normal answer,
// and Throttled checks for it.
HapticsController* HapticsController::_hapticController() {
    if (HapticsController* c = g_instance.Get()) return c;
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return nullptr;
    g_instance.Reset(world->FindObjectOfType<HapticsController>());
    return g_instance.Get();
}

void HapticsController::Visit(engine::FieldVisitor& v) { v("hapticsDelay", hapticsDelay); }

void HapticsController::Awake() {
    g_instance.Reset(this);
    canVibrate = false; // closed until this controller's first frame has counted
}

void HapticsController::Start() { hapticsTimer = 0; }

void HapticsController::Update() {
    hapticsTimer += engine::Time::deltaTime();
    canVibrate = hapticsTimer >= hapticsDelay;
}

// Cleared only by the registered controller, so an old one going away leaves a newer one's
// registration in place.
void HapticsController::OnDestroy() {
    if (g_instance.Get() == this) g_instance.Reset();
}

template <class Play> void HapticsController::Throttled(Play play) {
    HapticsController* c = _hapticController();
    if (!c || !canVibrate) return;
    play();
    c->hapticsTimer = 0;
}

void HapticsController::MediumHapticImpact() { Throttled(&HapticImpact::MediumHapticImpact); }
void HapticsController::LowHapticImpact() { Throttled(&HapticImpact::LowHapticImpact); }
