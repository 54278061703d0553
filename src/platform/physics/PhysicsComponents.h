// PhysicsComponents: registers the physics module's components with the scene-file registry.
#pragma once

namespace engine {

class ComponentRegistry;

// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider.
void RegisterPhysicsComponents(ComponentRegistry& registry);

} // namespace engine
