// ObstacleCollisionHandler: on early levels (LevelNo below collision_level) obstacles only deflect the bicycle.
#pragma once
#include "platform/core/Component.h"

class ObstacleCollisionHandler : public engine::Behaviour {
    SPOKES_COMPONENT(ObstacleCollisionHandler)
public:
    void OnEnable() override;
    void OnDisable() override;
    void HandleObstacleCollisions();
};
