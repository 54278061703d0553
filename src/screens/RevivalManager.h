// RevivalManager: puts a new rider at the level's revival point nearest to where the last one died.
#pragma once
#include <memory>
#include <vector>

#include "flow/EventManager.h"
#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {
class Pool;
}

class RevivalManager : public engine::Behaviour {
    SPOKES_COMPONENT(RevivalManager)
public:
    engine::PrefabRef playerPrefab{"Player"};
    engine::Vector3 playerPos{0, 0, 0};
    engine::Ref<engine::Transform> nearestSpawnPoint;
    EventManager::GameObjectList objsToDisable;
    EventManager::TransformList levelSpawnPoints;

    RevivalManager();
    ~RevivalManager() override;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void CacheSpawnPoints(const EventManager::TransformList& points);
    void CacheObjectsToDisable(engine::Vector3 playerPosition, const EventManager::GameObjectList& toDisable);
    void RevivePlayer();

    // The point nearest to `from`; on equal distances the earlier one. -1 when there is none.
    static int Nearest(const EventManager::TransformList& points, const engine::Vector3& from);

    engine::GameObject* lastRider() const { return lastRider_.Get(); }

private:
    ScopedSubscriptions subscriptions_;
    std::unique_ptr<engine::Pool> pool_;
    engine::Ref<engine::GameObject> lastRider_;
};
