// Rigidbody: velocities, poses, moves, forces in the four modes and the explosion push.
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

// Carries velocity, pose and force requests from game code to the physics backend. OnEnable() asks
// PhysicsWorld for registration and OnDisable() gives it up. In between, calls go through Body(),
// which has PhysicsWorld prepare the body and yields its id; a negative id sends getters to the
// values in rt_ or the transform, and makes force calls do nothing. Angular rates are degrees at
// the public methods but radians in rt_ and the backend.
void Rigidbody::OnEnable() { PhysicsWorld::Get().Register(*this); }

// The world or its physics system may already be gone at shutdown, so both are looked up without
// being created and a missing one ends the work.
void Rigidbody::OnDisable() {
    if (World* w = World::CurrentOrNull())
        if (auto* physics = w->FindSystem<PhysicsWorld>()) physics->Unregister(*this);
}

// Const getters come through here too, while Prepare() takes a mutable reference, hence the cast.
int Rigidbody::Body() const {
    if (!rt_.registered) return -1;
    return PhysicsWorld::Get().Prepare(const_cast<Rigidbody&>(*this));
}

Vector3 Rigidbody::velocity() const {
    int id = Body();
    return id >= 0 ? PhysicsWorld::Get().backend().GetVelocity(id) : rt_.velocity;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    // Stored before Body() runs, so velocity() can return it even while there is no body.
    rt_.velocity = v;
    if (int id = Body(); id >= 0) PhysicsWorld::Get().backend().SetVelocity(id, v);
}

Vector3 Rigidbody::angularVelocity() const {
    int id = Body();
    Vector3 w = id >= 0 ? PhysicsWorld::Get().backend().GetAngularVelocity(id) : rt_.angularVelocity;
    return w * math::kRad2Deg;
}

void Rigidbody::SetAngularVelocity(const Vector3& degreesPerSecond) {
    // 180 degrees per second is stored as about 3.14 radians per second.
    rt_.angularVelocity = degreesPerSecond * math::kDeg2Rad;
    if (int id = Body(); id >= 0) PhysicsWorld::Get().backend().SetAngularVelocity(id, rt_.angularVelocity);
}

Vector3 Rigidbody::position() const {
    int id = Body();
    if (id < 0) return transform().position();
    Vector3 p;
    Quaternion q;
    PhysicsWorld::Get().backend().GetPose(id, p, q);
    return p;
}

Quaternion Rigidbody::rotation() const {
    int id = Body();
    if (id < 0) return transform().rotation();
    Vector3 p;
    Quaternion q;
    PhysicsWorld::Get().backend().GetPose(id, p, q);
    return q;
}

// Teleport() takes a whole pose, so each setter passes the current other half along unchanged.
void Rigidbody::SetPosition(const Vector3& p) { PhysicsWorld::Get().Teleport(*this, p, rotation()); }
void Rigidbody::SetRotation(const Quaternion& q) { PhysicsWorld::Get().Teleport(*this, position(), q); }

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    // The cross product needs radians. Spinning at 180 degrees per second about z, a point 2 units
    // along x from the centre gains about 6.28 along y.
    return velocity() + glm::cross(angularVelocity() * math::kDeg2Rad, worldPoint - position());
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (Body() < 0) {
        transform().SetPosition(p); // no body to sweep: just go there
        return;
    }
    // Only noted here, so position() does not change yet; a later call overwrites a target still
    // waiting.
    rt_.movePosition = p;
    rt_.hasMovePosition = true;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (Body() < 0) {
        transform().SetRotation(q);
        return;
    }
    rt_.moveRotation = glm::normalize(q);
    rt_.hasMoveRotation = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    int id = Body();
    // A force given without a body, or to a kinematic one, is dropped and not kept for later.
    if (id < 0 || isKinematic) return;
    PhysicsBackend& b = PhysicsWorld::Get().backend();
    const float m = rt_.snap.mass;
    switch (mode) {
    case ForceMode::Force:
        b.ApplyForce(id, force, nullptr);
        break;
    case ForceMode::Acceleration:
        // Multiplying by the mass cancels the division in a = F / m: with mass 4, an acceleration
        // of 3 becomes a force of 12.
        b.ApplyForce(id, force * m, nullptr);
        break;
    case ForceMode::Impulse:
        b.ApplyImpulse(id, force, nullptr);
        break;
    case ForceMode::VelocityChange:
        b.ApplyImpulse(id, force * m, nullptr);
        break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    int id = Body();
    if (id < 0 || isKinematic) return;
    PhysicsBackend& b = PhysicsWorld::Get().backend();
    switch (mode) {
    case ForceMode::Force:
        b.ApplyTorque(id, torque);
        break;
    case ForceMode::Impulse:
        b.ApplyTorqueImpulse(id, torque);
        break;
    case ForceMode::Acceleration:
        // Resistance to spin depends on the axis as well as the mass, so the backend works out the
        // torque instead of a plain multiplication by mass.
        b.ApplyTorque(id, b.TorqueForAngularAcceleration(id, torque * math::kDeg2Rad));
        break;
    case ForceMode::VelocityChange:
        b.ApplyTorqueImpulse(id, b.TorqueForAngularAcceleration(id, torque * math::kDeg2Rad));
        break;
    }
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    int id = Body();
    if (id < 0 || isKinematic) return;
    PhysicsBackend& b = PhysicsWorld::Get().backend();
    const float m = rt_.snap.mass;
    switch (mode) {
    case ForceMode::Force:
        // The point is what differs from AddForce(): a push off the centre of mass also turns the
        // body.
        b.ApplyForce(id, force, &worldPoint);
        break;
    case ForceMode::Acceleration:
        b.ApplyForce(id, force * m, &worldPoint);
        break;
    case ForceMode::Impulse:
        b.ApplyImpulse(id, force, &worldPoint);
        break;
    case ForceMode::VelocityChange:
        b.ApplyImpulse(id, force * m, &worldPoint);
        break;
    }
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
    if (Body() < 0 || isKinematic) return;
    Vector3 centre = position();
    float distance = glm::distance(centre, explosionPosition);
    // Distance runs to the body's origin, not to its surface, so a large body whose origin lies
    // outside the radius gets no push.
    if (explosionRadius > 0 && distance >= explosionRadius) return;
    // With radius 10 and distance 4 the factor is 0.6, so a force of 100 pushes with 60.
    float falloff = explosionRadius > 0 ? 1.0f - distance / explosionRadius : 1.0f;
    // Only the direction uses the lowered point; the fall-off keeps the real distance. A body 4
    // units to the side with a modifier of 3 gives (4, 3), so the push goes 0.8 sideways and 0.6
    // up.
    Vector3 dir = centre - (explosionPosition - math::kUp * upwardsModifier);
    float len = glm::length(dir);
    dir = len > 1e-5f ? dir / len : math::kUp; // at the very centre the push goes up
    AddForce(dir * (explosionForce * falloff), mode);
}

void Rigidbody::Visit(FieldVisitor& v) {
    using I = RigidbodyInterpolation;
    using C = CollisionDetectionMode;
    v("mass", mass)("drag", drag)("angularDrag", angularDrag)("useGravity", useGravity)("isKinematic", isKinematic);
    v.Enum("interpolation", interpolation,
           {{I::None, "None"}, {I::Interpolate, "Interpolate"}, {I::Extrapolate, "Extrapolate"}});
    v.Enum("collisionDetectionMode", collisionDetectionMode,
           {{C::Discrete, "Discrete"},
            {C::Continuous, "Continuous"},
            {C::ContinuousDynamic, "ContinuousDynamic"},
            {C::ContinuousSpeculative, "ContinuousSpeculative"}});
    v("constraints", constraints);
}

} // namespace engine
