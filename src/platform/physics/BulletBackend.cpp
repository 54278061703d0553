// BulletBackend: the Bullet adapter: bodies and shapes, layer filtering, stepping, contacts and casts.
#include "platform/physics/PhysicsBackend.h"

#include <algorithm>
#include <cassert>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

namespace engine {
namespace {

// Runs rigid bodies, triggers, contacts and casts on a Bullet world, addressed by integer ids that
// index a table of entries. Creating a body builds its shape, fills its entry and registers the
// object with its id as user index, which is how Bullet's callbacks find the entry again. One
// pairing rule, ShouldPair, decides in the broadphase, in the dispatcher and once more when
// contacts are read. Forces gather until the next step, and contacts are read from the manifolds
// that step leaves behind. Entries own the shapes and mesh buffers that Bullet refers to by raw
// pointer.
btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
// The glm constructor takes w first, while Bullet's takes it last, so the order differs between
// the two directions.
Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

constexpr int kEdgeFlags = BT_TRIANGLE_CONVEX_DOUBLE_SIDED | BT_TRIANGLE_CONCAVE_DOUBLE_SIDED;

// Smooths contact normals where a body crosses the inner edges of a track mesh.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int partId1, int index1) {
    // Only a body whose root shape is a mesh carries this flag, and only such a mesh has the edge
    // map the adjustment reads. The mesh wrapper goes first in the call, with its part and
    // triangle index.
    if (w1->getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK)
        btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1, kEdgeFlags);
    return false;
}

// Materials combine by their average, as the game's tuning expects, not Bullet's product.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// Buffers behind one Bullet mesh shape. The vertex array stores pointers into vertices and indices
// without copying them, so neither vector may change or go away while the shape lives.
struct MeshData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btTriangleInfoMap> edges;
};

// One slot of the body table. Member order matters when a slot is reset by assignment: the object
// goes first, then its root shape, then the child shapes, then the mesh buffers, so each user
// disappears before what it points to.
struct Entry {
    bool used = false;
    BodyType type = BodyType::Static;
    bool trigger = false, hasRigidbody = false, meshRoot = false;
    int owner = 0, layer = 0;
    float minHalfExtent = 0.5f;
    std::unique_ptr<btCollisionObject> object;
    btRigidBody* body = nullptr; // object as a rigid body, when it is one
    std::unique_ptr<btCollisionShape> root;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    // Runs parallel to children: entry i tells whether child i is a triangle mesh. Both stay empty
    // when the mesh itself is the root.
    std::vector<bool> meshChild;
    std::vector<std::unique_ptr<MeshData>> meshes;
};

class BulletBackend;

// Applies the pairing rule in the narrow phase, on top of Bullet's own check, so a pair must pass
// both before contacts are computed.
class FilteringDispatcher final : public btCollisionDispatcher {
public:
    FilteringDispatcher(btCollisionConfiguration* config, const BulletBackend& owner)
        : btCollisionDispatcher(config), owner_(owner) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

private:
    const BulletBackend& owner_;
};

// Applies the pairing rule when two broadphase boxes start to overlap. Bullet consults it as a
// pair is added, not on each step, which is why a filter change must refresh the proxies of the
// bodies it touches.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const BulletBackend& owner) : owner_(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

private:
    const BulletBackend& owner_;
};

class BulletBackend final : public PhysicsBackend {
public:
    BulletBackend()
        : dispatcher_(&config_, *this), world_(&dispatcher_, &broadphase_, &solver_, &config_), filter_(*this) {
        // These three hooks are process-wide globals in Bullet, not settings of one world, so they
        // affect each Bullet world in the process.
        gContactAddedCallback = OnContactAdded;
        gCalculateCombinedFrictionCallback = AverageFriction;
        gCalculateCombinedRestitutionCallback = AverageRestitution;
        // Only active objects get their boxes updated during a step. Static objects are therefore
        // skipped, and SetPose has to update the box itself.
        world_.setForceUpdateAllAabbs(false);
        world_.getPairCache()->setOverlapFilterCallback(&filter_);
        // Lets each layer meet each other layer until a matrix is set; the member's initial zeros
        // would block them all.
        layerMasks_.fill(~0u);
        SetGravity({0, -9.81f, 0});
    }

    // Bodies must leave the world while it still exists. The entries are destroyed before the
    // world, whose own destructor would otherwise walk objects that are already freed.
    ~BulletBackend() override {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].used) DestroyBody(static_cast<int>(i));
    }

    // Decides whether two bodies may touch. Owner 0 means no owner, so two ownerless bodies are
    // not treated as one. Only the row of the first body's layer is read, so the masks must be
    // symmetric for the argument order not to matter. With row 3 equal to binary 0100, layer 3
    // meets layer 2 alone. A trigger pairs with a body of whatever type, provided one of the two
    // has a rigidbody; solid pairs need a dynamic side.
    bool ShouldPair(int a, int b) const {
        if (a < 0 || b < 0 || a >= static_cast<int>(entries_.size()) || b >= static_cast<int>(entries_.size()))
            return false;
        const Entry& x = entries_[static_cast<size_t>(a)];
        const Entry& y = entries_[static_cast<size_t>(b)];
        if (x.owner && x.owner == y.owner) return false;
        if (!((layerMasks_[static_cast<size_t>(x.layer & 31)] >> (y.layer & 31)) & 1u)) return false;
        if (!x.hasRigidbody && !y.hasRigidbody) return false;
        if (x.trigger || y.trigger) return true;
        return x.type == BodyType::Dynamic || y.type == BodyType::Dynamic;
    }

    void SetGravity(const Vector3& g) override {
        gravity_ = ToBt(g);
        world_.setGravity(gravity_);
    }

    void SetLayerCollisions(const std::array<uint32_t, 32>& masks) override {
        // Only pairs with an object on a layer whose row changed can come or go; every rider
        // sets the same pairs as it wakes, and those calls must not touch every body again.
        uint32_t changed = 0;
        for (size_t i = 0; i < masks.size(); ++i)
            if (masks[i] != layerMasks_[i]) changed |= 1u << i;
        // The new masks must be in place before the refresh, because refreshing a proxy asks
        // ShouldPair again.
        layerMasks_ = masks;
        if (!changed) return;
        for (auto& e : entries_)
            if (e.used && ((changed >> (e.layer & 31)) & 1u)) Refresh(e);
    }

    long long filterRefreshCount() const override { return filterRefreshes_; }

    // Fills the entry first and adds the object to the world last: adding it can start overlaps at
    // once, and the pair filter then reads the user index, layer, owner and type. The id must be
    // non-negative and its slot free.
    void CreateBody(int id, const BodyDesc& d) override {
        assert(id >= 0);
        // Growing the table moves the entries but not the heap objects they own, so the pointers
        // Bullet holds stay valid. References to entries do not survive this line.
        if (static_cast<size_t>(id) >= entries_.size()) entries_.resize(static_cast<size_t>(id) + 1);
        Entry& e = entries_[static_cast<size_t>(id)];
        assert(!e.used && "physics body id reused before it was destroyed");
        e = Entry{};
        e.used = true;
        ++live_;
        e.type = d.type;
        e.trigger = d.trigger;
        e.hasRigidbody = d.hasRigidbody;
        e.owner = d.owner;
        e.layer = d.layer;
        btCollisionShape* shape = BuildShape(e, d);
        btTransform pose = ToBt(d.position, d.rotation);
        // A trigger still produces contacts to read, but the solver applies no push to it.
        int flags = d.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        // Must follow BuildShape, which is what sets meshRoot.
        if (e.meshRoot) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (d.type == BodyType::Static) {
            e.object = std::make_unique<btCollisionObject>();
            e.object->setCollisionShape(shape);
            e.object->setWorldTransform(pose);
            e.object->setCollisionFlags(e.object->getCollisionFlags() | flags | btCollisionObject::CF_STATIC_OBJECT);
            ApplyMaterial(*e.object, d);
            e.object->setUserIndex(id);
            e.object->setActivationState(ISLAND_SLEEPING); // never moves by itself: skip its box updates
            // The open group and mask leave pairing to ShouldPair and keep the object visible to
            // casts, which use Bullet's default filter.
            world_.addCollisionObject(e.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            return;
        }
        const bool dynamic = d.type == BodyType::Dynamic;
        // Bullet takes zero mass to mean an immovable body, so a dynamic one gets a tiny minimum
        // instead.
        btScalar mass = dynamic ? std::max(d.mass, 1e-7f) : 0;
        btVector3 inertia(0, 0, 0);
        if (dynamic) inertia = LocalInertia(e, *shape, mass);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        auto body = std::make_unique<btRigidBody>(info);
        e.body = body.get();
        if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(body->getCollisionFlags() | flags);
        ApplyMaterial(*body, d);
        body->setUserIndex(id);
        body->setActivationState(DISABLE_DEACTIVATION); // no sleeping: contacts stay reported, runs repeat
        if (dynamic) {
            body->setLinearVelocity(ToBt(d.velocity));
            body->setAngularVelocity(ToBt(d.angularVelocity));
        }
        e.object = std::move(body);
        world_.addRigidBody(e.body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }

    // Removes the object from the world before the entry is reset, since the reset frees it. An
    // unknown or already destroyed id does nothing, so the live count drops once per body.
    void DestroyBody(int id) override {
        Entry* e = Find(id);
        if (!e) return;
        if (e->body)
            world_.removeRigidBody(e->body);
        else
            world_.removeCollisionObject(e->object.get());
        *e = Entry{};
        --live_;
    }

    int bodyCount() const override { return live_; } // asked by every probe: counted, not looked up

    void SetLayer(int id, int layer) override {
        Entry* e = Find(id);
        if (!e || e->layer == layer) return;
        e->layer = layer;
        Refresh(*e);
    }

    // Applies to dynamic bodies only. Gravity is set on the body as well as flagged: clearing the
    // flag alone would leave the old value in place until the world's gravity is next set. A zero
    // in a linear or angular factor locks that axis.
    void SetDynamics(int id, const BodyDynamics& d) override {
        Entry* e = Find(id);
        if (!e || !e->body || e->type != BodyType::Dynamic) return;
        btRigidBody& b = *e->body;
        b.setDamping(d.linearDamping, d.angularDamping);
        if (d.useGravity) {
            b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(gravity_);
        } else {
            b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(btVector3(0, 0, 0));
        }
        b.setLinearFactor(ToBt(d.linearFactor));
        b.setAngularFactor(ToBt(d.angularFactor));
        // Sweeps start once a step moves the body more than half its thinnest size.
        b.setCcdMotionThreshold(d.continuous ? e->minHalfExtent : 0);
        // A thinnest half size of 0.5 starts sweeps beyond 0.5 units of motion per step and sweeps
        // a sphere of radius 0.4, small enough to fit inside the body. A threshold of 0 switches
        // sweeping off.
        b.setCcdSweptSphereRadius(d.continuous ? e->minHalfExtent * 0.8f : 0);
    }

    // Teleports a body without touching its stored velocity. For a dynamic body Bullet's setter
    // also moves the interpolation pose and refreshes the world inertia, which a plain transform
    // write would leave stale.
    void SetPose(int id, const Vector3& p, const Quaternion& q) override {
        Entry* e = Find(id);
        if (!e) return;
        btTransform t = ToBt(p, q);
        if (e->body && e->type == BodyType::Dynamic)
            e->body->setCenterOfMassTransform(t);
        else
            e->object->setWorldTransform(t); // kinematic: the step derives its velocity from the move
        // Casts made before the next step search by box, and a static object's box is not updated
        // by stepping at all.
        world_.updateSingleAabb(e->object.get());
    }

    void GetPose(int id, Vector3& p, Quaternion& q) const override {
        const Entry* e = Find(id);
        if (!e) return;
        const btTransform& t = e->object->getWorldTransform();
        p = FromBt(t.getOrigin());
        q = FromBt(t.getRotation());
    }

    Vector3 GetVelocity(int id) const override {
        const Entry* e = Find(id);
        return e && e->body ? FromBt(e->body->getLinearVelocity()) : Vector3(0);
    }
    Vector3 GetAngularVelocity(int id) const override {
        const Entry* e = Find(id);
        return e && e->body ? FromBt(e->body->getAngularVelocity()) : Vector3(0);
    }
    void SetVelocity(int id, const Vector3& v) override {
        if (btRigidBody* b = Dynamic(id)) b->setLinearVelocity(ToBt(v));
    }
    void SetAngularVelocity(int id, const Vector3& w) override {
        if (btRigidBody* b = Dynamic(id)) b->setAngularVelocity(ToBt(w));
    }

    // Adds a force that acts during the next step and is then cleared by Bullet. The optional
    // point is in world space, while Bullet wants an offset from the centre of mass: a point (1,
    // 0, 2) on a body centred at (1, 0, 0) becomes (0, 0, 2).
    void ApplyForce(int id, const Vector3& f, const Vector3* at) override {
        btRigidBody* b = Dynamic(id);
        if (!b) return;
        if (at)
            b->applyForce(ToBt(f), ToBt(*at) - b->getCenterOfMassPosition());
        else
            b->applyCentralForce(ToBt(f));
    }
    // Changes the velocity at once instead of waiting for the step; the point is converted as in
    // ApplyForce.
    void ApplyImpulse(int id, const Vector3& i, const Vector3* at) override {
        btRigidBody* b = Dynamic(id);
        if (!b) return;
        if (at)
            b->applyImpulse(ToBt(i), ToBt(*at) - b->getCenterOfMassPosition());
        else
            b->applyCentralImpulse(ToBt(i));
    }
    void ApplyTorque(int id, const Vector3& t) override {
        if (btRigidBody* b = Dynamic(id)) b->applyTorque(ToBt(t));
    }
    void ApplyTorqueImpulse(int id, const Vector3& t) override {
        if (btRigidBody* b = Dynamic(id)) b->applyTorqueImpulse(ToBt(t));
    }
    // Turns the wanted acceleration into the body's frame, where inertia is diagonal, multiplies
    // by the inertia there and turns the result back. With an inverse inertia of 2, an
    // acceleration of 6 about that axis needs a torque of 3. An axis with zero inverse inertia
    // cannot be turned by torque and gives 0, as on a kinematic body.
    Vector3 TorqueForAngularAcceleration(int id, const Vector3& alpha) const override {
        const Entry* e = Find(id);
        if (!e || !e->body) return Vector3(0);
        const btMatrix3x3& r = e->body->getWorldTransform().getBasis();
        btVector3 inv = e->body->getInvInertiaDiagLocal();
        btVector3 local = r.transpose() * ToBt(alpha);
        for (int i = 0; i < 3; ++i)
            local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
        return FromBt(r * local);
    }

    void Step(float dt) override {
        // Zero substeps tells Bullet to take one step of exactly dt, with no time carried over
        // between calls. The caller therefore controls the step length.
        if (dt > 0) world_.stepSimulation(dt, 0, dt);
    }

    // Passes each touching pair to the sink, at most four points a pair. The manifold count is
    // read once, so the sink must not destroy or refilter bodies while it is being called.
    void ReadContacts(float offset, ContactSink& sink) override {
        for (int i = 0, n = dispatcher_.getNumManifolds(); i < n; ++i) {
            const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            ContactManifoldRaw raw;
            raw.idA = m->getBody0()->getUserIndex();
            raw.idB = m->getBody1()->getUserIndex();
            if (!ShouldPair(raw.idA, raw.idB)) continue; // a pair the layer matrix dropped since
            const Entry& a = entries_[static_cast<size_t>(raw.idA)];
            const Entry& b = entries_[static_cast<size_t>(raw.idB)];
            for (int j = 0; j < m->getNumContacts() && raw.count < 4; ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                // Distance is negative when the shapes overlap. With an offset of 0.01, a gap of
                // 0.005 is reported and a gap of 0.02 is not.
                if (p.getDistance() >= offset) continue;
                ContactPointRaw& out = raw.points[static_cast<size_t>(raw.count++)];
                out.subA = SubIndex(a, p.m_partId0, p.m_index0);
                out.subB = SubIndex(b, p.m_partId1, p.m_index1);
                // The two surface points differ by the gap or overlap, so their midpoint serves
                // both sides.
                out.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5));
                out.normalOnB = FromBt(p.m_normalWorldOnB);
                out.distance = p.getDistance();
                out.impulse = p.getAppliedImpulse();
            }
            if (raw.count) sink.OnManifold(raw);
        }
    }

    bool Raycast(const Vector3& from, const Vector3& to, const QueryFilter& filter, QueryHitRaw& hit) override {
        RayCallback cb(*this, filter, ToBt(from), ToBt(to));
        world_.rayTest(cb.from, cb.to, cb);
        if (!cb.hasHit()) return false;
        hit = cb.best;
        return true;
    }

    // Tests only the listed bodies, without going through the broadphase. One callback serves the
    // whole list and keeps its closest fraction between bodies, so the result is the nearest
    // accepted hit whatever the order of ids. Unknown ids are skipped.
    bool RaycastObjects(const std::vector<int>& ids, const Vector3& from, const Vector3& to, const QueryFilter& filter,
                        QueryHitRaw& hit) override {
        RayCallback cb(*this, filter, ToBt(from), ToBt(to));
        const btTransform a(btQuaternion::getIdentity(), cb.from), b(btQuaternion::getIdentity(), cb.to);
        for (int id : ids) {
            const Entry* e = Find(id);
            if (!e) continue;
            const btCollisionObject* o = e->object.get();
            btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(o), o->getCollisionShape(),
                                            o->getWorldTransform(), cb);
        }
        if (!cb.hasHit()) return false;
        hit = cb.best;
        return true;
    }

    bool SphereCast(const Vector3& from, const Vector3& to, float radius, const QueryFilter& filter,
                    QueryHitRaw& hit) override {
        btSphereShape sphere(std::max(radius, 1e-4f));
        SweepCallback cb(*this, filter);
        btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(to));
        world_.convexSweepTest(&sphere, a, b, cb);
        if (!cb.found) return false;
        hit = cb.best;
        return true;
    }

    // Merges the broadphase's boxes, so the result can be somewhat larger than the shapes
    // themselves. Without bodies it returns false and leaves min and max untouched.
    bool WorldBounds(Vector3& min, Vector3& max) const override {
        if (bodyCount() == 0) return false;
        btVector3 lo, hi;
        broadphase_.getBroadphaseAabb(lo, hi);
        min = FromBt(lo);
        max = FromBt(hi);
        return true;
    }

private:
    // Drops the object's broadphase pairs and finds them again under the current filters.
    void Refresh(Entry& e) {
        world_.refreshBroadphaseProxy(e.object.get());
        ++filterRefreshes_;
    }

    // Which collider (and sub-shape of a merged mesh) a query touched, and whether the filter takes it.
    bool AcceptHit(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* shape,
                   const QueryFilter& filter, int& id, int& sub) const {
        id = object->getUserIndex();
        const Entry* e = Find(id);
        if (!e) return false;
        sub = shape ? SubIndex(*e, shape->m_shapePart, shape->m_triangleIndex) : 0;
        return filter.Accept(id, sub);
    }

    struct RayCallback final : btCollisionWorld::RayResultCallback {
        RayCallback(const BulletBackend& o, const QueryFilter& f, const btVector3& a, const btVector3& b)
            : owner(o), filter(f), from(a), to(b) {}
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            int id = 0, sub = 0;
            // Returning the unchanged fraction makes Bullet carry on as if nothing was hit, so a
            // body behind a rejected one can still be found.
            if (!owner.AcceptHit(r.m_collisionObject, r.m_localShapeInfo, filter, id, sub)) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            // The base class's hasHit tests this pointer, so it must be set for a hit to count.
            m_collisionObject = r.m_collisionObject;
            btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            best.id = id;
            best.sub = sub;
            best.fraction = r.m_hitFraction;
            // A fraction of 0.25 on a ray from x = 0 to x = 10 gives x = 2.5.
            best.point = FromBt(from.lerp(to, r.m_hitFraction));
            best.normal = FromBt(n.safeNormalize());
            return r.m_hitFraction;
        }
        const BulletBackend& owner;
        const QueryFilter& filter;
        btVector3 from, to;
        QueryHitRaw best;
    };

    struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
        SweepCallback(const BulletBackend& o, const QueryFilter& f) : owner(o), filter(f) {}
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            int id = 0, sub = 0;
            if (!owner.AcceptHit(r.m_hitCollisionObject, r.m_localShapeInfo, filter, id, sub))
                return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // The sweep base class keeps no hit object to test, so the hit is recorded here.
            found = true;
            best.id = id;
            best.sub = sub;
            best.fraction = r.m_hitFraction;
            // The fraction locates the sphere's centre, not the place it touched, so the contact
            // point comes from Bullet rather than from interpolation.
            best.point = FromBt(r.m_hitPointLocal);
            best.normal = FromBt(n.safeNormalize());
            return r.m_hitFraction;
        }
        const BulletBackend& owner;
        const QueryFilter& filter;
        bool found = false;
        QueryHitRaw best;
    };

    // Returns null for a negative, out-of-range or unused id, which lets the public methods ignore
    // stale ids. The pointer is good only until the table grows in CreateBody.
    Entry* Find(int id) {
        if (id < 0 || static_cast<size_t>(id) >= entries_.size() || !entries_[static_cast<size_t>(id)].used)
            return nullptr;
        return &entries_[static_cast<size_t>(id)];
    }
    const Entry* Find(int id) const { return const_cast<BulletBackend*>(this)->Find(id); }
    btRigidBody* Dynamic(int id) {
        Entry* e = Find(id);
        return e && e->body && e->type == BodyType::Dynamic ? e->body : nullptr;
    }

    // Compound pieces report their child index; a mesh reports its triangle, which on a
    // compound means its mesh child.
    int SubIndex(const Entry& e, int partId, int index) const {
        if (e.meshRoot) return index;
        if (partId >= 0) {
            auto it = std::find(e.meshChild.begin(), e.meshChild.end(), true);
            return it == e.meshChild.end() ? 0 : static_cast<int>(it - e.meshChild.begin());
        }
        return index >= 0 && static_cast<size_t>(index) < e.children.size() ? index : 0;
    }

    static void ApplyMaterial(btCollisionObject& o, const BodyDesc& d) {
        o.setFriction(d.friction);
        o.setRestitution(d.restitution);
    }

    btVector3 LocalInertia(const Entry& e, btCollisionShape& shape, btScalar mass) const {
        btVector3 inertia(0, 0, 0);
        // Ten units of mass give an inertia of 1 about each axis. A zero inertia would leave the
        // body unable to turn.
        if (e.children.empty()) {
            // A body without colliders still turns: treat it as a small ball.
            inertia.setValue(mass * 0.1f, mass * 0.1f, mass * 0.1f);
        } else {
            shape.calculateLocalInertia(mass, inertia);
        }
        return inertia;
    }

    // Builds the root shape and stores it in the entry, returning a borrowed pointer. A lone
    // non-empty mesh marked as root is used directly, and its description's position and rotation
    // are not applied, so its vertices must already be in the body's frame. Anything else becomes
    // a compound, even with one shape or none, so each piece keeps its own offset.
    btCollisionShape* BuildShape(Entry& e, const BodyDesc& d) {
        if (d.meshRoot && d.shapes.size() == 1 && d.shapes[0].kind == ShapeDesc::Kind::TriangleMesh &&
            !d.shapes[0].triangles.empty()) {
            e.meshRoot = true;
            e.root = MakeMesh(e, d.shapes[0], true);
            return e.root.get();
        }
        // Above eight pieces the compound builds a box tree to search its children; for fewer,
        // testing them one by one is enough.
        auto compound = std::make_unique<btCompoundShape>(d.shapes.size() > 8);
        float minHalf = 1e30f;
        for (const ShapeDesc& s : d.shapes) {
            auto child = MakeShape(e, s);
            btVector3 lo, hi;
            child->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 half = (hi - lo) * btScalar(0.5);
            // Tracks the thinnest half size over the pieces: a box of half extents (1, 0.2, 2)
            // beside a sphere of radius 0.5 leaves 0.2.
            minHalf = std::min({minHalf, float(half.x()), float(half.y()), float(half.z())});
            compound->addChildShape(ToBt(s.position, s.rotation), child.get());
            e.meshChild.push_back(s.kind == ShapeDesc::Kind::TriangleMesh);
            // The compound keeps only raw child pointers, so the entry takes ownership, in the
            // same order as the child indices.
            e.children.push_back(std::move(child));
        }
        // The floor keeps an empty or flat piece from producing a zero threshold, which would turn
        // continuous sweeps off.
        e.minHalfExtent = d.shapes.empty() ? 0.5f : std::max(minHalf, 0.01f);
        e.root = std::move(compound);
        return e.root.get();
    }

    std::unique_ptr<btCollisionShape> MakeShape(Entry& e, const ShapeDesc& s) {
        switch (s.kind) {
        case ShapeDesc::Kind::Box: {
            btVector3 half = ToBt(glm::max(s.halfExtents, Vector3(1e-4f)));
            auto box = std::make_unique<btBoxShape>(half);
            // Thin boxes get a thinner skin so the margin never eats their volume.
            btScalar margin = std::min(btScalar(0.04), half[half.minAxis()] * btScalar(0.2));
            box->setMargin(std::max(margin, btScalar(1e-4)));
            return box;
        }
        case ShapeDesc::Kind::Sphere:
            return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
        case ShapeDesc::Kind::Capsule: {
            float r = std::max(s.radius, 1e-4f);
            // The height is the straight part between the caps, so radius 0.5 with height 1 stands
            // 2 units tall, and without a straight part only a sphere is left.
            if (s.height <= 0) return std::make_unique<btSphereShape>(r);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, s.height);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, s.height);
            return std::make_unique<btCapsuleShape>(r, s.height);
        }
        case ShapeDesc::Kind::ConvexHull: {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vector3& v : s.vertices)
                hull->addPoint(ToBt(v), false);
            if (s.vertices.empty()) hull->addPoint(btVector3(0, 0, 0), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.01f); // thin skin: a hull stays close to the authored shape
            return hull;
        }
        case ShapeDesc::Kind::TriangleMesh:
            if (s.triangles.empty()) return std::make_unique<btCompoundShape>(); // nothing to touch
            return MakeMesh(e, s, false);
        }
        return std::make_unique<btCompoundShape>();
    }

    // Copies the triangles into buffers the entry owns and builds a search tree over them. Indices
    // are taken in threes. With smoothEdges it also records how neighbouring triangles meet, which
    // OnContactAdded needs; that costs a pass over the mesh and is done only for a root mesh.
    std::unique_ptr<btCollisionShape> MakeMesh(Entry& e, const ShapeDesc& s, bool smoothEdges) {
        auto mesh = std::make_unique<MeshData>();
        mesh->vertices.reserve(s.vertices.size() * 3);
        for (const Vector3& v : s.vertices)
            mesh->vertices.insert(mesh->vertices.end(), {v.x, v.y, v.z});
        mesh->indices = s.triangles;
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(mesh->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(s.vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
        part.m_vertexStride = 3 * sizeof(btScalar);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        mesh->array = std::make_unique<btTriangleIndexVertexArray>();
        mesh->array->addIndexedMesh(part, PHY_INTEGER);
        auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true, true);
        if (smoothEdges) {
            mesh->edges = std::make_unique<btTriangleInfoMap>();
            btGenerateInternalEdgeInfo(shape.get(), mesh->edges.get());
        }
        // Moves only the owning pointer, so the buffer addresses already given to Bullet stay the
        // same.
        e.meshes.push_back(std::move(mesh));
        return shape;
    }

    // Declaration order is construction order: the world needs the others first.
    btDefaultCollisionConfiguration config_;
    FilteringDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    PairFilter filter_;
    btVector3 gravity_{0, -9.81f, 0};
    std::array<uint32_t, 32> layerMasks_{};
    std::vector<Entry> entries_;
    int live_ = 0;
    long long filterRefreshes_ = 0;
};

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    // Pairs already in the broadphase cache are asked about again here, so the current rule also
    // holds for them.
    return owner_.ShouldPair(a->getUserIndex(), b->getUserIndex()) && btCollisionDispatcher::needsCollision(a, b);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return owner_.ShouldPair(a->getUserIndex(), b->getUserIndex());
}

} // namespace

std::unique_ptr<PhysicsBackend> CreateBulletBackend() { return std::make_unique<BulletBackend>(); }

} // namespace engine
