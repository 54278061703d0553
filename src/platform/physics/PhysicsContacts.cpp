// PhysicsContacts: turns the backend's touching pairs into enter/stay/exit notices for behaviours.
#include <algorithm>

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

// Turns the touching points of the last step into enter, stay and exit callbacks. CollectContacts
// lets the backend feed this sink, which maps raw ids to colliders and fills pointRecs_; sorting
// and grouping those gives current_, with points_ and impulses_ beside it. ReportContacts then
// merges current_ with pairs_, the pairs of the previous report, so it has to run after
// CollectContacts. Exits of pairs cut short by QueueExitsOf wait in pendingExits_ for the next
// report or for DeliverPendingExits.
class PhysicsWorld::ContactCollector final : public ContactSink {
public:
    explicit ContactCollector(PhysicsWorld& w) : w_(w) {}
    void OnManifold(const ContactManifoldRaw& m) override {
        for (int i = 0; i < m.count; ++i) {
            const ContactPointRaw& p = m.points[static_cast<size_t>(i)];
            Collider* a = w_.ColliderOf(m.idA, p.subA);
            Collider* b = w_.ColliderOf(m.idB, p.subB);
            if (!a || !b || a == b) continue;
            // Pieces of one compound body may sit on layers that ignore each other.
            uint32_t la = static_cast<uint32_t>(a->gameObject().layer()) & 31u;
            uint32_t lb = static_cast<uint32_t>(b->gameObject().layer()) & 31u;
            if (!((w_.layerMasks_[la] >> lb) & 1u)) continue;
            Vector3 n = p.normalOnB; // towards a
            // The collider with the lower serial becomes a, so a pair gets the same key whichever
            // way round the backend lists it. The normal is flipped with the swap to keep pointing
            // towards a.
            if (a->rt_.serial > b->rt_.serial) {
                std::swap(a, b);
                n = -n;
            }
            PointRec rec;
            // The lower serial fills the high 32 bits: serials 3 and 7 give 0x0000000300000007.
            // Sorting by key therefore brings all points of one pair together.
            rec.key = (static_cast<uint64_t>(a->rt_.serial) << 32) | b->rt_.serial;
            rec.a = a;
            rec.b = b;
            rec.point = ContactPoint{p.point, n, p.distance, a, b};
            rec.impulse = p.impulse;
            rec.seq = static_cast<uint32_t>(w_.pointRecs_.size());
            w_.pointRecs_.push_back(rec);
        }
    }

private:
    PhysicsWorld& w_;
};

// Stores alive tokens next to the raw pointers, so a delivery that comes later can tell whether
// the collider or body still exists before using it. Without an owner the body's token stays
// empty.
PhysicsWorld::Side PhysicsWorld::MakeSide(Collider* c) const {
    Side s;
    s.collider = c;
    s.colliderAlive = c->AliveToken();
    s.rigidbody = c->rt_.owner;
    if (s.rigidbody) s.rigidbodyAlive = s.rigidbody->AliveToken();
    return s;
}

void PhysicsWorld::CollectContacts() {
    pointRecs_.clear();
    ContactCollector sink(*this);
    backend_->ReadContacts(contactOffset, sink);
    // Ties keep the order read; std::sort needs no buffer where stable_sort takes one per step.
    std::sort(pointRecs_.begin(), pointRecs_.end(),
              [](const PointRec& x, const PointRec& y) { return x.key != y.key ? x.key < y.key : x.seq < y.seq; });
    current_.clear();
    points_.clear();
    impulses_.clear();
    for (size_t i = 0; i < pointRecs_.size();) {
        size_t j = i;
        // Each entry names a slice of points_ and impulses_, which share their indices. Records
        // with keys K, K, M give K first 0 and count 2, then M first 2 and count 1.
        Current cur{pointRecs_[i].key, pointRecs_[i].a, pointRecs_[i].b, static_cast<uint32_t>(points_.size()), 0};
        for (; j < pointRecs_.size() && pointRecs_[j].key == cur.key; ++j) {
            points_.push_back(pointRecs_[j].point);
            impulses_.push_back(pointRecs_[j].impulse);
        }
        cur.count = static_cast<uint32_t>(j - i);
        current_.push_back(cur);
        i = j;
    }
}

// Both lists are sorted by key, so one pass pairs them up. With 2, 5, 9 in pairs_ and 5, 7 in
// current_, the exits of 2 and 9 go out first, then the stay of 5 and the enter of 7.
void PhysicsWorld::ReportContacts() {
    const uint64_t frame = Time::frameCount();
    events_.clear();
    laterEvents_.clear();
    nextPairs_.clear();
    // Exits first: a body moving from one piece to the next leaves the old before it meets the new.
    for (auto& pe : pendingExits_)
        events_.push_back({EventType::Exit, pe.pair, pe.frame, 0, 0});
    pendingExits_.clear();
    // Colliders still in pairs_ are registered, so alive; their bodies may have changed since.
    auto ended = [&](const Pair& p) {
        Pair fresh{p.key, p.trigger, MakeSide(p.a.collider), MakeSide(p.b.collider)};
        events_.push_back({EventType::Exit, fresh, frame, 0, 0});
    };
    size_t i = 0;
    for (const Current& cur : current_) {
        for (; i < pairs_.size() && pairs_[i].key < cur.key; ++i)
            ended(pairs_[i]);
        Pair next{cur.key, cur.a->rt_.snap.trigger || cur.b->rt_.snap.trigger, MakeSide(cur.a), MakeSide(cur.b)};
        EventType type = EventType::Enter;
        if (i < pairs_.size() && pairs_[i].key == cur.key) {
            // A pair whose trigger flag changed is closed under the old flag and opened under the
            // new one, for instance OnTriggerExit and then OnCollisionEnter.
            if (pairs_[i].trigger == next.trigger)
                type = EventType::Stay;
            else
                ended(pairs_[i]); // trigger turned solid, or back
            ++i;
        }
        laterEvents_.push_back({type, next, frame, cur.first, cur.count});
        nextPairs_.push_back(next);
    }
    for (; i < pairs_.size(); ++i)
        ended(pairs_[i]);
    events_.insert(events_.end(), laterEvents_.begin(), laterEvents_.end());
    // Swapped before the first callback, so that a QueueExitsOf called from one searches the new
    // pairs and not the outdated ones.
    pairs_.swap(nextPairs_);
    // Callbacks may add, remove or move colliders; they land in pairs_/pendingExits_, not here.
    for (size_t k = 0; k < events_.size(); ++k)
        Deliver(events_[k]);
}

// Ends every pair of this collider at once, without calling anyone. The frame is kept with the
// exit because DeliverSide uses it to decide whether a collider destroyed since may still be
// named.
void PhysicsWorld::QueueExitsOf(const Collider& c) {
    const uint64_t frame = Time::frameCount();
    auto touches = [&](const Pair& p) { return p.a.collider == &c || p.b.collider == &c; };
    for (const Pair& p : pairs_)
        if (touches(p)) pendingExits_.push_back({p, frame});
    // remove_if keeps the remaining pairs in key order, which the merge in ReportContacts depends
    // on.
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), touches), pairs_.end());
}

// Works from a local batch and empties the queue first, so exits queued by the callbacks wait for
// a later delivery instead of changing the list being walked.
void PhysicsWorld::DeliverPendingExits() {
    if (pendingExits_.empty()) return;
    std::vector<Event> batch;
    batch.reserve(pendingExits_.size());
    for (auto& pe : pendingExits_)
        batch.push_back({EventType::Exit, pe.pair, pe.frame, 0, 0});
    pendingExits_.clear();
    for (const Event& e : batch)
        Deliver(e);
}

// Tells each side about the other. The last argument says whether the receiver is a, which decides
// the sign of the normals.
void PhysicsWorld::Deliver(const Event& e) {
    DeliverSide(e, e.pair.a, e.pair.b, true);
    DeliverSide(e, e.pair.b, e.pair.a, false);
}

namespace {

bool Alive(const std::shared_ptr<bool>& token) { return token && *token; }

// Type 0 is enter, 1 is stay and anything else exit; DeliverSide casts EventType to it, so the
// enumerators have to keep that order. The trigger hooks dereference other, which must not be null
// there.
void Invoke(Behaviour& b, bool trigger, int type, Collider* other, const Collision& c) {
    if (trigger) {
        if (type == 0)
            b.OnTriggerEnter(*other);
        else if (type == 1)
            b.OnTriggerStay(*other);
        else
            b.OnTriggerExit(*other);
    } else {
        if (type == 0)
            b.OnCollisionEnter(c);
        else if (type == 1)
            b.OnCollisionStay(c);
        else
            b.OnCollisionExit(c);
    }
}

const char* HookName(bool trigger, int type) {
    static const char* names[2][3] = {{"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
                                      {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}};
    return names[trigger ? 1 : 0][type];
}

// Every behaviour on the object, enabled or not, while the object stays active.
template <class F> void NotifyObject(GameObject& target, const char* hook, F&& call) {
    if (!target.IsAlive() || !target.activeInHierarchy()) return;
    // Goes by index and reads the size afresh each round, since a hook may add components while
    // the list is being walked.
    for (size_t i = 0; i < target.components().size(); ++i) {
        Component* comp = target.components()[i].get();
        if (!comp->IsAlive() || !comp->IsBehaviour()) continue;
        auto& b = static_cast<Behaviour&>(*comp);
        World::Current().Call(b, hook, [&] { call(b); });
        if (!target.activeInHierarchy()) return;
    }
}

} // namespace

// Calls the hooks on the collider's own object, then on its rigid body's object. What the receiver
// learns about the other side depends on whether that side still exists.
void PhysicsWorld::DeliverSide(const Event& e, const Side& self, const Side& other, bool selfIsA) {
    if (!Alive(self.colliderAlive)) return; // a destroyed collider hears nothing more
    const bool sameFrame = e.frame == Time::frameCount();
    // A destroyed collider or body is still passed on in the frame the event was made. An exit
    // queued in frame 10 and delivered in frame 11 reports null for it.
    auto readable = [&](const std::shared_ptr<bool>& t) { return t && (*t || sameFrame); };
    Collider* me = self.collider;
    Collider* them = readable(other.colliderAlive) ? other.collider : nullptr;
    Rigidbody* myBody = Alive(self.rigidbodyAlive) ? self.rigidbody : nullptr;
    Rigidbody* theirBody = readable(other.rigidbodyAlive) ? other.rigidbody : nullptr;
    const bool trigger = e.pair.trigger;
    const int type = static_cast<int>(e.type);
    // Trigger hooks take the other collider by reference, so with none to name there is no call to
    // make.
    if (trigger && !them) return;

    Collision local; // a callback reached from here may report again (not today, but cheaply safe)
    Collision& col = reporting_ ? local : scratch_;
    // The former value is put back at the end, so a nested report does not mark scratch_ as free
    // while the outer one is still using it.
    bool wasReporting = reporting_;
    reporting_ = true;
    if (!trigger) {
        col.collider = them;
        col.rigidbody = theirBody;
        col.gameObject = them ? &them->gameObject() : nullptr;
        col.transform = theirBody ? &theirBody->transform() : them ? &them->transform() : nullptr;
        col.contacts.clear();
        col.impulse = Vector3(0);
        // Stored normals point towards a, so b's side flips them and each receiver sees normals
        // pointing at itself. Two points with normal (0,1,0) and impulses 2 and 3 sum to (0,5,0)
        // for a and (0,-5,0) for b.
        const float sign = selfIsA ? 1.0f : -1.0f;
        // Exit events carry a count of 0, so their contact list stays empty and their impulse
        // zero.
        for (uint32_t k = e.first; k < e.first + e.count; ++k) {
            ContactPoint p = points_[k];
            p.normal *= sign;
            p.thisCollider = me;
            p.otherCollider = them;
            col.impulse += p.normal * impulses_[k];
            col.contacts.push_back(p);
        }
        Vector3 mine = myBody ? myBody->rt_.preStepVelocity : Vector3(0);
        Vector3 theirs = theirBody ? theirBody->rt_.preStepVelocity : Vector3(0);
        // A side without a body counts as standing still: moving at (0,0,10) into a static wall
        // gives (0,0,-10).
        col.relativeVelocity = theirs - mine;
    }
    const char* hook = HookName(trigger, type);
    auto call = [&](Behaviour& b) { Invoke(b, trigger, type, them, col); };
    GameObject& own = me->gameObject();
    NotifyObject(own, hook, call);
    // Skipped when the body sits on the collider's own object, which would otherwise hear the same
    // event twice.
    if (myBody && &myBody->gameObject() != &own) NotifyObject(myBody->gameObject(), hook, call);
    reporting_ = wasReporting;
}

} // namespace engine
