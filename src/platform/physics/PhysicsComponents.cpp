// PhysicsComponents: the physics module's entries in the component registry.
#include "platform/physics/PhysicsComponents.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/serial/ComponentRegistry.h"

namespace engine {

// Enters the rigid body and the four collider types in the registry it is given, one call per
// type; a new physics component needs its own line here before that registry knows of it.
void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<Rigidbody>();
    registry.Register<BoxCollider>();
    registry.Register<SphereCollider>();
    registry.Register<CapsuleCollider>();
    registry.Register<MeshCollider>();
}

} // namespace engine
