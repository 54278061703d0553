// Component and Behaviour: the pieces attached to scene objects, and the hooks the engine calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;     // physics module
struct Collision;   // physics module
class FieldVisitor; // serial module

// Every concrete component names itself once; the registry and scene files use the name.
#define SPOKES_COMPONENT(Class)                                                                                        \
public:                                                                                                                \
    static constexpr const char* kTypeName = #Class;                                                                   \
    const char* TypeName() const override { return kTypeName; }                                                        \
                                                                                                                       \
private:

class Component : public Object {
public:
    ~Component() override;

    virtual const char* TypeName() const = 0;
    // Lists the fields scene data may set; the same function reads and writes files.
    virtual void Visit(FieldVisitor&) {}

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    bool CompareTag(const std::string& tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

    // Lifecycle, in the order the engine calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual bool IsBehaviour() const { return false; }

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false; // OnEnable ran without a matching OnDisable
    bool destroyScheduled_ = false;
};

class Behaviour : public Component {
public:
    ~Behaviour() override;
    bool IsBehaviour() const override { return true; }

    virtual void Start() {}
    // The base versions note that the class does not use the pass, so the world stops calling it.
    virtual void Update() { passes_ &= static_cast<uint8_t>(~kUpdatePass); }
    virtual void FixedUpdate() { passes_ &= static_cast<uint8_t>(~kFixedUpdatePass); }
    virtual void LateUpdate() { passes_ &= static_cast<uint8_t>(~kLateUpdatePass); }

    // Physics callbacks, sent to every behaviour on the collider's object.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Runs the routine at once until its first wait; it lives while this object is active.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    bool started() const { return started_; }

private:
    friend class World;
    static constexpr uint8_t kUpdatePass = 1, kFixedUpdatePass = 2, kLateUpdatePass = 4;
    bool started_ = false;
    uint8_t passes_ = kUpdatePass | kFixedUpdatePass | kLateUpdatePass; // passes the class may use
    size_t listIndex_ = SIZE_MAX;                                       // slot in the world's behaviour list
};

} // namespace engine

#include "platform/core/GameObject.h" // the template bodies need GameObject
#include "platform/core/Transform.h"

namespace engine {
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
} // namespace engine
