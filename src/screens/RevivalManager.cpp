// RevivalManager: the level's revival points, the last death, and the new rider.
#include "screens/RevivalManager.h"

#include "platform/core/Log.h"
#include "platform/pool/Pool.h"

// Answers three game events to bring a rider back. The first two handlers store the level's spawn
// points and the death's position and objects; RevivePlayer then uses both, so they have to arrive
// before it. The subscriptions last only while the component is enabled.
RevivalManager::RevivalManager() = default;
// Defined here because deleting through the unique_ptr needs engine::Pool as a complete type, and
// the header only declares it.
RevivalManager::~RevivalManager() = default;

void RevivalManager::Visit(engine::FieldVisitor& v) { v("playerPrefab", playerPrefab); }

void RevivalManager::OnEnable() {
    subscriptions_.Add(EventManager::OnGetSpawnPoints, {this, &RevivalManager::CacheSpawnPoints});
    subscriptions_.Add(EventManager::OnPlayerDead, {this, &RevivalManager::CacheObjectsToDisable});
    subscriptions_.Add(EventManager::OnClickRevivePlayer, {this, &RevivalManager::RevivePlayer});
}

void RevivalManager::OnDisable() { subscriptions_.Clear(); }

void RevivalManager::CacheSpawnPoints(const EventManager::TransformList& points) { levelSpawnPoints = points; }

void RevivalManager::CacheObjectsToDisable(engine::Vector3 playerPosition,
                                           const EventManager::GameObjectList& toDisable) {
    playerPos = playerPosition;
    objsToDisable = toDisable;
}

int RevivalManager::Nearest(const EventManager::TransformList& points, const engine::Vector3& from) {
    int best = -1;
    float bestD = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const engine::Transform* t = points[i].Get();
        if (!t) continue;
        const float d = glm::length(t->position() - from);
        // The best < 0 test accepts the first live point whatever its distance. Distances 8, 3, 3
        // give index 1.
        if (best < 0 || d < bestD) best = static_cast<int>(i), bestD = d;
    }
    return best;
}

void RevivalManager::RevivePlayer() {
    // Runs before the point search, so these objects go off even when no rider can be placed.
    for (auto& o : objsToDisable)
        if (engine::GameObject* g = o.Get()) g->SetActive(false);
    const int i = Nearest(levelSpawnPoints, playerPos);
    if (i < 0) {
        engine::Log::Warning("screens", "revive: this level has no revival points");
        return;
    }
    nearestSpawnPoint = levelSpawnPoints[static_cast<size_t>(i)];
    const engine::Transform& at = *nearestSpawnPoint;
    // Made at the first revive and then kept; a later change to playerPrefab has no effect on it.
    if (!pool_) pool_ = std::make_unique<engine::Pool>(playerPrefab);
    lastRider_.Reset(pool_->Spawn(at.position(), at.rotation(), nullptr));
}
