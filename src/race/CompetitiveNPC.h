// CompetitiveNPC: a rider that chases a player who has passed it and waits for one it leads.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class SplineFollower;
}

class CompetitiveNPC : public engine::Behaviour {
    SPOKES_COMPONENT(CompetitiveNPC)
public:
    engine::Ref<engine::Transform> player; // the player's bicycle, found at creation
    float maxSpeed = 30;                   // randomised at creation
    float minSpeed = 10;                   // the follower's speed at creation
    float timeToReachMaxSpeed = 3;         // delay after the start, and rate of speed changes
    float maxDistanceToPlayer = 5;         // nearer than this the speed is left alone
    engine::Ref<engine::SplineFollower> spline;
    engine::Vector3 dir{0, 0, 0};
    float dot = 0;
    bool isPlayerAhead = false;
    bool canStartLoop = false;

    static constexpr float kShareOfCompetitors = 0.75f;
    static constexpr float kEaseOffProgress = 0.9f;

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void StartNpcBike();

private:
    engine::Routine BeginSpeedControl();
    void FindPlayer();
};
