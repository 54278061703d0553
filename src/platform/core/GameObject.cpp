// GameObject: creation, components, activation and destruction entry points.
#include "platform/core/GameObject.h"

#include <string>

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {

// Holds an object's own state and leaves its lifecycle to the World. Creation and destruction go
// straight to World::Current(), while a changed active flag or a new component is stored here
// first and then reported if a world exists. The hierarchy lives in the Transform, so paths, scene
// changes and child lookups follow its links.
GameObject& GameObject::Create(const std::string& name) { return World::Current().CreateObject(name, nullptr); }
GameObject& GameObject::Create(const std::string& name, Scene* scene) {
    return World::Current().CreateObject(name, scene);
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= Layers::kCount) {
        Log::Error("core", Path() + ": layer " + std::to_string(layer) + " is outside 0.." +
                               std::to_string(Layers::kCount - 1) + "; it stays on layer " + std::to_string(layer_));
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Only activeSelf_ has changed at this point; activeInHierarchy_ is not touched here.
    if (auto* w = World::CurrentOrNull()) w->OnActiveChanged(*this);
}

std::string GameObject::Path() const {
    std::string path;
    // Builds the path from the leaf upwards by prepending: "/Leaf", then "/Child/Leaf", then
    // "/Root/Child/Leaf".
    for (const Transform* t = transform_; t; t = t->parent())
        path = "/" + t->gameObject().name() + path;
    return path;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    // Told last, when the owner is set and the component is in the list, so GetComponent can
    // already find it. The reference c stays valid because the move passes on the pointer, not the
    // component.
    if (auto* w = World::CurrentOrNull()) w->OnComponentAdded(c);
    return c;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (Transform* child : transform_->children())
        child->gameObject().SetSceneRecursive(scene);
}

GameObject* GameObject::ParentObject() const {
    Transform* p = transform_->parent();
    return p ? &p->gameObject() : nullptr;
}
size_t GameObject::ChildCount() const { return transform_->children().size(); }
// The index is not range-checked; it must be below ChildCount().
GameObject* GameObject::ChildObject(size_t index) const { return &transform_->children()[index]->gameObject(); }

void Destroy(GameObject& object, float delaySeconds) { World::Current().ScheduleDestroy(object, delaySeconds); }
void Destroy(Component& component, float delaySeconds) { World::Current().ScheduleDestroy(component, delaySeconds); }
void DestroyImmediate(GameObject& object) { World::Current().DestroyNow(object); }
void DestroyImmediate(Component& component) { World::Current().DestroyNow(component); }

} // namespace engine
