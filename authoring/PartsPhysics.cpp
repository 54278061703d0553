// PartsPhysics: colliders and rigid bodies for the generated scenes (kept apart from the render headers).
#include "SceneParts.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace author {

// Gives scene objects their collision shapes and rigid bodies, one component per call. The
// collider helpers other than the mesh one, and the body helper, return the new component so the
// caller can set what the parameters leave out, as the player rig does with friction, angular drag
// and the enabled flag.
engine::Collider& AddBox(GameObject& go, const Vector3& size, const Vector3& center, bool trigger) {
    auto& c = go.AddComponent<engine::BoxCollider>();
    c.size = size;
    c.center = center;
    c.isTrigger = trigger;
    return c;
}

engine::Collider& AddSphere(GameObject& go, float radius, const Vector3& center, bool trigger) {
    auto& c = go.AddComponent<engine::SphereCollider>();
    c.radius = radius;
    c.center = center;
    c.isTrigger = trigger;
    return c;
}

// Direction picks the capsule's long axis: the player rig passes 2 to lay it along z, the line of
// its wheels.
engine::Collider& AddCapsule(GameObject& go, float radius, float height, int direction, const Vector3& center) {
    auto& c = go.AddComponent<engine::CapsuleCollider>();
    c.radius = radius;
    c.height = height;
    c.direction = direction;
    c.center = center;
    return c;
}

void AddMeshCollider(GameObject& go, const std::vector<Vector3>& vertices, const std::vector<int>& triangles) {
    auto& c = go.AddComponent<engine::MeshCollider>();
    c.SetMesh(vertices, triangles);
}

// Gravity is set even on a kinematic body, so one released later starts to fall at once.
engine::Rigidbody& AddBody(GameObject& go, float mass, bool kinematic, bool gravity) {
    auto& rb = go.AddComponent<engine::Rigidbody>();
    rb.mass = mass;
    rb.isKinematic = kinematic;
    rb.useGravity = gravity;
    return rb;
}

} // namespace author
