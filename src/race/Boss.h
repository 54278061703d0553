// Boss: the boss rider's speed: a start ramp, then fast while the player leads and slow otherwise.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class SplineFollower;
}

class Boss : public engine::Behaviour {
    SPOKES_COMPONENT(Boss)
public:
    engine::Ref<engine::Transform> player; // the player's bicycle (the scene's, when not authored)
    float maxSpeed = 10;
    float minSpeed = 10;
    float timeToReachMaxSpeed = 5; // length of the start ramp, and rate of later changes
    float maxDistanceToPlayer = 5;
    engine::Ref<engine::SplineFollower> bossSpline;
    int currentPlayerPos = 0;
    bool canStartBossLoop = false;

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void SetCurrentPlayerPosition(int currentPos);
    void StartBossBike();

private:
    engine::Routine BeginSpeedControl();
};
