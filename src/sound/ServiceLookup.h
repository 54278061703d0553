// ServiceLookup: how a scene service's static entry finds its instance: the one registered when it was created,
// else the first one among the loaded scene objects, then remembered.
#pragma once
#include "platform/core/Object.h"
#include "platform/core/World.h"

// Gameplay asks for a service many times a second. A search of the whole world that found nothing is not
// repeated until something could have changed the answer: another scene loaded, or a service of this kind came
// or went.
template <class T> class ServiceLookup {
public:
    T* Get() {
        if (T* registered = instance_.Get()) return registered;
        engine::World* world = engine::World::CurrentOrNull();
        if (!world) return nullptr;
        const int loads = world->scenes().scenesLoadedTotal();
        if (missing_ && missingIn_ == world && missingAtLoads_ == loads && missingAtChanges_ == changes_)
            return nullptr;
        ++searches_;
        instance_.Reset(world->FindObjectOfType<T>());
        missing_ = !instance_;
        missingIn_ = world;
        missingAtLoads_ = loads;
        missingAtChanges_ = changes_;
        return instance_.Get();
    }
    void Register(T& service) {
        instance_.Reset(&service);
        ++changes_;
    }
    void Forget(T& service) {
        if (instance_.Get() == &service) instance_.Reset();
        ++changes_;
    }
    // How many times the loaded scenes were searched (for tests and benchmarks).
    unsigned searches() const { return searches_; }

private:
    engine::Ref<T> instance_;
    bool missing_ = false;
    const engine::World* missingIn_ = nullptr;
    int missingAtLoads_ = 0;
    unsigned missingAtChanges_ = 0, changes_ = 0;
    unsigned searches_ = 0;
};
