// ObstacleCollisionHandler: the early-level keep-alive rule.
#include "rider/ObstacleCollisionHandler.h"

#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/World.h"
#include "rider/BicycleController.h"

using Keldrin::Tools::GlobalPrefs;

void ObstacleCollisionHandler::OnEnable() {
    EventManager::OnLevelLoaded.Subscribe({this, &ObstacleCollisionHandler::HandleObstacleCollisions});
}

void ObstacleCollisionHandler::OnDisable() {
    EventManager::OnLevelLoaded.Unsubscribe({this, &ObstacleCollisionHandler::HandleObstacleCollisions});
}

void ObstacleCollisionHandler::HandleObstacleCollisions() {
    if (GlobalPrefs::LevelNo() >= RemoteConfig::collision_level) return;
    // The bicycle waits disabled for the first touch, so look among inactive ones too.
    if (auto* bike = engine::World::Current().FindObjectOfType<BicycleController>(true))
        bike->settings.canKeepAlive = true;
}
