// World: owns every object, scene and engine system, and runs one frame in the fixed order.
#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the static facades (Time, GameObject::Create, Destroy, ...) talk to:
    // the most recently constructed one still alive.
    static World& Current();
    static World* CurrentOrNull();

    // One frame: scene ops, input, fixed steps, update, routines, tweens, late update,
    // camera brain, render, deferred destroys.
    void Frame(double realDeltaSeconds);

    TimeState& time() { return time_; }
    SceneManager& scenes() { return *scenes_; }

    // Engine systems are created on first use and live as long as the world.
    template <class T> T& GetSystem() {
        auto it = systemIndex_.find(typeid(T));
        if (it != systemIndex_.end()) return static_cast<T&>(*it->second);
        auto sys = std::make_unique<T>();
        T& ref = *sys;
        AddSystem(typeid(T), std::move(sys));
        return ref;
    }
    template <class T> T* FindSystem() const {
        auto it = systemIndex_.find(typeid(T));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }
    void AddSystem(std::type_index type, std::unique_ptr<EngineSystem> system);

    // Objects, in creation order.
    GameObject& CreateObject(const std::string& name, Scene* scene, bool constructing = false);
    // Runs awake/enable for loader-built objects once the whole file is created and linked.
    void FinishConstruction(const std::vector<GameObject*>& created);
    // Discards loader-built objects without calling any lifecycle hook (a refused load).
    void DiscardConstruction(const std::vector<GameObject*>& created);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    size_t behaviourCount() const;

    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (!o || !o->IsAlive() || o->constructing_) continue;
            if (!includeInactive && !o->activeInHierarchy()) continue;
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
        }
        return nullptr;
    }
    template <class T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (!o || !o->IsAlive() || o->constructing_) continue;
            if (!includeInactive && !o->activeInHierarchy()) continue;
            o->GetComponents<T>(out);
        }
    }
    // First active object with that name.
    GameObject* Find(const std::string& name) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;

    // Lifecycle plumbing used by GameObject, Component and the scene manager.
    void OnComponentAdded(Component& component);
    void OnActiveChanged(GameObject& object);
    void OnEnabledChanged(Component& component);
    void ScheduleDestroy(GameObject& object, float delaySeconds);
    void ScheduleDestroy(Component& component, float delaySeconds);
    void DestroyNow(GameObject& object);
    void DestroyNow(Component& component);
    void MoveToScene(GameObject& root, Scene* scene);
    void NotifySceneUnloading(Scene& scene);

    // Calls fn on a component, catching and logging what it throws with the object's path.
    template <class F> void Call(Component& c, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            LogHookError(c, hook, e.what());
        } catch (...) {
            LogHookError(c, hook, "unknown exception");
        }
    }

    // Routines.
    RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutines(const Behaviour& owner);
    size_t routineCount() const;
    // Starts a child of the routine that is running now (co_await of a Routine).
    uint64_t StartChildRoutine(Routine::Handle child);
    bool RoutineAlive(uint64_t id) const;

    // Application pause/quit notices reach every behaviour.
    void BroadcastPause(bool paused);
    void BroadcastQuit();

    // Fixed steps taken in the last frame (tests and reports read it).
    int lastFixedSteps() const { return lastFixedSteps_; }

private:
    struct RoutineEntry;
    void RunFixedSteps();
    void RunPendingStarts();
    template <class Hook> void ForEachBehaviour(const char* name, uint8_t pass, Hook hook);
    template <class Hook> void ForEachSystem(Hook hook);
    void RunRoutines(RoutineWait::Kind phase);
    bool ResumeRoutine(RoutineEntry& entry);
    void BeginWait(RoutineEntry& entry);
    void ActivateTree(GameObject& object, bool parentActive);
    void DeactivateTree(GameObject& object);
    void AwakeAndEnable(GameObject& object);
    void DisableComponent(Component& c);
    void DestroyTree(GameObject& object);
    void FinishComponentDestroy(Component& c);
    void ProcessDestroyQueue(bool all);
    void Compact();
    void LogHookError(Component& c, const char* hook, const char* what);

    TimeState time_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_; // creation order; null slots compacted at frame end
    std::vector<Behaviour*> pendingStart_;
    std::vector<Behaviour*> startBatch_; // kept between frames: a steady frame allocates nothing
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unordered_map<std::type_index, EngineSystem*> systemIndex_;
    // systems_ in run order, replaced whole when one is added: a pass keeps the list it began with.
    std::shared_ptr<const std::vector<EngineSystem*>> systemOrder_;
    struct DestroyRequest {
        Object* target;
        std::shared_ptr<bool> alive;
        bool isObject;
        double at;
    };
    std::vector<DestroyRequest> destroyQueue_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    uint64_t nextRoutineId_ = 1;
    RoutineEntry* runningRoutine_ = nullptr;
    bool needsCompact_ = false;
    int lastFixedSteps_ = 0;
    World* previous_ = nullptr;
};

// The active world's scene manager.
inline SceneManager& Scenes() { return World::Current().scenes(); }

} // namespace engine
