// Rigidbody: puts an object under the physics step: mass, drag, gravity, kinematic moves, forces and pushes.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsRuntime.h"

namespace engine {

enum class ForceMode {
    Force,         // mass-scaled, over the next step
    Acceleration,  // ignores mass, over the next step
    Impulse,       // mass-scaled, at once
    VelocityChange // ignores mass, at once
};

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Bits of Rigidbody::constraints (world axes).
struct RigidbodyConstraints {
    enum : int {
        None = 0,
        FreezePositionX = 1 << 1,
        FreezePositionY = 1 << 2,
        FreezePositionZ = 1 << 3,
        FreezeRotationX = 1 << 4,
        FreezeRotationY = 1 << 5,
        FreezeRotationZ = 1 << 6,
        FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
        FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
        FreezeAll = FreezePosition | FreezeRotation,
    };
};

// Colliders on this object and on children without a rigid body of their own form its shape.
// Fields may change at any time; the body follows before the next step (or the next call
// below). The centre of mass is the object's origin. Angular rates are in degrees per second.
class Rigidbody final : public Component {
    SPOKES_COMPONENT(Rigidbody)
public:
    float mass = 1;
    float drag = 0; // share of the velocity lost per second
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false; // moved by its transform or MovePosition, pushes but is never pushed
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    int constraints = RigidbodyConstraints::None;

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& degreesPerSecond);
    // The body's own pose (an interpolated transform may lag behind it).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports body and transform now.
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    Vector3 worldCenterOfMass() const { return position(); }
    // Velocity of the body at a world point, including its spin.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // Where the body goes in the next step; a kinematic one sweeps there and pushes on the way.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Force and Impulse torques are physical; Acceleration and VelocityChange ones are degrees
    // per second (per second).
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    // A push away from a point: full strength at the centre, falling off linearly to nothing at
    // the radius (no fall-off when the radius is 0). upwardsModifier lowers the point the
    // direction is taken from, so the push lifts.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;
    void Visit(FieldVisitor& v) override;

private:
    friend class PhysicsWorld;
    // The backend id of a live body, or -1 (after bringing it up to date).
    int Body() const;
    detail::RigidbodyRuntime rt_;
};

} // namespace engine
