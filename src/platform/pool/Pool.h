// Pool: copies of one template; Spawn hands out an idle copy or makes one, Despawn takes it back.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

class GameObject;
class Transform;

class Pool {
public:
    // A template file, or a live object (often an inactive one kept in the scene) to copy.
    explicit Pool(PrefabRef prefab);
    explicit Pool(GameObject& source);

    // Active copy under parent. Without a pose it takes the pose a fresh copy has there.
    // nullptr (logged) when the template cannot be copied.
    GameObject* Spawn(Transform* parent = nullptr);
    GameObject* Spawn(const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);
    // Deactivates a copy this pool handed out and keeps it for the next Spawn; false for
    // anything else. Despawning an idle copy again does nothing.
    bool Despawn(GameObject& copy);
    bool Owns(const GameObject& copy) const;
    // Makes idle copies ahead of need, under parent.
    void Prewarm(int count, Transform* parent = nullptr);
    // Destroys the idle copies.
    void Clear();

    size_t idleCount() const;
    size_t activeCount() const;
    const std::string& label() const { return label_; }
    bool sourceAlive() const { return prefab_.empty() ? static_cast<bool>(source_) : true; }

private:
    GameObject* Take(Transform* parent, const Vector3* position, const Quaternion* rotation);
    GameObject* Make(Transform* parent, const Vector3* position, const Quaternion* rotation);
    void Prune() const;

    PrefabRef prefab_;
    Ref<GameObject> source_;
    std::string label_;
    mutable std::vector<Ref<GameObject>> idle_, out_;
    // Local pose of a fresh copy under its parent, given back to reused ones.
    bool haveRest_ = false;
    Vector3 restPosition_{0, 0, 0}, restScale_{1, 1, 1};
    Quaternion restRotation_{1, 0, 0, 0};
};

} // namespace engine
