// PoolSystem: finding or making the pool of a template, and returning copies to their pool.
#include "platform/pool/PoolSystem.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace engine {

PoolSystem& Pools() { return World::Current().GetSystem<PoolSystem>(); }

Pool& PoolSystem::For(const PrefabRef& prefab) {
    auto& slot = byPrefab_[prefab.name];
    if (!slot) slot = std::make_unique<Pool>(prefab);
    return *slot;
}

Pool& PoolSystem::For(GameObject& source) {
    // A destroyed source's pool can make nothing more; its copies live on as they are.
    std::erase_if(bySource_, [](const auto& e) { return !e.first; });
    for (auto& [ref, pool] : bySource_)
        if (ref.Get() == &source) return *pool;
    bySource_.emplace_back(Ref<GameObject>(&source), std::make_unique<Pool>(source));
    return *bySource_.back().second;
}

Pool* PoolSystem::PoolOf(const GameObject& copy) {
    for (auto& [name, pool] : byPrefab_)
        if (pool->Owns(copy)) return pool.get();
    for (auto& [ref, pool] : bySource_)
        if (pool->Owns(copy)) return pool.get();
    return nullptr;
}

bool PoolSystem::Despawn(GameObject& copy) {
    if (Pool* pool = PoolOf(copy)) return pool->Despawn(copy);
    Log::Warning("pool", "Despawn: " + copy.Path() + " was not spawned from a pool; left as it is");
    return false;
}

} // namespace engine
