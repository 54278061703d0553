// Boundary: leaving the track.
#include "rider/Boundary.h"

#include "flow/EventManager.h"
#include "platform/physics/Collider.h"

// Fires on every entry; the bicycle makes the later ones harmless.
void Boundary::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Player")) EventManager::DoFireBoundaryHit();
}
