// PhysicsBackend: the rigid-body engine behind PhysicsWorld, spoken in engine types; Bullet implements it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

enum class BodyType : uint8_t { Static, Kinematic, Dynamic };

// One piece of a body's shape, posed within the body's frame, scale already applied.
struct ShapeDesc {
    enum class Kind : uint8_t { Box, Sphere, Capsule, ConvexHull, TriangleMesh };
    Kind kind = Kind::Box;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    float height = 0;              // capsule: distance between the two cap centres
    int axis = 1;                  // capsule: 0 x, 1 y, 2 z
    std::vector<Vector3> vertices; // hull points or mesh vertices, in the piece's frame
    std::vector<int> triangles;    // mesh: three indices per triangle
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
};

struct BodyDesc {
    BodyType type = BodyType::Static;
    bool trigger = false;      // reports overlaps, never pushes
    bool hasRigidbody = false; // the collider belongs to a rigid body (triggers of one too)
    int owner = 0;             // rigid-body key shared by a body and its trigger objects; 0 for none
    int layer = 0;
    // A single triangle mesh as the whole shape, with internal-edge smoothing across its seams.
    bool meshRoot = false;
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    std::vector<ShapeDesc> shapes;
    float friction = 0.6f;
    float restitution = 0;
    float mass = 1;
    Vector3 velocity{0, 0, 0};
    Vector3 angularVelocity{0, 0, 0}; // radians per second
};

// Per-step motion settings of a dynamic body.
struct BodyDynamics {
    float linearDamping = 0; // fraction of velocity lost per second, as the backend applies it
    float angularDamping = 0;
    bool useGravity = true;
    Vector3 linearFactor{1, 1, 1};
    Vector3 angularFactor{1, 1, 1};
    bool continuous = false;
    bool operator==(const BodyDynamics&) const = default;
};

// One touching point between two backend objects; sub-indices name the piece on each side
// (compound child or mesh triangle).
struct ContactPointRaw {
    int subA = -1, subB = -1;
    Vector3 point{0, 0, 0};
    Vector3 normalOnB{0, 1, 0}; // on B, pointing towards A
    float distance = 0;         // negative while penetrating
    float impulse = 0;          // applied along the normal in the last step
};

struct ContactManifoldRaw {
    int idA = -1, idB = -1;
    int count = 0;
    std::array<ContactPointRaw, 4> points;
};

struct QueryHitRaw {
    int id = -1, sub = -1;
    float fraction = 0;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 1, 0};
};

// Decides per candidate whether a query may report it.
class QueryFilter {
public:
    virtual ~QueryFilter() = default;
    virtual bool Accept(int id, int sub) const = 0;
};

class ContactSink {
public:
    virtual ~ContactSink() = default;
    virtual void OnManifold(const ContactManifoldRaw& manifold) = 0;
};

class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;

    virtual void SetGravity(const Vector3& gravity) = 0;
    // masks[i] has bit j set when layers i and j collide. Refreshes the filtering of the
    // objects on layers whose row changed, and of no others.
    virtual void SetLayerCollisions(const std::array<uint32_t, 32>& masks) = 0;
    // How many times an object's collision filtering has been refreshed so far (diagnostics).
    virtual long long filterRefreshCount() const = 0;

    // Ids are chosen by the caller; an id names one object until it is destroyed.
    virtual void CreateBody(int id, const BodyDesc& desc) = 0;
    virtual void DestroyBody(int id) = 0;
    virtual int bodyCount() const = 0;
    virtual void SetLayer(int id, int layer) = 0;
    virtual void SetDynamics(int id, const BodyDynamics& dynamics) = 0;
    // Teleports dynamic bodies; kinematic ones get there during the next step.
    virtual void SetPose(int id, const Vector3& position, const Quaternion& rotation) = 0;
    virtual void GetPose(int id, Vector3& position, Quaternion& rotation) const = 0;

    virtual Vector3 GetVelocity(int id) const = 0;
    virtual Vector3 GetAngularVelocity(int id) const = 0; // radians per second
    virtual void SetVelocity(int id, const Vector3& v) = 0;
    virtual void SetAngularVelocity(int id, const Vector3& w) = 0;
    // Forces last until the next step; impulses change the velocity now.
    virtual void ApplyForce(int id, const Vector3& force, const Vector3* worldPoint) = 0;
    virtual void ApplyImpulse(int id, const Vector3& impulse, const Vector3* worldPoint) = 0;
    virtual void ApplyTorque(int id, const Vector3& torque) = 0;
    virtual void ApplyTorqueImpulse(int id, const Vector3& impulse) = 0;
    // Torque that gives this angular acceleration (radians/s²), for mass-independent torques.
    virtual Vector3 TorqueForAngularAcceleration(int id, const Vector3& alpha) const = 0;

    virtual void Step(float dt) = 0;
    // Every touching pair found by the last step, closer than contactOffset.
    virtual void ReadContacts(float contactOffset, ContactSink& sink) = 0;

    virtual bool Raycast(const Vector3& from, const Vector3& to, const QueryFilter& filter, QueryHitRaw& hit) = 0;
    // The same against the listed objects only, without the broadphase (many short probes of a few shapes).
    virtual bool RaycastObjects(const std::vector<int>& ids, const Vector3& from, const Vector3& to,
                                const QueryFilter& filter, QueryHitRaw& hit) = 0;
    virtual bool SphereCast(const Vector3& from, const Vector3& to, float radius, const QueryFilter& filter,
                            QueryHitRaw& hit) = 0;
    // Box around every object; false when the world is empty.
    virtual bool WorldBounds(Vector3& min, Vector3& max) const = 0;
};

std::unique_ptr<PhysicsBackend> CreateBulletBackend();

} // namespace engine
