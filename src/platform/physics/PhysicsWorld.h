// PhysicsWorld: the engine system that keeps rigid bodies in step with their objects and reports contacts.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBackend.h"
#include "platform/physics/PhysicsRuntime.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// One physics step, inside the engine's fixed step:
//   sync  — field changes rebuild bodies; transforms moved by code move their bodies;
//           MovePosition/MoveRotation targets are set;
//   step  — the backend integrates fixedDeltaTime;
//   write — dynamic bodies (and moved kinematic ones) write their pose to their transforms;
//   report— exits, then enters and stays, to every behaviour on the collider's object and on
//           its rigid body's object (disabled behaviours too, so one enabled later still
//           knows the contact), in creation order of the colliders.
// Colliders and bodies that are disabled, deactivated or destroyed leave at once; their
// touching pairs are reported as exits after the next step or at the end of the frame.
class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    // The current world's instance (created on first use).
    static PhysicsWorld& Get();

    int Order() const override { return -100; }
    void OnPhysicsStep(float fixedDeltaTime) override;
    void OnAfterUpdate() override; // interpolated poses for the frame
    void OnEndFrame() override;    // exits of colliders removed during the frame
    void OnSceneUnloading(Scene& scene) override;

    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& g);
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    bool queriesHitTriggers = true;
    // Queries first push moved transforms to the bodies (costs a pass over all colliders).
    bool autoSyncTransforms = false;
    // Points closer than this count as touching.
    float contactOffset = 0.01f;

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                    int layerMask, QueryTriggerInteraction triggers);
    bool RaycastStatic(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                       int layerMask);
    int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results, int layerMask,
                      QueryTriggerInteraction triggers);
    void SyncTransforms();

    // Objects alive in the backend (tests look for stale ones).
    int bodyCount() const;
    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    int touchingPairCount() const { return static_cast<int>(pairs_.size()); }
    // Times a body's collision filtering was refreshed (a layer or the layer table changed).
    long long filterRefreshCount() const { return backend_->filterRefreshCount(); }

    // Plumbing for the components of this module.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    // Brings rb's body up to date now; its backend id, or -1 when it has none.
    int Prepare(Rigidbody& rb);
    // Moves body and transform together now.
    void Teleport(Rigidbody& rb, const Vector3& p, const Quaternion& q);
    // The nearest enabled rigid body on the collider's object or above it.
    static Rigidbody* OwnerOf(const Collider& c);
    PhysicsBackend& backend() { return *backend_; }

private:
    enum class ObjectKind : uint8_t { Free, Body, Static, Trigger, Merged };
    struct PhysObject {
        ObjectKind kind = ObjectKind::Free;
        Rigidbody* rb = nullptr;
        std::vector<Collider*> colliders; // Body: by child index; Merged: by first triangle
        std::vector<int> firstTriangle;   // Merged only
    };
    struct MergedGroup {
        int layer = 0;
        float friction = 0, bounciness = 0;
        std::vector<Collider*> pieces; // serial order
        int objectId = -1;
        bool dirty = false;
    };
    // One side of a contact as it was when noted; pointers are readable while alive or within
    // the frame they died in (memory goes at the frame's end).
    struct Side {
        Collider* collider = nullptr;
        Rigidbody* rigidbody = nullptr;
        std::shared_ptr<bool> colliderAlive, rigidbodyAlive;
    };
    struct Pair {
        uint64_t key = 0;
        bool trigger = false;
        Side a, b; // a has the lower serial
    };
    struct PendingExit {
        Pair pair;
        uint64_t frame = 0;
    };
    struct PointRec {
        uint64_t key;
        uint32_t seq; // order read, so equal keys keep it
        Collider* a;
        Collider* b;
        ContactPoint point; // normal towards a
        float impulse;
    };
    struct Current {
        uint64_t key;
        Collider* a;
        Collider* b;
        uint32_t first, count;
    };
    enum class EventType : uint8_t { Enter, Stay, Exit };
    struct Event {
        EventType type;
        Pair pair;
        uint64_t frame;
        uint32_t first, count; // points (enter/stay only)
    };
    class ContactCollector;
    class ProbeFilter;

    // sync
    void SyncColliders();
    void SyncCollider(Collider& c);
    void SyncRigidbodies(float dt);
    void Flush();
    void Place(Collider& c);
    void Detach(Collider& c);
    void RebuildBody(Rigidbody& rb);
    void RebuildGroup(MergedGroup& g);
    void ApplyDynamics(Rigidbody& rb, float dt);
    void SyncBodyTransform(Rigidbody& rb, int id);
    void WriteBack();
    void FollowBody(Rigidbody& rb, bool moveTriggers);
    Rigidbody* ResolveOwner(const Collider& c) const;
    static uint64_t ChainKey(const Transform& t);
    detail::ColliderSnapshot Snap(const Collider& c) const;
    detail::RigidbodySnapshot Snap(const Rigidbody& rb) const;
    bool RelativePose(const Collider& c, const Rigidbody& rb, Vector3& p, Quaternion& q) const;
    bool StaticDesc(const Collider& c, bool trigger, BodyDesc& out) const;
    int NewObject(ObjectKind kind);
    void FreeObject(int id);
    MergedGroup& GroupFor(const Collider& c, int& index);
    void ResetPoses(Rigidbody& rb);

    // contacts
    void CollectContacts();
    void ReportContacts();
    void QueueExitsOf(const Collider& c);
    void DeliverPendingExits();
    void Deliver(const Event& e);
    void DeliverSide(const Event& e, const Side& self, const Side& other, bool selfIsA);
    Side MakeSide(Collider* c) const;

    // queries
    Collider* ColliderOf(int objectId, int sub) const;
    bool PassesFilter(const Collider& c, int layerMask, QueryTriggerInteraction triggers) const;
    bool Reach(const Vector3& origin, float maxDistance, float& reach) const;
    static constexpr float kPreciseReach = 100;
    bool Cast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
              int layerMask, QueryTriggerInteraction triggers);
    void PrepareQuery();

    std::unique_ptr<PhysicsBackend> backend_;
    Vector3 gravity_{0, -9.81f, 0};
    std::array<uint32_t, 32> layerMasks_;
    uint32_t nextSerial_ = 1;
    std::vector<Collider*> colliders_;    // registered, by serial
    std::vector<Rigidbody*> rigidbodies_; // registered, by serial
    std::vector<PhysObject> objects_;
    std::vector<int> freeIds_;
    std::vector<MergedGroup> groups_;
    bool structureDirty_ = false;
    std::vector<std::pair<int, int>>
        staticSolids_; // static, bodiless, solid objects and their layers: RaycastStatic's candidates
    bool staticSolidsStale_ = true;
    std::vector<int> rayCandidates_;
    bool ownersDirty_ = false;          // a body left: every collider's owner is looked up again
    std::vector<Rigidbody*> newOwners_; // bodies registered since the last flush

    std::vector<Pair> pairs_; // touching after the last step, by key
    std::vector<PendingExit> pendingExits_;
    std::vector<PointRec> pointRecs_;
    std::vector<ContactPoint> points_;
    std::vector<float> impulses_;
    std::vector<Current> current_;
    std::vector<Event> events_, laterEvents_;
    std::vector<Pair> nextPairs_;
    Collision scratch_;
    bool reporting_ = false;
};

} // namespace engine
