// SpawnPointHandler: publishes its own transform and every transform below it as the level's revival points.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

class SpawnPointHandler : public engine::Behaviour {
    SPOKES_COMPONENT(SpawnPointHandler)
public:
    // Filled when the level scene has been created: own transform first, then depth-first.
    std::vector<engine::Ref<engine::Transform>> spawnPoints;

    void Start() override;
};
