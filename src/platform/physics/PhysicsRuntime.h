// PhysicsRuntime: the bookkeeping PhysicsWorld keeps on each collider and rigid body between steps.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsBackend.h"

namespace engine {

class Collider;
class Rigidbody;

// The parameters of a collider's shape; a change means the shape is rebuilt.
struct ColliderShapeKey {
    ShapeDesc::Kind kind = ShapeDesc::Kind::Box;
    Vector3 center{0, 0, 0};
    Vector4 dims{0, 0, 0, 0};
    bool convex = false;
    uint64_t revision = 0;
    bool operator==(const ColliderShapeKey&) const = default;
};

namespace detail {

struct ColliderSnapshot {
    ColliderShapeKey shape;
    bool trigger = false;
    int layer = 0;
    float friction = 0, bounciness = 0;
    Vector3 scale{1, 1, 1};
    bool operator==(const ColliderSnapshot&) const = default;
};

enum class ColliderRole : uint8_t { None, Static, Trigger, Child, Merged };

struct ColliderRuntime {
    uint32_t serial = 0; // registration order within the world; orders every report
    bool registered = false;
    bool dirty = false; // needs to be (re)placed into a backend object
    ColliderRole role = ColliderRole::None;
    Rigidbody* owner = nullptr;
    int objectId = -1; // the backend object carrying it
    int group = -1;    // merged mesh group
    uint64_t version = 0;
    uint64_t chain = 0; // the parent chain it was placed under
    ColliderSnapshot snap;
    Vector3 relPosition{0, 0, 0}; // pose within the owner's body when a child
    Quaternion relRotation{1, 0, 0, 0};
    Bounds bounds;
    uint64_t boundsVersion = 0;
};

struct RigidbodySnapshot {
    bool kinematic = false;
    float mass = 1;
    int layer = 0;
    bool operator==(const RigidbodySnapshot&) const = default;
};

struct RigidbodyRuntime {
    uint32_t serial = 0;
    bool registered = false;
    bool dirty = false;
    int objectId = -1;
    uint64_t version = 0;
    RigidbodySnapshot snap;
    BodyDynamics dynamics;
    bool dynamicsApplied = false;
    float dampingFor[3] = {-1, -1, -1}; // dt, drag, angular drag the damping below was worked out for
    float linearDamping = 0, angularDamping = 0;
    std::vector<Collider*> solids;   // compound children, in serial order
    std::vector<Collider*> triggers; // trigger objects that follow the body
    bool hasMovePosition = false, hasMoveRotation = false, moved = false;
    Vector3 movePosition{0, 0, 0};
    Quaternion moveRotation{1, 0, 0, 0};
    Vector3 prevPosition{0, 0, 0}, currPosition{0, 0, 0};
    Quaternion prevRotation{1, 0, 0, 0}, currRotation{1, 0, 0, 0};
    Vector3 preStepVelocity{0, 0, 0};
    Vector3 velocity{0, 0, 0}, angularVelocity{0, 0, 0}; // kept while there is no body (rad/s)
};

} // namespace detail
} // namespace engine
