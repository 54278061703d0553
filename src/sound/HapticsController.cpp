// HapticsController: the game-time throttle in front of HapticImpact.
#include "sound/HapticsController.h"

#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"
#include "sound/HapticImpact.h"
#include "sound/ServiceLookup.h"

// Limits how often vibrations reach HapticImpact. Update adds frame time to hapticsTimer and opens
// canVibrate once hapticsDelay is reached; the static calls go through Throttled, which plays and
// restarts the timer. Awake registers the controller for lookup and OnDestroy removes it.
bool HapticsController::canVibrate = false;

namespace {
ServiceLookup<HapticsController> g_lookup;
}

HapticsController* HapticsController::_hapticController() { return g_lookup.Get(); }
unsigned HapticsController::lookupSearches() { return g_lookup.searches(); }

void HapticsController::Visit(engine::FieldVisitor& v) { v("hapticsDelay", hapticsDelay); }

void HapticsController::Awake() {
    g_lookup.Register(*this);
    canVibrate = false; // closed until this controller's first frame has counted
}

void HapticsController::Start() { hapticsTimer = 0; }

void HapticsController::Update() {
    hapticsTimer += engine::Time::deltaTime();
    // With a delay of 0.1 and frames of 0.04 s, the gate opens on the third frame, at 0.12.
    canVibrate = hapticsTimer >= hapticsDelay;
}

void HapticsController::OnDestroy() { g_lookup.Forget(*this); }

template <class Play> void HapticsController::Throttled(Play play) {
    HapticsController* c = _hapticController();
    // Without a controller nothing plays, even if canVibrate was left true.
    if (!c || !canVibrate) return;
    play();
    c->hapticsTimer = 0;
}

void HapticsController::MediumHapticImpact() { Throttled(&HapticImpact::MediumHapticImpact); }
void HapticsController::LowHapticImpact() { Throttled(&HapticImpact::LowHapticImpact); }
