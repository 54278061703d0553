// Level: holds the level's bicycle still until the player's first touch, then starts the ride.
#pragma once
#include "platform/core/Component.h"
#include "platform/serial/FieldVisitor.h"

class Level : public engine::Behaviour {
    SPOKES_COMPONENT(Level)
public:
    engine::Ref<engine::Behaviour> bicycleController;
    bool hasStartedLevel = false;

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // First touch only: enables the bicycle and raises OnLevelStarted.
    void StartLevel();
};
