// TrackPoint: one racer's projection onto the centre-line, advancing segment by segment, reported to the ranking.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "race/Player.h"

class TrackPoint : public engine::Behaviour {
    SPOKES_COMPONENT(TrackPoint)
public:
    bool isPlayer = false;
    engine::Ref<engine::GameObject> trackPoint; // marker at the projected point, made at start
    int activeWaypointIndex = 0;
    engine::Vector3 lineStart{0, 0, 0}, lineEnd{0, 0, 0};
    float distanceToEndPoint = 0;
    float distanceToStartPoint = 0;
    Player currentPlayer;

    static constexpr float kSegmentReach = 0.1f;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // The projected point of the last SetPosition.
    engine::Vector3 projected() const { return projected_; }
    // False without a waypoint chain.
    bool SetPosition();
    void SetActiveWaypoint();

private:
    engine::Vector3 projected_{0, 0, 0};
};
