// Singleton<T>: a base for components there is one of; the first found or a new one on demand.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/serial/FieldVisitor.h"

namespace Keldrin::Tools {

template <class T> class Singleton : public engine::Behaviour {
public:
    bool isPersistent = false;

    // The recorded instance, else the first active T in the loaded scenes, else a new object named after
    // the type holding a new T.
    static T* Ins() {
        if (T* known = _instance.Get()) return known;
        engine::World* world = engine::World::CurrentOrNull();
        if (!world) return nullptr;
        T* found = world->template FindObjectOfType<T>();
        if (!found) found = &engine::GameObject::Create(TypeNameOf()).template AddComponent<T>();
        _instance.Reset(found);
        return found;
    }
    static bool HasInstance() { return static_cast<bool>(_instance); }

    void Visit(engine::FieldVisitor& v) override { v("isPersistent", isPersistent); }

    void Awake() override {
        if (T* other = _instance.Get(); other && other != this) {
            engine::Destroy(gameObject());
            return;
        }
        _instance.Reset(static_cast<T*>(this));
        if (isPersistent) engine::Scenes().DontDestroyOnLoad(gameObject());
    }

    void OnDestroy() override {
        if (_instance.Get() == this) _instance.Reset();
    }

private:
    static std::string TypeNameOf() {
        if constexpr (requires { T::kTypeName; })
            return T::kTypeName;
        else
            return "Singleton";
    }
    static inline engine::Ref<T> _instance;
};

} // namespace Keldrin::Tools
