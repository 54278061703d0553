// NpcEnabler: the first touch of the level sets every rider going.
#include "race/NpcEnabler.h"

#include "flow/EventManager.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/spline/SplineFollower.h"

// While enabled, the component listens for the level-start event, and its handler switches the
// referenced follower on.
void NpcEnabler::Visit(engine::FieldVisitor& v) { v("npc", npc); }

void NpcEnabler::OnEnable() {
    EventManager::OnLevelStarted.Subscribe(EventHandler<void()>(this, &NpcEnabler::EnableNPC));
}

void NpcEnabler::OnDisable() {
    // Built from the same object and method as in OnEnable, so it matches that subscription.
    EventManager::OnLevelStarted.Unsubscribe(EventHandler<void()>(this, &NpcEnabler::EnableNPC));
}

void NpcEnabler::EnableNPC() {
    if (engine::SplineFollower* follower = npc.Get()) follower->SetEnabled(true);
}
