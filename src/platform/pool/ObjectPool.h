// ObjectPool: a pool set up in scene data (template and preload), sharing the world's pool for it.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

class Pool;

class ObjectPool : public Behaviour {
    SPOKES_COMPONENT(ObjectPool)
public:
    // Scene data: a template file, or else a live object to copy.
    PrefabRef prefab;
    Ref<GameObject> source;
    int preload = 0; // idle copies made when the pool wakes, kept under this object

    void Visit(FieldVisitor& v) override;
    void Awake() override;

    GameObject* Spawn(Transform* parent = nullptr);
    GameObject* Spawn(const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);
    bool Despawn(GameObject& copy);
    // nullptr (logged) when neither template is set.
    Pool* pool();
};

} // namespace engine
