// SpeedTrigger: retunes the first computer rider through it.
#include "rider/SpeedTrigger.h"

#include "platform/physics/Collider.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/spline/SplineFollower.h"

void SpeedTrigger::Visit(engine::FieldVisitor& v) {
    v("speedToSet", speedToSet);
    v("hasTriggered", hasTriggered);
}

void SpeedTrigger::OnTriggerEnter(engine::Collider& other) {
    if (hasTriggered) return;
    // The player has no follower and passes without using the trigger up.
    auto* follower = other.GetComponentInParent<engine::SplineFollower>();
    if (!follower) return;
    follower->followSpeed = speedToSet;
    hasTriggered = true;
}
