// World: object ownership, the lifecycle, the frame order and the routine runner.
#include "platform/core/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_set>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace engine {

namespace {
// Owns the game objects, systems and routines and decides when each lifecycle hook runs. Frame
// advances the clock and then drives a fixed sequence of passes, from pending scene loads to the
// freeing of dead objects. Destruction first runs the hooks and marks things dead; the memory
// stays until Compact. Until then, destroyed behaviours leave null slots, so passes that walk the
// lists by index keep their place. Creating a world makes it the current one, and destroying it
// hands that role back.
World* g_current = nullptr;
}

// One coroutine and what it waits for. The entry owns the handle, which is destroyed once and then
// set to null when finished is set. A parent of 0 marks a routine that no other one awaits. The
// shared ownerAlive flag can be read even after the owner has been freed. The stopped flag asks a
// routine that is executing right now to end at its next suspension.
struct World::RoutineEntry {
    uint64_t id = 0;
    uint64_t parent = 0;
    Behaviour* owner = nullptr;
    std::shared_ptr<bool> ownerAlive;
    Routine::Handle handle;
    RoutineWait wait;
    double deadline = 0;
    uint64_t frameSuspended = 0;
    bool running = false;
    bool stopped = false;
    bool finished = false;
};

World::World() : scenes_(std::make_unique<SceneManager>(*this)), previous_(g_current) { g_current = this; }

World::~World() {
    World* saved = g_current;
    g_current = this; // teardown hooks still reach this world
    // Scenes go first; the loop below then takes what they leave, such as objects kept across
    // loads. It picks only objects without a parent, because DestroyNow takes the whole subtree.
    scenes_->UnloadAll();
    for (auto& o : objects_)
        if (o && o->IsAlive() && !o->transform().parent()) DestroyNow(*o);
    // Destroying a coroutine frame runs the destructors of its locals, so this happens while
    // objects and systems still exist.
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    objects_.clear();
    systemOrder_.reset();
    systems_.clear();
    // If another world was current when this one was destroyed, that one stays current.
    g_current = (saved == this) ? previous_ : saved;
}

World& World::Current() {
    assert(g_current && "no World exists: construct an engine::World first");
    return *g_current;
}
World* World::CurrentOrNull() { return g_current; }

void World::AddSystem(std::type_index type, std::unique_ptr<EngineSystem> system) {
    systemIndex_[type] = system.get();
    systems_.push_back(std::move(system));
    // The stable sort keeps systems with equal order in the sequence they were added.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
    // Builds a new list instead of editing the old one, which a running ForEachSystem pass may
    // still be walking.
    auto order = std::make_shared<std::vector<EngineSystem*>>();
    order->reserve(systems_.size());
    for (auto& s : systems_)
        order->push_back(s.get());
    systemOrder_ = std::move(order);
}

// ---- frame -------------------------------------------------------------------------------

void World::Frame(double realDelta) {
    // A clock that steps backwards counts as no time passed.
    realDelta = std::max(realDelta, 0.0);
    time_.frameCount++;
    time_.unscaledDeltaTime = static_cast<float>(realDelta);
    time_.unscaledTime += realDelta;
    // The cut comes before the scaling. With the default cap of 1/3 s, a 0.5 s frame at time scale
    // 0.5 advances game time by about 0.167 s, while unscaled time still gains the full 0.5 s.
    double gameDelta = std::min(realDelta, static_cast<double>(time_.maximumDeltaTime)) * time_.timeScale;
    time_.deltaTime = static_cast<float>(gameDelta);
    time_.time += gameDelta;

    // Runs before the other passes, so objects of a newly loaded scene get their Start in this
    // same frame.
    scenes_->ProcessPending();
    ForEachSystem([](EngineSystem& s) { s.OnInput(); });
    // Runs before the fixed steps, so that new behaviours can take part in them, and again
    // afterwards for those created during the steps.
    RunPendingStarts();
    RunFixedSteps();
    RunPendingStarts();
    ForEachBehaviour("Update", Behaviour::kUpdatePass, [](Behaviour& b) { b.Update(); });
    // Despite the name, this pass serves every kind of wait except the fixed step, including
    // timers, conditions and children.
    RunRoutines(RoutineWait::Kind::NextFrame);
    ForEachSystem([](EngineSystem& s) { s.OnAfterUpdate(); });
    ForEachBehaviour("LateUpdate", Behaviour::kLateUpdatePass, [](Behaviour& b) { b.LateUpdate(); });
    ForEachSystem([](EngineSystem& s) { s.OnAfterLateUpdate(); });
    ForEachSystem([](EngineSystem& s) { s.OnRender(); });
    // Comes after rendering, so an object scheduled for destruction during the frame is still
    // drawn in it.
    ProcessDestroyQueue(false);
    ForEachSystem([](EngineSystem& s) { s.OnEndFrame(); });
    // Frees memory and renumbers the lists only after this frame's passes have finished walking
    // them.
    Compact();
}

void World::RunFixedSteps() {
    const double step = time_.fixedDeltaTime;
    time_.fixedAccumulator += time_.deltaTime;
    int steps = 0;
    // With a step of 0.02, a delta of 0.05 runs two steps and carries 0.01 over. With the default
    // cap of 8, a backlog of 0.31 runs 0.16 s of steps, and the remaining 0.15 is reduced to about
    // 0.01. The small tolerance keeps rounding errors from pushing a due step into the next frame.
    while (time_.fixedAccumulator + 1e-9 >= step && steps < time_.maxFixedStepsPerFrame) {
        // While this is set, Time::deltaTime and Time::time return the fixed values.
        time_.inFixedTimeStep = true;
        time_.fixedTime += step;
        // Runs before the physics step, so that step already sees what FixedUpdate changed.
        ForEachBehaviour("FixedUpdate", Behaviour::kFixedUpdatePass, [](Behaviour& b) { b.FixedUpdate(); });
        ForEachSystem([step](EngineSystem& s) { s.OnPhysicsStep(static_cast<float>(step)); });
        RunRoutines(RoutineWait::Kind::FixedStep);
        time_.inFixedTimeStep = false;
        time_.fixedAccumulator -= step;
        ++steps;
    }
    // A frame longer than the cap drops the rest rather than spiralling.
    if (time_.fixedAccumulator >= step) time_.fixedAccumulator = std::fmod(time_.fixedAccumulator, step);
    lastFixedSteps_ = steps;
}

template <class Hook> void World::ForEachSystem(Hook hook) {
    // A hook may create the first instance of another system; it joins from the next phase,
    // as this pass holds on to the list it began with.
    const auto order = systemOrder_;
    // The list is null until the first system is added.
    if (!order) return;
    for (EngineSystem* s : *order)
        hook(*s);
}

// Walks by index because a hook may add behaviours and make the vector reallocate. A behaviour
// destroyed during the pass leaves a null slot, which is skipped.
template <class Hook> void World::ForEachBehaviour(const char* name, uint8_t pass, Hook hook) {
    // Behaviours added during the pass wait for the next one.
    for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
        Behaviour* b = behaviours_[i];
        // Checked just before each call, so a behaviour that an earlier hook disabled or
        // deactivated is skipped in this same pass. One that has not had its Start waits.
        if (!b || !(b->passes_ & pass) || !b->started_ || !b->enabled_ || !b->gameObject_->activeInHierarchy_) continue;
        Call(*b, name, [&] { hook(*b); });
    }
}

void World::RunPendingStarts() {
    if (pendingStart_.empty()) return;
    std::vector<Behaviour*>& batch = startBatch_;
    // The swap lets a Start that adds behaviours push onto pendingStart_ without disturbing the
    // batch being walked; those start in the next call.
    batch.swap(pendingStart_);
    pendingStart_.clear();
    for (size_t i = 0; i < batch.size(); ++i) {
        Behaviour* b = batch[i];
        // An earlier Start in this batch may have destroyed this behaviour. Destruction clears
        // slots in pendingStart_ only, not in the batch.
        if (!b || !b->IsAlive()) continue;
        if (!b->isActiveAndEnabled()) { // starts once it is first enabled
            pendingStart_.push_back(b);
            continue;
        }
        // Set before the call, so Start runs at most once whatever happens inside it.
        b->started_ = true;
        Call(*b, "Start", [&] { b->Start(); });
    }
    batch.clear();
}

void World::LogHookError(Component& c, const char* hook, const char* what) {
    std::string path = c.gameObject_ ? c.gameObject_->Path() : std::string("?");
    Log::Error("core", std::string(c.TypeName()) + "." + hook + " on " + path + " threw: " + what);
}

// ---- objects and lifecycle ---------------------------------------------------------------

GameObject& World::CreateObject(const std::string& name, Scene* scene, bool constructing) {
    // Without a given scene the active one is used, and without an active one an "Untitled" scene
    // is made, so an object can be created in an empty world.
    if (!scene) scene = scenes_->GetActiveScene();
    if (!scene) {
        scene = scenes_->CreateScene("Untitled");
        scenes_->SetActiveScene(scene);
    }
    auto object = std::unique_ptr<GameObject>(new GameObject());
    GameObject& go = *object;
    go.name_ = name;
    go.scene_ = scene;
    // While set, the activation code leaves the object alone and no Awake or OnEnable runs, which
    // lets a loader add components and parents first.
    go.constructing_ = constructing;
    go.worldIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    // A new object starts as a root; SetParent later moves it to its parent's list.
    scene->roots_.push_back(&go);
    auto transform = std::make_unique<Transform>();
    // The pointer has to be taken before the move below empties the unique_ptr.
    go.transform_ = transform.get();
    go.AddComponent(std::move(transform));
    if (!constructing) ActivateTree(go, true);
    return go;
}

void World::FinishConstruction(const std::vector<GameObject*>& created) {
    // Clears the flag on the whole batch before any hook runs. ActivateTree returns early on an
    // object that still has it, so a child not yet cleared would be passed over when its parent's
    // tree is walked.
    for (GameObject* o : created)
        o->constructing_ = false;
    // Parents before children, in creation order; ActivateTree walks each root's subtree.
    const std::unordered_set<const GameObject*> isNew(created.begin(), created.end());
    for (GameObject* o : created) {
        Transform* p = o->transform().parent();
        bool parentIsNew = p && isNew.count(&p->gameObject());
        // Reached through its new parent, so activating it here as well is not needed.
        if (parentIsNew) continue;
        bool parentActive = !p || p->gameObject().activeInHierarchy_;
        // Hooks from an earlier tree may have destroyed this object already.
        if (o->IsAlive()) ActivateTree(*o, parentActive);
    }
}

void World::DiscardConstruction(const std::vector<GameObject*>& created) {
    // Takes objects in reverse order of creation and calls no hooks: nothing here has had Awake,
    // so there is no OnDisable or OnDestroy to pair with it.
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        GameObject* o = *it;
        o->transform().DetachFromParent();
        for (auto& c : o->components_) {
            c->MarkDead();
            if (c->IsBehaviour()) {
                auto* b = static_cast<Behaviour*>(c.get());
                if (b->listIndex_ < behaviours_.size()) behaviours_[b->listIndex_] = nullptr;
                // Also queued for Start when it was added: the slot must not outlive the object.
                std::replace(pendingStart_.begin(), pendingStart_.end(), b, static_cast<Behaviour*>(nullptr));
            }
        }
        o->MarkDead();
        o->transform_->children_.clear();
        o->transform_->parent_ = nullptr;
    }
    needsCompact_ = true;
    // Frees at once instead of at the end of the frame, because SceneManager::DoLoad drops the
    // scene these objects point to right after this returns.
    Compact();
}

size_t World::behaviourCount() const {
    return static_cast<size_t>(std::count_if(behaviours_.begin(), behaviours_.end(), [](auto* b) { return b; }));
}

// Searches in creation order and returns the first match; inactive objects are not found.
GameObject* World::Find(const std::string& name) const {
    for (auto& o : objects_)
        if (o && o->IsAlive() && !o->constructing_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && o->IsAlive() && !o->constructing_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

void World::OnComponentAdded(Component& c) {
    if (c.IsBehaviour()) {
        auto& b = static_cast<Behaviour&>(c);
        b.listIndex_ = behaviours_.size();
        behaviours_.push_back(&b);
        // Queued even when the object is inactive or under construction. RunPendingStarts keeps
        // putting it back until it is active and enabled.
        pendingStart_.push_back(&b);
    }
    GameObject& go = *c.gameObject_;
    // For these objects Awake and OnEnable come later, from AwakeAndEnable, when the tree is
    // switched on.
    if (go.constructing_ || !go.activeInHierarchy_) return;
    c.awoken_ = true;
    Call(c, "Awake", [&] { c.Awake(); });
    // Awake may have destroyed or disabled the component or switched the object off, so everything
    // is checked again. If Awake turned the component off and on, OnEnabledChanged may already
    // have called OnEnable, and enableCalled_ prevents a second call.
    if (c.IsAlive() && c.enabled_ && go.activeInHierarchy_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        Call(c, "OnEnable", [&] { c.OnEnable(); });
    }
}

void World::AwakeAndEnable(GameObject& go) {
    // Index loop: a hook may add components to this object.
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (!go.activeInHierarchy_) return; // a hook deactivated us
        if (!c.IsAlive()) continue;
        // Awake runs once in a component's life, while OnEnable runs on each activation.
        if (!c.awoken_) {
            c.awoken_ = true;
            Call(c, "Awake", [&] { c.Awake(); });
        }
        if (c.IsAlive() && c.enabled_ && go.activeInHierarchy_ && !c.enableCalled_) {
            c.enableCalled_ = true;
            Call(c, "OnEnable", [&] { c.OnEnable(); });
        }
    }
}

void World::ActivateTree(GameObject& go, bool parentActive) {
    if (go.constructing_ || !go.IsAlive()) return;
    bool active = go.activeSelf_ && parentActive;
    // Nothing to switch on here: an object already active stays so, and one that should not be
    // active ends as false.
    if (!active || go.activeInHierarchy_) {
        go.activeInHierarchy_ = active && go.activeInHierarchy_;
        return;
    }
    // Set before the hooks, because AwakeAndEnable stops as soon as it finds the object inactive.
    go.activeInHierarchy_ = true;
    AwakeAndEnable(go);
    // Hooks may add, move or destroy children, so the loop walks a copy and skips those that died
    // or now have another parent. The flag passed down is read again each time, in case a hook has
    // switched this object off.
    std::vector<Transform*> children = go.transform_->children_;
    for (Transform* child : children)
        if (child->IsAlive() && child->parent_ == go.transform_)
            ActivateTree(child->gameObject(), go.activeInHierarchy_);
}

// Stops the routines first, even if OnEnable never ran. OnDisable follows only a matching
// OnEnable.
void World::DisableComponent(Component& c) {
    if (c.IsBehaviour()) StopRoutines(static_cast<Behaviour&>(c));
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    Call(c, "OnDisable", [&] { c.OnDisable(); });
}

void World::DeactivateTree(GameObject& go) {
    if (!go.activeInHierarchy_) return;
    // Cleared before the hooks, so a nested call for the same object returns at once. Children
    // that were already inactive are skipped along with everything below them.
    go.activeInHierarchy_ = false;
    for (size_t i = 0; i < go.components_.size(); ++i)
        DisableComponent(*go.components_[i]);
    std::vector<Transform*> children = go.transform_->children_;
    for (Transform* child : children)
        DeactivateTree(child->gameObject());
}

// Brings the hierarchy state in line after a change to the object's own flag or its parent. An
// object whose own flag is on under an inactive parent should be inactive, so nothing happens
// until that parent switches on.
void World::OnActiveChanged(GameObject& go) {
    if (go.constructing_) return;
    Transform* p = go.transform_->parent_;
    bool parentActive = !p || p->gameObject().activeInHierarchy_;
    bool shouldBe = go.activeSelf_ && parentActive;
    if (shouldBe == go.activeInHierarchy_) return;
    if (shouldBe)
        ActivateTree(go, parentActive);
    else
        DeactivateTree(go);
}

void World::OnEnabledChanged(Component& c) {
    GameObject& go = *c.gameObject_;
    // A component that has not had Awake needs nothing here, as AwakeAndEnable reads enabled_ when
    // its turn comes.
    if (go.constructing_ || !go.activeInHierarchy_ || !c.awoken_) return;
    if (c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        Call(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!c.enabled_ && c.enableCalled_) {
        // Unlike DisableComponent, this leaves the behaviour's routines running; they stop when
        // the object is deactivated or the component is destroyed.
        c.enableCalled_ = false;
        Call(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void World::MoveToScene(GameObject& root, Scene* scene) {
    // Only an object without a parent is listed in a scene's roots_, so a child cannot be moved by
    // itself.
    if (!scene || root.transform_->parent_) return;
    if (root.scene_) {
        auto& roots = root.scene_->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &root), roots.end());
    }
    root.SetSceneRecursive(scene);
    scene->roots_.push_back(&root);
}

void World::NotifySceneUnloading(Scene& scene) {
    ForEachSystem([&scene](EngineSystem& s) { s.OnSceneUnloading(scene); });
}

// ---- destruction ---------------------------------------------------------------------------

void World::ScheduleDestroy(GameObject& go, float delay) {
    if (!go.IsAlive()) return;
    // The token lets the queue notice that the target is gone without touching its pointer. The
    // due time is in game seconds, so a delayed request does not come due while the time scale is
    // 0. A zero or negative delay is due when the queue is next processed.
    destroyQueue_.push_back({&go, go.AliveToken(), true, time_.time + std::max(delay, 0.0f)});
}

void World::ScheduleDestroy(Component& c, float delay) {
    if (!c.IsAlive()) return;
    destroyQueue_.push_back({&c, c.AliveToken(), false, time_.time + std::max(delay, 0.0f)});
}

void World::ProcessDestroyQueue(bool all) {
    if (destroyQueue_.empty()) return;
    std::vector<DestroyRequest> due;
    // Puts the requests to keep first and the due ones after them. The partition is not stable, so
    // the order of destruction among due requests is not guaranteed.
    auto keep = std::partition(destroyQueue_.begin(), destroyQueue_.end(),
                               [&](const DestroyRequest& r) { return !all && r.at > time_.time + 1e-9; });
    due.assign(keep, destroyQueue_.end());
    destroyQueue_.erase(keep, destroyQueue_.end());
    // Works on a separate list because OnDestroy may schedule more; those requests wait for the
    // next call.
    for (auto& r : due) {
        // One request may destroy another's target, for instance when a parent and its child are
        // both due.
        if (!*r.alive) continue;
        if (r.isObject)
            DestroyNow(*static_cast<GameObject*>(r.target));
        else
            DestroyNow(*static_cast<Component*>(r.target));
    }
}

void World::DestroyTree(GameObject& go) {
    if (go.destroyScheduled_) return;
    // Guards against re-entry: a hook that destroys the same object again returns early, while the
    // object still counts as alive until its components and children are done.
    go.destroyScheduled_ = true;
    for (size_t i = 0; i < go.components_.size(); ++i)
        FinishComponentDestroy(*go.components_[i]);
    std::vector<Transform*> children = go.transform_->children_;
    for (Transform* child : children)
        DestroyTree(child->gameObject());
    go.MarkDead();
}

void World::FinishComponentDestroy(Component& c) {
    if (c.destroyScheduled_) return;
    c.destroyScheduled_ = true;
    if (c.IsBehaviour()) {
        auto& b = static_cast<Behaviour&>(c);
        StopRoutines(b);
        // The slot is set to null, not erased, so the stored indexes of other behaviours and any
        // running pass stay correct until Compact.
        if (b.listIndex_ < behaviours_.size() && behaviours_[b.listIndex_] == &b) behaviours_[b.listIndex_] = nullptr;
        std::replace(pendingStart_.begin(), pendingStart_.end(), &b, static_cast<Behaviour*>(nullptr));
    }
    // OnDestroy pairs with Awake, so a component that was never activated does not get it.
    if (c.awoken_) Call(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.MarkDead();
}

void World::DestroyNow(GameObject& go) {
    if (!go.IsAlive() || go.destroyScheduled_) return;
    DeactivateTree(go); // OnDisable for the whole subtree first
    DestroyTree(go);
    // Comes last so that the hooks above still see the object in its place. Only the top is
    // detached; links inside the dead tree stay until Compact clears them.
    go.transform_->DetachFromParent();
    needsCompact_ = true;
}

void World::DestroyNow(Component& c) {
    if (!c.IsAlive() || c.destroyScheduled_) return;
    // Every object needs its Transform for its place in the hierarchy, so it goes only together
    // with the object.
    if (&c == c.gameObject_->transform_) {
        Log::Error("core", "a Transform cannot be destroyed on its own: " + c.gameObject_->Path());
        return;
    }
    DisableComponent(c);
    FinishComponentDestroy(c);
    needsCompact_ = true;
}

void World::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    // Dead components leave their objects; dead objects leave the world.
    std::vector<std::unique_ptr<Component>> deadComponents;
    // Dead components and objects are moved into local lists, so their destructors run on return,
    // after the world's own lists have been rebuilt.
    for (auto& o : objects_) {
        if (!o || !o->IsAlive()) continue;
        auto& cs = o->components_;
        for (auto& c : cs)
            if (!c->IsAlive()) deadComponents.push_back(std::move(c));
        cs.erase(std::remove(cs.begin(), cs.end(), nullptr), cs.end());
    }
    size_t w = 0;
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    for (size_t r = 0; r < objects_.size(); ++r) {
        if (objects_[r] && objects_[r]->IsAlive()) {
            // Live objects slide down over the gaps in their old order: with live, dead, live, the
            // third object gets index 1. Where there is no gap yet, the pointer is moved onto
            // itself, which unique_ptr handles without losing it.
            objects_[r]->worldIndex_ = w;
            objects_[w++] = std::move(objects_[r]);
        } else if (objects_[r]) {
            deadObjects.push_back(std::move(objects_[r]));
        }
    }
    objects_.resize(w);
    w = 0;
    for (Behaviour* b : behaviours_) {
        if (!b) continue;
        // Each behaviour's stored index must follow its new slot, because destruction uses it to
        // find the entry to clear. Writing during the loop works because the write position never
        // passes the read position.
        b->listIndex_ = w;
        behaviours_[w++] = b;
    }
    behaviours_.resize(w);
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
    // Dead trees are freed together; their internal links are never followed again.
    for (auto& o : deadObjects) {
        o->transform_->children_.clear();
        o->transform_->parent_ = nullptr;
    }
}

// ---- routines ------------------------------------------------------------------------------

RoutineHandle World::StartRoutine(Behaviour& owner, Routine routine) {
    if (!routine.valid()) return {};
    // Routines of an inactive object are stopped on deactivation, so starting one there is refused
    // with a warning.
    if (!owner.gameObject_ || !owner.gameObject_->activeInHierarchy_ || !owner.IsAlive()) {
        Log::Warning("core",
                     "routine not started: " + (owner.gameObject_ ? owner.gameObject_->Path() : "?") + " is inactive");
        return {};
    }
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextRoutineId_++;
    e->owner = &owner;
    e->ownerAlive = owner.AliveToken();
    // From here on the entry owns the coroutine and has to destroy its handle.
    e->handle = routine.Release();
    // Entries live on the heap, so this reference holds even if the routine starts others and
    // routines_ grows.
    RoutineEntry& entry = *e;
    routines_.push_back(std::move(e));
    // Runs the routine straight away up to its first wait, inside the caller's call. One that ends
    // without waiting gives back an empty handle.
    ResumeRoutine(entry);
    return entry.finished ? RoutineHandle{} : RoutineHandle{entry.id};
}

uint64_t World::StartChildRoutine(Routine::Handle child) {
    // The routine executing now is the one that awaits, so it becomes the parent. The child takes
    // over its owner and life token, and so stops with the same behaviour.
    RoutineEntry* parent = runningRoutine_;
    assert(parent && "co_await of a Routine outside a running routine");
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextRoutineId_++;
    e->parent = parent->id;
    e->owner = parent->owner;
    e->ownerAlive = parent->ownerAlive;
    e->handle = child;
    RoutineEntry& entry = *e;
    routines_.push_back(std::move(e));
    ResumeRoutine(entry);
    // Returns 0 when the child ended without waiting, as there is nothing left to wait for.
    return entry.finished ? 0 : entry.id;
}

bool World::ResumeRoutine(RoutineEntry& e) {
    // Resuming can nest, since a routine may start or await another, so the outer one is put back
    // afterwards.
    RoutineEntry* saved = runningRoutine_;
    runningRoutine_ = &e;
    e.running = true;
    e.handle.resume();
    e.running = false;
    runningRoutine_ = saved;
    auto& promise = e.handle.promise();
    // An exception ends only this routine: it is logged against the owner and the entry is then
    // closed like a stopped one.
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            LogHookError(*e.owner, "routine", ex.what());
        } catch (...) {
            LogHookError(*e.owner, "routine", "unknown exception");
        }
        promise.error = nullptr;
        e.stopped = true;
    }
    // The stopped flag may also have been set by StopRoutine during the resume, as a running
    // coroutine's frame cannot be destroyed from inside it.
    if (e.stopped || e.handle.done()) {
        e.handle.destroy();
        e.handle = nullptr;
        e.finished = true;
        return false;
    }
    BeginWait(e);
    return true;
}

void World::BeginWait(RoutineEntry& e) {
    // Takes the wait out of the promise and resets it, so a condition from this suspension is not
    // seen again at the next.
    e.wait = std::move(e.handle.promise().wait);
    e.handle.promise().wait = {};
    e.frameSuspended = time_.frameCount;
    // A wait of 2.5 begun at game time 10 is due at 12.5. Game waits stand still at time scale 0;
    // real-time waits keep running.
    if (e.wait.kind == RoutineWait::Kind::GameSeconds) e.deadline = time_.time + e.wait.seconds;
    if (e.wait.kind == RoutineWait::Kind::RealSeconds) e.deadline = time_.unscaledTime + e.wait.seconds;
}

// Finished entries are erased in time, so an unknown id also counts as over.
bool World::RoutineAlive(uint64_t id) const {
    for (auto& r : routines_)
        if (r->id == id) return !r->finished;
    return false;
}

void World::RunRoutines(RoutineWait::Kind phase) {
    const bool fixedPass = phase == RoutineWait::Kind::FixedStep;
    // The count is fixed at the start, so routines started during the pass are first looked at in
    // the next one; they have already run up to their first wait.
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.finished || e.running || e.stopped) continue;
        // The owner died without its routines being stopped, so they are ended here before they
        // could run against it.
        if (!*e.ownerAlive) {
            StopRoutine({e.id});
            continue;
        }
        bool isFixed = e.wait.kind == RoutineWait::Kind::FixedStep;
        if (isFixed != fixedPass) continue;
        bool ready = false;
        switch (e.wait.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            // A routine suspended in frame 10 resumes in frame 11 at the earliest, even if it was
            // started during the Update just before this pass.
            ready = time_.frameCount > e.frameSuspended;
            break;
        case RoutineWait::Kind::GameSeconds:
            ready = time_.time + 1e-9 >= e.deadline;
            break;
        case RoutineWait::Kind::RealSeconds:
            ready = time_.unscaledTime + 1e-9 >= e.deadline;
            break;
        case RoutineWait::Kind::Until:
            // The condition is first tested on the frame after the suspension; a wait without one
            // acts like waiting for the next frame.
            ready = time_.frameCount > e.frameSuspended && (!e.wait.until || e.wait.until());
            break;
        case RoutineWait::Kind::FixedStep:
            // There is no frame check here, so a routine that begins this wait during FixedUpdate
            // resumes after that same physics step.
            ready = true;
            break;
        case RoutineWait::Kind::Child:
            // A child sits after its parent in the list, so when it ends during this pass the
            // parent notices only at a later one.
            ready = !RoutineAlive(e.wait.child);
            break;
        }
        if (ready) ResumeRoutine(e);
    }
    // Erases only when no routine is executing, since an outer pass or resume may still hold a
    // reference to an entry.
    if (!runningRoutine_)
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->finished; }),
                        routines_.end());
}

void World::StopRoutine(RoutineHandle handle) {
    if (!handle) return;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.id != handle.id || e.finished) continue;
        if (e.running) {
            e.stopped = true; // ends when it next waits
        } else {
            // A suspended coroutine can be destroyed on the spot, which also runs the destructors
            // of its locals.
            e.handle.destroy();
            e.handle = nullptr;
            e.finished = true;
        }
        // Children die with their parent.
        for (size_t j = 0; j < routines_.size(); ++j)
            if (routines_[j]->parent == handle.id && !routines_[j]->finished) StopRoutine({routines_[j]->id});
        return;
    }
}

// StopRoutine only marks entries as finished and does not erase them, so the index stays valid
// through the loop.
void World::StopRoutines(const Behaviour& owner) {
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i]->owner == &owner && !routines_[i]->finished) StopRoutine({routines_[i]->id});
}

size_t World::routineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r->finished; }));
}

// ---- application notices -------------------------------------------------------------------

void World::BroadcastPause(bool paused) {
    // Unlike the update passes this does not test started_, so a behaviour may get the notice
    // before its Start. Behaviours added by a handler are left out.
    for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
        if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled())
            Call(*b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

void World::BroadcastQuit() {
    // Uses the same fixed count and null check as BroadcastPause, so handlers may create or
    // destroy behaviours while the notice goes round.
    for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
        if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled())
            Call(*b, "OnApplicationQuit", [&] { b->OnApplicationQuit(); });
}

} // namespace engine
