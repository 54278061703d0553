// GameObject: a named scene object with a tag, a layer, an active flag and its components.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

class Component;
class Transform;
class Scene;

class GameObject : public Object {
public:
    // Creates an empty object (with its Transform) at the root of the active scene.
    static GameObject& Create(const std::string& name = "GameObject");
    static GameObject& Create(const std::string& name, Scene* scene);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // 0..31 (Layers::kCount); any other number is refused with a logged error, as no mask could hold it.
    void SetLayer(int layer);
    // The id scene files use for this object; unique within its file.
    const std::string& id() const { return id_; }
    void SetId(std::string id) { id_ = std::move(id); }
    // Set when the object was made from a template (scene files save it as an instance).
    const std::string& prefabSource() const { return prefabSource_; }
    void SetPrefabSource(std::string name) { prefabSource_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    // "/Root/Child/Leaf" within its scene; used in every error message about the object.
    std::string Path() const;

    template <class T, class... Args> T& AddComponent(Args&&... args) {
        return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component& AddComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
    }
    template <class T> T* GetComponentInParent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

private:
    friend class World;
    friend class Transform;
    GameObject() = default;
    void SetSceneRecursive(Scene* scene);
    // Hierarchy steps the templates above use without needing Transform's definition.
    GameObject* ParentObject() const;
    size_t ChildCount() const;
    GameObject* ChildObject(size_t index) const;

    std::string name_, tag_ = "Untagged", id_, prefabSource_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // becomes true when the world activates it
    bool constructing_ = false;      // created by a loader; lifecycle waits for activation
    bool destroyScheduled_ = false;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    size_t worldIndex_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

// Destroys at the end of the frame (or after delay game seconds); until then it still works.
void Destroy(GameObject& object, float delaySeconds = 0);
void Destroy(Component& component, float delaySeconds = 0);
// Destroys now, within the current call.
void DestroyImmediate(GameObject& object);
void DestroyImmediate(Component& component);

} // namespace engine

namespace engine {
template <class T> T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->ParentObject())
        if (auto* c = o->GetComponent<T>()) return c;
    return nullptr;
}
template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* c = GetComponent<T>()) return c;
    for (size_t i = 0, n = ChildCount(); i < n; ++i)
        if (auto* c = ChildObject(i)->GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}
template <class T> void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (size_t i = 0, n = ChildCount(); i < n; ++i)
        ChildObject(i)->GetComponentsInChildren<T>(out, includeInactive);
}
} // namespace engine
