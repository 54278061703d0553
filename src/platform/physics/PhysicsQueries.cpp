// PhysicsQueries: ray and sphere casts, sphere overlaps, and the static Physics entry points.
#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

// Answers ray casts, sphere casts and sphere overlaps, and forwards the static Physics calls to
// the current PhysicsWorld. A query starts with PrepareQuery, which brings the backend up to date.
// The casts then limit their length with Reach, let the backend search while ProbeFilter turns
// candidates down, and map the raw hit to a collider through ColliderOf. RaycastStatic does the
// same over a cached list of objects, while OverlapSphere tests the registered colliders itself.
Collider* PhysicsWorld::ColliderOf(int id, int sub) const {
    if (id < 0 || static_cast<size_t>(id) >= objects_.size()) return nullptr;
    const PhysObject& o = objects_[static_cast<size_t>(id)];
    switch (o.kind) {
    case ObjectKind::Free:
        return nullptr;
    case ObjectKind::Static:
    case ObjectKind::Trigger:
        return o.colliders.empty() ? nullptr : o.colliders[0];
    case ObjectKind::Body:
        // For a body, sub picks the piece of the compound. Without a usable sub the answer is
        // clear only when the body has a single collider.
        if (sub >= 0 && static_cast<size_t>(sub) < o.colliders.size()) return o.colliders[static_cast<size_t>(sub)];
        return o.colliders.size() == 1 ? o.colliders[0] : nullptr;
    case ObjectKind::Merged: {
        // firstTriangle holds the ascending start index of each collider's triangles. With starts
        // 0, 100, 250 and sub 120, upper_bound stops at 250 and one step back gives collider 1. A
        // sub of -1 lies before the first start and gives null.
        auto it = std::upper_bound(o.firstTriangle.begin(), o.firstTriangle.end(), sub);
        if (it == o.firstTriangle.begin()) return nullptr;
        return o.colliders[static_cast<size_t>(it - o.firstTriangle.begin() - 1)];
    }
    }
    return nullptr;
}

// The collider's layer bit must be set in the mask: with only bit 2 cleared, layer 2 fails and the
// others pass. Solid colliders need nothing more, while triggers also depend on the trigger rule,
// where UseGlobal defers to queriesHitTriggers.
bool PhysicsWorld::PassesFilter(const Collider& c, int layerMask, QueryTriggerInteraction triggers) const {
    uint32_t layer = static_cast<uint32_t>(c.gameObject().layer()) & 31u;
    if (!((static_cast<uint32_t>(layerMask) >> layer) & 1u)) return false;
    if (!c.isTrigger) return true;
    if (triggers == QueryTriggerInteraction::UseGlobal) return queriesHitTriggers;
    return triggers == QueryTriggerInteraction::Collide;
}

// How far a probe has to go: its own length, cut to where it leaves everything there is, so an
// unlimited probe stays precise.
bool PhysicsWorld::Reach(const Vector3& origin, float maxDistance, float& reach) const {
    // Written as a negation so that NaN is turned down along with zero and negative lengths.
    if (!(maxDistance > 0)) return false;
    // A short probe is precise as it is: only long ones are cut to the world's box.
    if (maxDistance <= kPreciseReach) {
        reach = maxDistance;
        return backend_->bodyCount() > 0;
    }
    Vector3 lo, hi;
    if (!backend_->WorldBounds(lo, hi)) return false;
    float far = 0;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the low or high side per axis, which visits all eight
        // corners. The point of a box farthest from any origin is a corner, so nothing lies beyond
        // far.
        Vector3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        far = std::max(far, glm::distance(origin, corner));
    }
    // The extra unit keeps a surface at the farthest corner off the very end of the probe. For a
    // box from -10 to 10 on each axis and an origin at its centre, an unlimited probe is cut to
    // about 18.3.
    reach = std::min(maxDistance, far + 1.0f);
    return true;
}

// With autoSyncTransforms off, casts find colliders moved by code at their old place until
// SyncTransforms or the next step.
void PhysicsWorld::PrepareQuery() {
    Flush();
    if (autoSyncTransforms) SyncTransforms();
}

// Passes colliders that match mask and trigger rule and that the probe does not start inside.
class PhysicsWorld::ProbeFilter final : public QueryFilter {
public:
    ProbeFilter(const PhysicsWorld& w, int mask, QueryTriggerInteraction t, const Vector3& origin, float radius)
        : w_(w), mask_(mask), triggers_(t), origin_(origin), radius_(radius) {}
    bool Accept(int id, int sub) const override {
        Collider* c = w_.ColliderOf(id, sub);
        if (!c || !w_.PassesFilter(*c, mask_, triggers_)) return false;
        // One collider can be offered many times in a row, as with the triangles of a mesh. Origin
        // and radius are fixed for the filter's life, so the last answer can be reused.
        if (c == last_) return lastResult_;
        last_ = c;
        lastResult_ = StartsOutside(*c);
        return lastResult_;
    }

private:
    bool StartsOutside(const Collider& c) const {
        if (radius_ <= 0) {
            if (c.isConcaveMesh()) return true; // a surface has no inside
            // ClosestPoint gives back the point itself when it lies inside the collider, so
            // equality means the ray starts within.
            return c.ClosestPoint(origin_) != origin_;
        }
        Vector3 d = c.ClosestPoint(origin_) - origin_;
        // Compares squares to avoid a root. With radius 0.5 and the closest point 0.4 away, 0.16
        // is below 0.25 and the collider is left out; exact touch still counts as outside.
        return glm::dot(d, d) >= radius_ * radius_;
    }
    const PhysicsWorld& w_;
    int mask_;
    QueryTriggerInteraction triggers_;
    Vector3 origin_;
    float radius_;
    mutable Collider* last_ = nullptr;
    mutable bool lastResult_ = false;
};

// Serves both kinds of cast, with radius 0 meaning a ray. The hit is written only on success, so a
// miss leaves the caller's values as they were.
bool PhysicsWorld::Cast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                        float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    PrepareQuery();
    float len = glm::length(direction);
    // A direction of almost no length, or one with NaN in it, cannot be normalised and counts as a
    // miss.
    if (!(len > 1e-12f)) return false;
    Vector3 dir = direction / len;
    float reach = 0;
    if (!Reach(origin, maxDistance, reach)) return false;
    ProbeFilter filter(*this, layerMask, triggers, origin, radius);
    QueryHitRaw raw;
    Vector3 to = origin + dir * reach;
    bool found =
        radius > 0 ? backend_->SphereCast(origin, to, radius, filter, raw) : backend_->Raycast(origin, to, filter, raw);
    if (!found) return false;
    Collider* c = ColliderOf(raw.id, raw.sub);
    if (!c) return false;
    hit.point = raw.point;
    hit.normal = raw.normal;
    // The fraction refers to the shortened probe, so it is scaled by reach and not by maxDistance:
    // 0.25 of a reach of 40 is 10.
    hit.distance = raw.fraction * reach;
    hit.collider = c;
    hit.rigidbody = c->rt_.owner;
    hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &c->transform();
    return true;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction triggers) {
    return Cast(origin, 0, direction, hit, maxDistance, layerMask, triggers);
}

bool PhysicsWorld::RaycastStatic(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                                 int layerMask) {
    PrepareQuery();
    const float len = glm::length(direction);
    if (!(len > 1e-12f)) return false;
    const Vector3 dir = direction / len;
    float reach = 0;
    if (!Reach(origin, maxDistance, reach)) return false;
    // The cached ids and layers are reused until this flag is raised, so a change to the static
    // objects, their trigger setting or their layer shows here only after that.
    if (staticSolidsStale_) {
        staticSolidsStale_ = false;
        staticSolids_.clear();
        for (size_t id = 0; id < objects_.size(); ++id) {
            const PhysObject& o = objects_[id];
            const bool solid = (o.kind == ObjectKind::Static && !o.colliders.empty() && !o.colliders[0]->isTrigger) ||
                               o.kind == ObjectKind::Merged;
            // A merged object is listed under the layer of its first collider, so this relies on
            // its colliders sharing one layer.
            if (solid && !o.colliders.empty())
                staticSolids_.emplace_back(static_cast<int>(id), o.colliders[0]->gameObject().layer() & 31);
        }
    }
    // The list is a member so that its memory is reused from one probe to the next.
    std::vector<int>& candidates = rayCandidates_;
    candidates.clear();
    for (const auto& [id, layer] : staticSolids_)
        if ((static_cast<uint32_t>(layerMask) >> static_cast<uint32_t>(layer)) & 1u) candidates.push_back(id);
    if (candidates.empty()) return false;
    ProbeFilter filter(*this, layerMask, QueryTriggerInteraction::Ignore, origin, 0);
    QueryHitRaw raw;
    if (!backend_->RaycastObjects(candidates, origin, origin + dir * reach, filter, raw)) return false;
    Collider* c = ColliderOf(raw.id, raw.sub);
    if (!c) return false;
    hit.point = raw.point;
    hit.normal = raw.normal;
    hit.distance = raw.fraction * reach;
    hit.collider = c;
    hit.rigidbody = nullptr;
    hit.transform = &c->transform();
    return true;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    // A zero, negative or NaN radius falls back to a plain ray.
    if (!(radius > 0)) return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    return Cast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

// Tests in two stages, first the bounding box and then the exact closest point. Results are
// cleared before any early return, so a negative or NaN radius leaves them empty. Radius 0 finds
// the colliders that contain or touch the point.
int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results, int layerMask,
                                QueryTriggerInteraction triggers) {
    results.clear();
    PrepareQuery();
    if (!(radius >= 0)) return 0;
    const float r2 = radius * radius;
    for (Collider* c : colliders_) {
        if (!PassesFilter(*c, layerMask, triggers)) continue;
        auto& rt = c->rt_;
        uint64_t v = c->transform().version();
        // The box is recomputed only when the transform's version has moved on, so a change of
        // shape alone has to reset boundsVersion to be noticed.
        if (rt.boundsVersion != v) {
            rt.bounds = c->bounds();
            rt.boundsVersion = v;
        }
        if (rt.bounds.SqrDistance(center) > r2) continue;
        Vector3 d = c->ClosestPoint(center) - center;
        // With radius 2, a collider 1.5 away passes as 2.25 against 4. A centre inside the
        // collider gives distance 0 and passes too.
        if (glm::dot(d, d) <= r2) results.push_back(c);
    }
    return static_cast<int>(results.size());
}

// ---- static entry points -------------------------------------------------------------------

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::RaycastStatic(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                            int layerMask) {
    return PhysicsWorld::Get().RaycastStatic(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    // Only the yes or no is wanted, so the hit details are dropped.
    RaycastHit hit;
    return PhysicsWorld::Get().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    // Builds a new list on each call; frequent callers can avoid that with the overload that fills
    // their own.
    std::vector<Collider*> out;
    PhysicsWorld::Get().OverlapSphere(center, radius, out, layerMask, triggers);
    return out;
}

int Physics::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results, int layerMask,
                           QueryTriggerInteraction triggers) {
    return PhysicsWorld::Get().OverlapSphere(center, radius, results, layerMask, triggers);
}

// Asks the collider directly, without PrepareQuery or the backend.
Vector3 Physics::ClosestPoint(const Vector3& point, const Collider& collider) { return collider.ClosestPoint(point); }

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::SetGravity(const Vector3& g) { PhysicsWorld::Get().SetGravity(g); }
bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool on) { PhysicsWorld::Get().queriesHitTriggers = on; }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    PhysicsWorld::Get().IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) { return PhysicsWorld::Get().GetIgnoreLayerCollision(a, b); }
// Needed before a cast that must see moved transforms when autoSyncTransforms is off.
void Physics::SyncTransforms() { PhysicsWorld::Get().SyncTransforms(); }

} // namespace engine
