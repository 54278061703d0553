// PhysicsWorld: registration, the sync before each step, the write-back after it, and interpolation.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

// The mask table starts with every bit set, so all 32 layers collide with each other. Gravity and
// table go to the backend at once, so that it starts from the same values as the members.
PhysicsWorld::PhysicsWorld() : backend_(CreateBulletBackend()) {
    layerMasks_.fill(~0u);
    backend_->SetGravity(gravity_);
    backend_->SetLayerCollisions(layerMasks_);
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get() { return World::Current().GetSystem<PhysicsWorld>(); }

// ---- settings ------------------------------------------------------------------------------

void PhysicsWorld::SetGravity(const Vector3& g) {
    gravity_ = g;
    backend_->SetGravity(g);
}

// Both halves of the pair are written, which keeps the table symmetric. Ignoring layers 3 and 5
// clears bit 5 in mask 3 and bit 3 in mask 5. A layer outside 0..31 is refused before it can index
// the table or be used as a shift.
void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        Log::Warning("physics", "IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(layer1) + " and " +
                                    std::to_string(layer2));
        return;
    }
    auto set = [&](int a, int b) {
        uint32_t bit = 1u << static_cast<uint32_t>(b);
        auto& m = layerMasks_[static_cast<size_t>(a)];
        m = ignore ? (m & ~bit) : (m | bit);
    };
    set(layer1, layer2);
    set(layer2, layer1);
    backend_->SetLayerCollisions(layerMasks_);
}

// An out-of-range layer reads as "not ignored". Checking one direction is enough because
// IgnoreLayerCollision writes both.
bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return !((layerMasks_[static_cast<size_t>(layer1)] >> static_cast<uint32_t>(layer2)) & 1u);
}

int PhysicsWorld::bodyCount() const { return backend_->bodyCount(); }

// ---- registration --------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
    auto& rt = c.rt_;
    if (rt.registered) return;
    // Serial 0 means none was given yet. Unregister leaves the serial alone, so a collider that is
    // registered again returns to its old place in the order. Colliders and rigid bodies draw from
    // the same counter.
    if (!rt.serial) rt.serial = nextSerial_++;
    rt.registered = true;
    rt.role = detail::ColliderRole::None;
    // The owner must be known before the next Flush, because Place chooses the collider's role
    // from it.
    rt.owner = ResolveOwner(c);
    rt.dirty = true;
    auto at = std::lower_bound(colliders_.begin(), colliders_.end(), &c,
                               [](Collider* a, Collider* b) { return a->rt_.serial < b->rt_.serial; });
    colliders_.insert(at, &c);
    structureDirty_ = true;
}

// Safe to repeat: a collider that is not registered is left alone. For a child or a merged piece,
// Detach only marks the shared object for rebuilding, so the old shape stays in the backend until
// the next Flush.
void PhysicsWorld::Unregister(Collider& c) {
    auto& rt = c.rt_;
    if (!rt.registered) return;
    // Runs first, while the collider still has its owner, role and object id; Detach and the lines
    // after it clear them.
    QueueExitsOf(c);
    Detach(c);
    rt.registered = false;
    rt.dirty = false;
    rt.owner = nullptr;
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
}

void PhysicsWorld::Register(Rigidbody& rb) {
    auto& rt = rb.rt_;
    if (rt.registered) return;
    if (!rt.serial) rt.serial = nextSerial_++;
    rt.registered = true;
    rt.dirty = true;
    auto at = std::lower_bound(rigidbodies_.begin(), rigidbodies_.end(), &rb,
                               [](Rigidbody* a, Rigidbody* b) { return a->rt_.serial < b->rt_.serial; });
    rigidbodies_.insert(at, &rb);
    // Only colliders at or below it can move to it: they are looked at by the next flush.
    newOwners_.push_back(&rb);
    structureDirty_ = true;
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    auto& rt = rb.rt_;
    if (!rt.registered) return;
    if (rt.objectId >= 0) {
        // The velocities are saved before the object goes. RebuildBody starts from them if the
        // body is registered again.
        rt.velocity = backend_->GetVelocity(rt.objectId);
        rt.angularVelocity = backend_->GetAngularVelocity(rt.objectId);
        FreeObject(rt.objectId);
        rt.objectId = -1;
    }
    // Its colliders become static, or join a rigid body further up.
    for (Collider* c : rt.solids) {
        // The children's shared object is already freed, so their fields are reset directly.
        // Detach would erase from the very list this loop walks and mark the leaving body dirty.
        c->rt_.role = detail::ColliderRole::None;
        c->rt_.objectId = -1;
        c->rt_.owner = nullptr;
        c->rt_.dirty = true;
    }
    rt.solids.clear();
    // A copy is walked because Detach removes each trigger from rt.triggers. The owner is cleared
    // only after Detach, which needs it to find that list.
    std::vector<Collider*> triggers = rt.triggers;
    for (Collider* c : triggers) {
        Detach(*c);
        c->rt_.owner = nullptr;
        c->rt_.dirty = true;
    }
    rt.triggers.clear();
    rt.registered = false;
    rt.dirty = false;
    rigidbodies_.erase(std::remove(rigidbodies_.begin(), rigidbodies_.end(), &rb), rigidbodies_.end());
    newOwners_.erase(std::remove(newOwners_.begin(), newOwners_.end(), &rb), newOwners_.end());
    // Makes the next Flush look up the owner of every collider. One that finds a body further up
    // moves to it; one that finds none keeps the null owner set above and is placed again without
    // a body.
    ownersDirty_ = structureDirty_ = true;
}

void PhysicsWorld::OnSceneUnloading(Scene& scene) {
    // Everything of the scene leaves in one sweep, before its objects are torn down one by one.
    std::vector<Collider*> cs;
    // Matches are gathered first because Unregister erases from colliders_ during the sweep.
    // Colliders go before bodies, so a leaving body has no children of this scene left to reset
    // and queue for placing again.
    for (Collider* c : colliders_)
        if (c->gameObject().scene() == &scene) cs.push_back(c);
    for (Collider* c : cs)
        Unregister(*c);
    std::vector<Rigidbody*> rbs;
    for (Rigidbody* rb : rigidbodies_)
        if (rb->gameObject().scene() == &scene) rbs.push_back(rb);
    for (Rigidbody* rb : rbs)
        Unregister(*rb);
}

// Walks from the collider's own object towards the root and stops at the first live, registered
// body. With body A above body B above the collider, B is the owner; once B is unregistered, the
// same walk finds A.
Rigidbody* PhysicsWorld::OwnerOf(const Collider& c) {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->IsAlive() && rb->rt_.registered) return rb;
    return nullptr;
}

Rigidbody* PhysicsWorld::ResolveOwner(const Collider& c) const { return OwnerOf(c); }

// Folds the addresses of the ancestors, nearest first, into one order-dependent number; t itself
// is not included. SyncCollider compares it with the stored key to notice reparenting without
// searching components. A key that differs costs just an owner lookup, and nothing moves if the
// owner is the same.
uint64_t PhysicsWorld::ChainKey(const Transform& t) {
    uint64_t key = 1469598103934665603ull;
    for (const Transform* p = t.parent(); p; p = p->parent())
        key = (key ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))) * 1099511628211ull;
    return key;
}

// ---- backend objects -----------------------------------------------------------------------

int PhysicsWorld::NewObject(ObjectKind kind) {
    int id;
    // The id freed last is reused first, and objects_ grows only when none is free. Growing can
    // move the elements, so a reference into objects_ must not be held across this call.
    if (!freeIds_.empty()) {
        id = freeIds_.back();
        freeIds_.pop_back();
    } else {
        id = static_cast<int>(objects_.size());
        objects_.emplace_back();
    }
    objects_[static_cast<size_t>(id)] = PhysObject{};
    objects_[static_cast<size_t>(id)].kind = kind;
    staticSolidsStale_ = true;
    return id;
}

void PhysicsWorld::FreeObject(int id) {
    // Accepts -1, out-of-range ids and ids already free, so callers need no check of their own.
    // Without the Free test, a second call would put the id in freeIds_ twice and two objects
    // would later share it.
    if (id < 0 || static_cast<size_t>(id) >= objects_.size()) return;
    if (objects_[static_cast<size_t>(id)].kind == ObjectKind::Free) return;
    backend_->DestroyBody(id);
    objects_[static_cast<size_t>(id)] = PhysObject{};
    freeIds_.push_back(id);
    staticSolidsStale_ = true;
}

detail::ColliderSnapshot PhysicsWorld::Snap(const Collider& c) const {
    detail::ColliderSnapshot s;
    s.shape = c.shapeKey();
    s.trigger = c.isTrigger;
    s.layer = c.gameObject().layer();
    s.friction = c.friction;
    s.bounciness = c.bounciness;
    s.scale = c.rt_.snap.scale; // scale can only change with the transform: checked there
    return s;
}

// Mass is raised to at least 1e-7, so 0 or a negative mass becomes 1e-7. Prepare compares the
// raised value, so going from 0 to -1 causes no rebuild.
detail::RigidbodySnapshot PhysicsWorld::Snap(const Rigidbody& rb) const {
    return {rb.isKinematic, std::max(rb.mass, 1e-7f), rb.gameObject().layer()};
}

// Expresses the collider's pose in the body's frame, in world units: the body's scale is not
// divided out. With the body at (10,0,0) turned 90 degrees about Y and the collider at (10,0,-2),
// the offset (0,0,-2) becomes (2,0,0). The rotation is normalised so that rounding does not build
// up in it.
bool PhysicsWorld::RelativePose(const Collider& c, const Rigidbody& rb, Vector3& p, Quaternion& q) const {
    Quaternion inv = glm::inverse(rb.transform().rotation());
    p = inv * (c.transform().position() - rb.transform().position());
    q = glm::normalize(inv * c.transform().rotation());
    return true;
}

// Returns false and leaves d untouched when the collider cannot describe a shape. Place also uses
// the result for triggers on a rigid body, and then changes the type and owner.
bool PhysicsWorld::StaticDesc(const Collider& c, bool trigger, BodyDesc& d) const {
    ShapeDesc s;
    if (!c.Describe(s, false)) return false;
    d.type = BodyType::Static;
    d.trigger = trigger;
    d.layer = c.gameObject().layer();
    d.position = c.transform().position();
    d.rotation = c.transform().rotation();
    d.friction = c.friction;
    d.restitution = c.bounciness;
    d.shapes.push_back(std::move(s));
    return true;
}

PhysicsWorld::MergedGroup& PhysicsWorld::GroupFor(const Collider& c, int& index) {
    int layer = c.gameObject().layer();
    // A group is shared only by exact equality of layer, friction and bounciness, since the merged
    // mesh is one backend object with a single value of each. Colliders keep the index and not a
    // reference, because a later push_back can move the groups.
    for (size_t i = 0; i < groups_.size(); ++i) {
        auto& g = groups_[i];
        if (g.layer == layer && g.friction == c.friction && g.bounciness == c.bounciness) {
            index = static_cast<int>(i);
            return g;
        }
    }
    groups_.push_back({layer, c.friction, c.bounciness, {}, -1, false});
    index = static_cast<int>(groups_.size() - 1);
    return groups_.back();
}

// ---- structure -----------------------------------------------------------------------------

void PhysicsWorld::Flush() {
    // The stages run in the order their effects travel: new owners dirty colliders, placing
    // colliders dirties bodies and groups, and those are rebuilt last. One pass therefore settles
    // everything, and a different order would leave stale objects behind.
    if (!structureDirty_) return;
    structureDirty_ = false;
    auto reassign = [this](Collider& c) {
        Rigidbody* owner = ResolveOwner(c);
        if (owner == c.rt_.owner) return;
        // Detach comes before the new owner is stored, because it takes the collider out of the
        // old owner's list.
        Detach(c);
        c.rt_.owner = owner;
        c.rt_.dirty = true;
    };
    if (ownersDirty_) {
        // A body left: any collider may have pointed at it.
        ownersDirty_ = false;
        newOwners_.clear();
        for (Collider* c : colliders_)
            reassign(*c);
    } else if (!newOwners_.empty()) {
        std::vector<Rigidbody*> added;
        added.swap(newOwners_);
        std::vector<Collider*> below;
        for (Rigidbody* rb : added) {
            below.clear();
            rb->gameObject().GetComponentsInChildren(below, true);
            for (Collider* c : below)
                if (c->rt_.registered) reassign(*c);
        }
    }
    for (Collider* c : colliders_)
        if (c->rt_.dirty) Place(*c);
    for (Rigidbody* rb : rigidbodies_)
        if (rb->rt_.dirty) RebuildBody(*rb);
    for (auto& g : groups_)
        if (g.dirty) RebuildGroup(g);
    // Cleared again because Place and Detach set it during the pass, for work the later stages
    // have already done.
    structureDirty_ = false;
}

void PhysicsWorld::Detach(Collider& c) {
    // Undoes Place. Static and trigger colliders have an object of their own, which is freed here;
    // children and merged pieces share one, so they leave the list and the shared object is
    // rebuilt by Flush. rt.owner is kept, and the caller changes it if needed.
    auto& rt = c.rt_;
    switch (rt.role) {
    case detail::ColliderRole::None:
        break;
    case detail::ColliderRole::Static:
        FreeObject(rt.objectId);
        break;
    case detail::ColliderRole::Trigger:
        FreeObject(rt.objectId);
        if (rt.owner) {
            auto& list = rt.owner->rt_.triggers;
            list.erase(std::remove(list.begin(), list.end(), &c), list.end());
        }
        break;
    case detail::ColliderRole::Child:
        if (rt.owner) {
            auto& list = rt.owner->rt_.solids;
            list.erase(std::remove(list.begin(), list.end(), &c), list.end());
            rt.owner->rt_.dirty = true;
            structureDirty_ = true;
        }
        break;
    case detail::ColliderRole::Merged:
        if (rt.group >= 0) {
            auto& g = groups_[static_cast<size_t>(rt.group)];
            g.pieces.erase(std::remove(g.pieces.begin(), g.pieces.end(), &c), g.pieces.end());
            g.dirty = true;
            structureDirty_ = true;
        }
        break;
    }
    rt.role = detail::ColliderRole::None;
    rt.objectId = -1;
    rt.group = -1;
}

void PhysicsWorld::Place(Collider& c) {
    auto& rt = c.rt_;
    if (rt.role != detail::ColliderRole::None) Detach(c);
    // Cleared before the shape is known, so a collider without one is not tried again on every
    // flush. A later change to its snapshot makes SyncCollider mark it dirty again.
    rt.dirty = false;
    rt.snap = Snap(c);
    // Snap copies the old scale, so the current one must be stored here. SyncCollider later
    // compares against it.
    rt.snap.scale = c.transform().lossyScale();
    rt.version = c.transform().version();
    rt.chain = ChainKey(c.transform());
    rt.boundsVersion = 0;
    auto bySerial = [](Collider* a, Collider* b) { return a->rt_.serial < b->rt_.serial; };
    // The role follows from three facts. Solid with an owner: a child of the body's compound.
    // Solid concave mesh without an owner: a piece of a merged group. Trigger with an owner: an
    // object of its own that follows the body. Anything else, including a concave trigger without
    // an owner: a static object.
    if (rt.owner && !c.isTrigger) {
        auto& list = rt.owner->rt_.solids;
        // Serial order matters here: RebuildBody numbers the compound's shapes by it and takes
        // friction and bounciness from the first one.
        list.insert(std::upper_bound(list.begin(), list.end(), &c, bySerial), &c);
        rt.owner->rt_.dirty = true;
        rt.role = detail::ColliderRole::Child;
        structureDirty_ = true;
        return;
    }
    if (!rt.owner && !c.isTrigger && c.isConcaveMesh()) {
        int index = -1;
        MergedGroup& g = GroupFor(c, index);
        g.pieces.insert(std::upper_bound(g.pieces.begin(), g.pieces.end(), &c, bySerial), &c);
        g.dirty = true;
        rt.group = index;
        rt.role = detail::ColliderRole::Merged;
        structureDirty_ = true;
        return;
    }
    BodyDesc d;
    if (!StaticDesc(c, c.isTrigger, d)) return; // nothing to touch: stays registered, bodiless
    if (rt.owner) {
        // A trigger on a rigid body: its own object that follows the body.
        d.type = BodyType::Kinematic;
        d.hasRigidbody = true;
        d.owner = static_cast<int>(rt.owner->rt_.serial);
    }
    int id = NewObject(rt.owner ? ObjectKind::Trigger : ObjectKind::Static);
    objects_[static_cast<size_t>(id)].rb = rt.owner;
    objects_[static_cast<size_t>(id)].colliders = {&c};
    backend_->CreateBody(id, d);
    rt.objectId = id;
    if (rt.owner) {
        auto& list = rt.owner->rt_.triggers;
        list.insert(std::upper_bound(list.begin(), list.end(), &c, bySerial), &c);
        rt.role = detail::ColliderRole::Trigger;
    } else {
        rt.role = detail::ColliderRole::Static;
    }
}

void PhysicsWorld::RebuildBody(Rigidbody& rb) {
    auto& rt = rb.rt_;
    rt.dirty = false;
    Vector3 v = rt.velocity, w = rt.angularVelocity;
    if (rt.objectId >= 0) {
        // rt.snap still holds the state the old object was built with, so this must come before
        // the new snapshot below. Only an object that was dynamic hands its live velocity on;
        // otherwise the stored velocity is used.
        if (!rt.snap.kinematic) {
            v = backend_->GetVelocity(rt.objectId);
            w = backend_->GetAngularVelocity(rt.objectId);
        }
        FreeObject(rt.objectId);
        rt.objectId = -1;
    }
    rt.snap = Snap(rb);
    rt.version = rb.transform().version();
    // A new backend object has received no dynamics yet, so ApplyDynamics must send them even if
    // the values equal the last ones sent.
    rt.dynamicsApplied = false;
    // A kinematic body without a solid shape touches nothing itself (its triggers are objects of
    // their own): it needs no backend object, and a moving one costs no box updates.
    if (rb.isKinematic && rt.solids.empty()) return;
    BodyDesc d;
    d.type = rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    d.hasRigidbody = true;
    d.owner = static_cast<int>(rt.serial);
    d.layer = rt.snap.layer;
    d.position = rb.transform().position();
    d.rotation = rb.transform().rotation();
    d.mass = rt.snap.mass;
    d.velocity = rb.isKinematic ? Vector3(0) : v;
    d.angularVelocity = rb.isKinematic ? Vector3(0) : w;
    int id = NewObject(ObjectKind::Body);
    PhysObject& o = objects_[static_cast<size_t>(id)];
    o.rb = &rb;
    bool first = true;
    for (Collider* c : rt.solids) {
        ShapeDesc s;
        c->rt_.objectId = -1;
        // A collider without a shape is left out of both lists and keeps object id -1. Shapes and
        // o.colliders are pushed together, so child index i in the backend is o.colliders[i].
        if (!c->Describe(s, !rb.isKinematic)) continue;
        Vector3 rp;
        Quaternion rq;
        RelativePose(*c, rb, rp, rq);
        c->rt_.relPosition = rp;
        c->rt_.relRotation = rq;
        // The shape has its own offset within the collider, so the two poses are chained. With the
        // collider at (2,0,0) unrotated and the shape offset (0,1,0), the shape sits at (2,1,0) in
        // the body.
        s.position = rp + rq * s.position;
        s.rotation = rq * s.rotation;
        // The whole compound has one friction and one bounciness: those of the lowest-serial solid
        // that yields a shape.
        if (first) {
            d.friction = c->friction;
            d.restitution = c->bounciness;
            first = false;
        }
        d.shapes.push_back(std::move(s));
        o.colliders.push_back(c);
        c->rt_.objectId = id;
        c->rt_.version = c->transform().version();
    }
    backend_->CreateBody(id, d);
    rt.objectId = id;
    rt.version = rb.transform().version();
    rt.dynamicsApplied = false;
    // Both stored poses are set to the new object's pose, so interpolation does not blend from
    // where the body was before the rebuild.
    ResetPoses(rb);
}

void PhysicsWorld::RebuildGroup(MergedGroup& g) {
    g.dirty = false;
    if (g.objectId >= 0) {
        FreeObject(g.objectId);
        g.objectId = -1;
    }
    ShapeDesc merged;
    merged.kind = ShapeDesc::Kind::TriangleMesh;
    // Filled locally and moved in later, because NewObject resets the slot it hands out.
    PhysObject rec;
    rec.kind = ObjectKind::Merged;
    for (Collider* c : g.pieces) {
        ShapeDesc s;
        c->rt_.objectId = -1;
        if (!c->Describe(s, false) || s.triangles.empty()) continue;
        Vector3 pos = c->transform().position();
        Quaternion rot = c->transform().rotation();
        // Each piece's indices start at 0, so they are shifted by the vertices already merged. For
        // two pieces of 4 vertices and 2 triangles, the second gets base 4 and first triangle 2,
        // so merged triangle 3 belongs to the second piece.
        int base = static_cast<int>(merged.vertices.size());
        for (const Vector3& v : s.vertices)
            merged.vertices.push_back(pos + rot * (s.position + s.rotation * v));
        rec.colliders.push_back(c);
        rec.firstTriangle.push_back(static_cast<int>(merged.triangles.size() / 3));
        for (int i : s.triangles)
            merged.triangles.push_back(base + i);
        c->rt_.version = c->transform().version();
    }
    // A group whose pieces are gone or empty ends without a backend object. The group itself
    // stays, since colliders refer to groups by index.
    if (merged.triangles.empty()) return;
    int id = NewObject(ObjectKind::Merged);
    // Must run before rec is moved from, as its collider list is empty afterwards.
    for (Collider* c : rec.colliders)
        c->rt_.objectId = id;
    objects_[static_cast<size_t>(id)] = std::move(rec);
    BodyDesc d;
    d.type = BodyType::Static;
    d.meshRoot = true;
    d.layer = g.layer;
    d.friction = g.friction;
    d.restitution = g.bounciness;
    d.shapes.push_back(std::move(merged));
    backend_->CreateBody(id, d);
    g.objectId = id;
}

void PhysicsWorld::ResetPoses(Rigidbody& rb) {
    auto& rt = rb.rt_;
    if (rt.objectId < 0) return;
    backend_->GetPose(rt.objectId, rt.currPosition, rt.currRotation);
    // With previous and current equal, interpolation gives this same pose for any blend factor
    // until the next write-back.
    rt.prevPosition = rt.currPosition;
    rt.prevRotation = rt.currRotation;
}

int PhysicsWorld::Prepare(Rigidbody& rb) {
    auto& rt = rb.rt_;
    if (!rt.registered) return -1;
    // A body already marked dirty is rebuilt below whatever its fields say. Otherwise a change of
    // kinematic state or mass needs a rebuild, while a new layer alone is set on the existing
    // object.
    if (!rt.dirty) { // built, with a backend object or (kinematic, shapeless) without one
        detail::RigidbodySnapshot s = Snap(rb);
        if (s.kinematic != rt.snap.kinematic || s.mass != rt.snap.mass) {
            rt.dirty = true;
            structureDirty_ = true;
        } else if (s.layer != rt.snap.layer) {
            if (rt.objectId >= 0) backend_->SetLayer(rt.objectId, s.layer);
            rt.snap.layer = s.layer;
        }
    }
    // Handles all pending work and not just rb's, so other colliders and bodies may get new
    // backend objects during this call.
    Flush();
    return rt.objectId;
}

void PhysicsWorld::Teleport(Rigidbody& rb, const Vector3& p, const Quaternion& q) {
    // The transform is set first because Prepare may rebuild the body, and RebuildBody reads its
    // pose from the transform. Storing the version afterwards stops the next sync from sending the
    // same pose again.
    rb.transform().SetPositionAndRotation(p, q);
    int id = Prepare(rb);
    if (id < 0) return;
    backend_->SetPose(id, p, q);
    rb.rt_.version = rb.transform().version();
    ResetPoses(rb);
    FollowBody(rb, true);
}

// ---- per-step sync -------------------------------------------------------------------------

void PhysicsWorld::SyncColliders() {
    for (size_t i = 0; i < colliders_.size(); ++i)
        SyncCollider(*colliders_[i]);
}

void PhysicsWorld::SyncCollider(Collider& c) {
    auto& rt = c.rt_;
    if (rt.dirty) return; // placed by the next flush
    detail::ColliderSnapshot s = Snap(c);
    if (!(s == rt.snap)) {
        // Compares again with the old layer put back, to see whether the layer is the only
        // difference. A merged piece cannot take the short way, because the layer decides which
        // group it belongs to.
        detail::ColliderSnapshot sameLayer = s;
        sameLayer.layer = rt.snap.layer;
        bool layerOnly = sameLayer == rt.snap && rt.role != detail::ColliderRole::Merged;
        if (!layerOnly) {
            rt.dirty = true;
            structureDirty_ = true;
            return;
        }
        rt.snap.layer = s.layer;
        // A child is skipped because its object takes its layer from the rigid body.
        if (rt.objectId >= 0 && rt.role != detail::ColliderRole::Child) backend_->SetLayer(rt.objectId, s.layer);
        staticSolidsStale_ = true;
    }
    uint64_t v = c.transform().version();
    if (v == rt.version) return;
    rt.version = v;
    // Snap carries the old scale along, so this is where a change of scale is noticed. The shape
    // then has to be built again.
    if (c.transform().lossyScale() != rt.snap.scale) {
        rt.dirty = true;
        structureDirty_ = true;
        return;
    }
    // Only a new parent somewhere above can hand it to another body.
    if (uint64_t chain = ChainKey(c.transform()); chain != rt.chain) {
        rt.chain = chain;
        Rigidbody* owner = ResolveOwner(c);
        if (owner != rt.owner) {
            Detach(c);
            rt.owner = owner;
            rt.dirty = true;
            structureDirty_ = true;
            return;
        }
    }
    switch (rt.role) {
    case detail::ColliderRole::Static:
    case detail::ColliderRole::Trigger:
        // Place gives these two roles only after creating an object, so the id is valid here.
        backend_->SetPose(rt.objectId, c.transform().position(), c.transform().rotation());
        break;
    case detail::ColliderRole::Child: {
        if (&c.gameObject() == &rt.owner->gameObject()) break; // rides its own object: no offset to change
        Vector3 p;
        Quaternion q;
        RelativePose(c, *rt.owner, p, q);
        // Moving the whole body changes the child's version but not its offset, so it causes no
        // rebuild; the tolerances absorb rounding. The stored offset is the one the compound was
        // built with, so slow drift adds up against it until it passes the limit.
        if (glm::distance(p, rt.relPosition) > 1e-5f || math::Angle(q, rt.relRotation) > 1e-3f) {
            rt.owner->rt_.dirty = true;
            structureDirty_ = true;
        }
        break;
    }
    case detail::ColliderRole::Merged:
        groups_[static_cast<size_t>(rt.group)].dirty = true;
        structureDirty_ = true;
        break;
    case detail::ColliderRole::None:
        break;
    }
}

void PhysicsWorld::ApplyDynamics(Rigidbody& rb, float dt) {
    auto& rt = rb.rt_;
    // The power function below runs only when the step length or a drag value has changed since
    // the last call.
    if (rt.dampingFor[0] != dt || rt.dampingFor[1] != rb.drag || rt.dampingFor[2] != rb.angularDrag) {
        auto damping = [dt](float drag) {
            if (drag <= 0 || dt <= 0) return 0.0f;
            // The velocity keeps (1 - drag·dt) per step; the backend wants the share lost per second.
            float keep = std::max(0.0f, 1.0f - drag * dt);
            return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
        };
        rt.linearDamping = damping(rb.drag);
        rt.angularDamping = damping(rb.angularDrag);
        rt.dampingFor[0] = dt;
        rt.dampingFor[1] = rb.drag;
        rt.dampingFor[2] = rb.angularDrag;
    }
    BodyDynamics d;
    d.linearDamping = rt.linearDamping;
    d.angularDamping = rt.angularDamping;
    d.useGravity = rb.useGravity;
    int k = rb.constraints;
    using C = RigidbodyConstraints;
    // A frozen axis gets factor 0 and a free one 1, for movement here and for rotation below.
    d.linearFactor = {k & C::FreezePositionX ? 0.f : 1.f, k & C::FreezePositionY ? 0.f : 1.f,
                      k & C::FreezePositionZ ? 0.f : 1.f};
    d.angularFactor = {k & C::FreezeRotationX ? 0.f : 1.f, k & C::FreezeRotationY ? 0.f : 1.f,
                       k & C::FreezeRotationZ ? 0.f : 1.f};
    d.continuous = rb.collisionDetectionMode != CollisionDetectionMode::Discrete;
    if (rt.dynamicsApplied && d == rt.dynamics) return;
    backend_->SetDynamics(rt.objectId, d);
    rt.dynamics = d;
    rt.dynamicsApplied = true;
}

void PhysicsWorld::SyncBodyTransform(Rigidbody& rb, int id) {
    auto& rt = rb.rt_;
    uint64_t v = rb.transform().version();
    // WriteBack, Teleport and OnAfterUpdate store the version after their own writes, so a
    // difference here means the transform was moved by something else.
    if (v == rt.version) return;
    rt.version = v;
    backend_->SetPose(id, rb.transform().position(), rb.transform().rotation());
    if (!rb.isKinematic) ResetPoses(rb);
}

void PhysicsWorld::SyncRigidbodies(float dt) {
    for (size_t i = 0; i < rigidbodies_.size(); ++i) {
        Rigidbody& rb = *rigidbodies_[i];
        int id = Prepare(rb);
        if (id < 0) continue;
        auto& rt = rb.rt_;
        if (!rb.isKinematic) ApplyDynamics(rb, dt);
        // Comes before the move targets, so a target wins over a transform set by code. When only
        // one of position and rotation has a target, the other is read back from the pose just
        // synced.
        SyncBodyTransform(rb, id);
        if (rt.hasMovePosition || rt.hasMoveRotation) {
            Vector3 p;
            Quaternion q;
            backend_->GetPose(id, p, q);
            if (rt.hasMovePosition) p = rt.movePosition;
            if (rt.hasMoveRotation) q = rt.moveRotation;
            backend_->SetPose(id, p, q);
            rt.hasMovePosition = rt.hasMoveRotation = false;
            // Lets WriteBack copy the pose of a kinematic body, which it otherwise skips. The
            // targets themselves are used up by one step.
            rt.moved = true;
        }
        rt.preStepVelocity = backend_->GetVelocity(id);
    }
}

void PhysicsWorld::SyncTransforms() {
    // The same sync as before a step, but without dynamics, move targets or integration. Waiting
    // MovePosition and MoveRotation targets stay for the next step.
    SyncColliders();
    Flush();
    for (size_t i = 0; i < rigidbodies_.size(); ++i) {
        int id = Prepare(*rigidbodies_[i]);
        if (id >= 0) SyncBodyTransform(*rigidbodies_[i], id);
    }
}

// ---- step ----------------------------------------------------------------------------------

void PhysicsWorld::OnPhysicsStep(float dt) {
    // SyncColliders mostly just marks what changed and Flush does the rebuilding, so
    // SyncRigidbodies works on current objects. WriteBack comes before the reports, so transforms
    // already hold the poses after the step.
    SyncColliders();
    Flush();
    SyncRigidbodies(dt);
    backend_->Step(dt);
    WriteBack();
    CollectContacts();
    ReportContacts();
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : rigidbodies_) {
        auto& rt = rb->rt_;
        if (rt.objectId < 0) continue;
        if (rt.snap.kinematic && !rt.moved) continue;
        rt.moved = false;
        Vector3 p;
        Quaternion q;
        backend_->GetPose(rt.objectId, p, q);
        // The last pose moves to prev before the new one is stored; OnAfterUpdate blends between
        // these two.
        rt.prevPosition = rt.currPosition;
        rt.prevRotation = rt.currRotation;
        rt.currPosition = p;
        rt.currRotation = q;
        rb->transform().SetPositionAndRotation(p, q);
        // Recorded after the write, or the next sync would take this change for a move by code and
        // send the pose back.
        rt.version = rb->transform().version();
        FollowBody(*rb, true);
    }
}

// The body's colliders moved with its transform: note it, and carry its trigger objects along.
void PhysicsWorld::FollowBody(Rigidbody& rb, bool moveTriggers) {
    // Noting the versions lets SyncCollider return early for colliders that merely rode along with
    // their body.
    for (Collider* c : rb.rt_.solids)
        c->rt_.version = c->transform().version();
    for (Collider* c : rb.rt_.triggers) {
        c->rt_.version = c->transform().version();
        // Interpolation passes false: the transforms then show an in-between pose, while the
        // trigger objects stay where the last step put them.
        if (moveTriggers && c->rt_.objectId >= 0)
            backend_->SetPose(c->rt_.objectId, c->transform().position(), c->transform().rotation());
    }
}

void PhysicsWorld::OnAfterUpdate() {
    float fdt = Time::fixedDeltaTime();
    if (fdt <= 0) return;
    // The share of a fixed step that has built up since the last one: 0.005 s gathered with a 0.02
    // s step gives 0.25. Interpolate then shows a pose a quarter of the way from the previous to
    // the current one.
    float alpha = std::clamp(static_cast<float>(Time::State().fixedAccumulator / fdt), 0.0f, 1.0f);
    for (Rigidbody* rb : rigidbodies_) {
        auto& rt = rb->rt_;
        if (rb->interpolation == RigidbodyInterpolation::None || rt.objectId < 0) continue;
        if (rb->transform().version() != rt.version) continue; // code moved it since: leave it
        Vector3 p = rt.currPosition;
        Quaternion q = rt.currRotation;
        if (rb->interpolation == RigidbodyInterpolation::Interpolate) {
            p = glm::mix(rt.prevPosition, rt.currPosition, alpha);
            q = glm::slerp(rt.prevRotation, rt.currRotation, alpha);
        } else {
            // Other modes project ahead from the current pose: a speed of 4 with alpha 0.25 and a
            // 0.02 s step adds 0.02. Rotation stays at the current pose.
            p += backend_->GetVelocity(rt.objectId) * (alpha * fdt);
        }
        rb->transform().SetPositionAndRotation(p, q);
        // Without this, the next step would take the displayed pose for a move by code and push it
        // into the backend.
        rt.version = rb->transform().version();
        FollowBody(*rb, false);
    }
}

void PhysicsWorld::OnEndFrame() { DeliverPendingExits(); }

} // namespace engine
