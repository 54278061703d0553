// PoolSystem: the world's pools, one per template, so any code can spawn and despawn by template.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/pool/Pool.h"

namespace engine {

class PoolSystem final : public EngineSystem {
public:
    Pool& For(const PrefabRef& prefab);
    Pool& For(GameObject& source);

    GameObject* Spawn(const PrefabRef& prefab, Transform* parent = nullptr) { return For(prefab).Spawn(parent); }
    GameObject* Spawn(const PrefabRef& prefab, const Vector3& position, const Quaternion& rotation,
                      Transform* parent = nullptr) {
        return For(prefab).Spawn(position, rotation, parent);
    }
    GameObject* Spawn(GameObject& source, Transform* parent = nullptr) { return For(source).Spawn(parent); }
    GameObject* Spawn(GameObject& source, const Vector3& position, const Quaternion& rotation,
                      Transform* parent = nullptr) {
        return For(source).Spawn(position, rotation, parent);
    }
    // Returns a copy to the pool that made it; anything else is refused with a warning and
    // left as it is.
    bool Despawn(GameObject& copy);
    Pool* PoolOf(const GameObject& copy);

private:
    std::map<std::string, std::unique_ptr<Pool>> byPrefab_;
    std::vector<std::pair<Ref<GameObject>, std::unique_ptr<Pool>>> bySource_;
};

// The current world's pools.
PoolSystem& Pools();

} // namespace engine
