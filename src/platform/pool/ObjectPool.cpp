// ObjectPool: resolves its template to the world's pool and preloads copies.
#include "platform/pool/ObjectPool.h"

#include "platform/core/Log.h"
#include "platform/pool/PoolSystem.h"

namespace engine {

// Turns a template set in scene data into calls on the world's shared Pool. pool() looks that pool
// up again on each use, so changing the template redirects later calls, and a copy must be
// despawned under the template it was spawned from.
void ObjectPool::Visit(FieldVisitor& v) { v("prefab", prefab)("source", source)("preload", preload); }

void ObjectPool::Awake() {
    if (preload <= 0) return;
    if (Pool* p = pool()) p->Prewarm(preload, &transform());
}

// prefab wins when both are set; a destroyed source counts as unset.
Pool* ObjectPool::pool() {
    if (!prefab.empty()) return &Pools().For(prefab);
    if (GameObject* s = source.Get()) return &Pools().For(*s);
    Log::Error("pool", gameObject().Path() + " [ObjectPool]: no template (set prefab or source)");
    return nullptr;
}

GameObject* ObjectPool::Spawn(Transform* parent) {
    Pool* p = pool();
    return p ? p->Spawn(parent) : nullptr;
}

GameObject* ObjectPool::Spawn(const Vector3& position, const Quaternion& rotation, Transform* parent) {
    Pool* p = pool();
    return p ? p->Spawn(position, rotation, parent) : nullptr;
}

bool ObjectPool::Despawn(GameObject& copy) {
    Pool* p = pool();
    return p && p->Despawn(copy);
}

} // namespace engine
