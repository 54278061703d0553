// FinishLine: the race ends when the player first crosses it.
#include "rider/FinishLine.h"

#include "flow/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/serial/FieldVisitor.h"

namespace {
// Holds the current finish line in one slot that Awake claims, OnDestroy gives up and the static
// getters read. The first collider tagged playerTag to enter reports the finish through
// EventManager, and hasTriggered blocks later entries.
engine::Ref<FinishLine> gInstance;
}

FinishLine* FinishLine::Instance() { return gInstance.Get(); }

engine::Collider* FinishLine::Collider() {
    FinishLine* line = Instance();
    return line ? line->coll.Get() : nullptr;
}

engine::Transform* FinishLine::FinishArrowTarget() {
    FinishLine* line = Instance();
    return line ? line->finishArrowTarget.Get() : nullptr;
}

void FinishLine::Visit(engine::FieldVisitor& v) {
    v("playerTag", playerTag);
    v("finishLine", finishLine);
    v("finishArrowTarget", finishArrowTarget);
    v("coll", coll);
    v("hasTriggered", hasTriggered);
}

void FinishLine::Awake() {
    if (FinishLine* old = Instance(); old && old != this) engine::Destroy(*old);
    gInstance.Reset(this);
}

void FinishLine::OnDestroy() {
    // Clears the slot only if it is still this one's; a replaced line must not unregister its
    // successor.
    if (gInstance.Get() == this) gInstance.Reset();
}

void FinishLine::OnTriggerEnter(engine::Collider& other) {
    if (hasTriggered || !other.CompareTag(playerTag)) return;
    // Set before the call, so an entry during the handlers cannot report twice.
    hasTriggered = true;
    EventManager::ReachFinishLine();
}
