// Collider: joining and leaving the physics world with the component's enabled state; shared fields.
#include "platform/physics/Collider.h"

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const { return PhysicsWorld::OwnerOf(*this); }

void Collider::OnEnable() { PhysicsWorld::Get().Register(*this); }

void Collider::OnDisable() {
    if (World* w = World::CurrentOrNull())
        if (auto* physics = w->FindSystem<PhysicsWorld>()) physics->Unregister(*this);
}

void Collider::Visit(FieldVisitor& v) { v("isTrigger", isTrigger)("friction", friction)("bounciness", bounciness); }

Vector3 Collider::WorldScale() const { return transform().lossyScale(); }

} // namespace engine
