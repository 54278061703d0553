// TrackPoint: projecting the racer onto its segment, stepping segments and feeding the ranking.
#include "race/TrackPoint.h"

#include <algorithm>
#include <limits>

#include "flow/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"
#include "race/RankManager.h"
#include "race/WaypointsManager.h"

// Follows one racer along the waypoint chain. Each frame Update projects the racer onto its
// current segment, lets SetActiveWaypoint move the index by at most one, and passes index and
// distance to RankManager. SetPosition must run first, because the distances are measured from the
// segment ends and projection it leaves in the members.
void TrackPoint::Visit(engine::FieldVisitor& v) { v("isPlayer", isPlayer); }

void TrackPoint::Start() {
    engine::GameObject& marker = engine::GameObject::Create("TrackPoint_" + gameObject().name(), gameObject().scene());
    trackPoint.Reset(&marker);
    if (isPlayer) RankManager::playerName = gameObject().name();
    // RankManager keys its records by this name, so racers need distinct names to keep separate
    // places.
    currentPlayer = Player{gameObject().name(), 0, 0, isPlayer};
}

void TrackPoint::Update() {
    // Without waypoints nothing is reported, and the ranking keeps this racer's previous record.
    if (!SetPosition()) return;
    SetActiveWaypoint();
    currentPlayer.activeWaypointIndex = activeWaypointIndex;
    currentPlayer.distanceToWaypoint = distanceToEndPoint;
    if (RankManager* ranking = RankManager::instance.Get()) ranking->SetRank(currentPlayer);
}

bool TrackPoint::SetPosition() {
    WaypointsManager* chain = WaypointsManager::instance.Get();
    if (!chain || chain->count() == 0) return false;
    const int last = chain->count() - 1;
    activeWaypointIndex = std::clamp(activeWaypointIndex, 0, last);
    lineStart = chain->Position(activeWaypointIndex);
    // The final waypoint has no successor, so its segment shrinks to a point and the projection
    // becomes that point.
    lineEnd = activeWaypointIndex < last ? chain->Position(activeWaypointIndex + 1) : lineStart;

    // Runs from end to start; the sign cancels because d enters the projection twice.
    engine::Vector3 d = lineStart - lineEnd;
    const float len = glm::length(d);
    d = len > 1e-5f ? d / len : engine::Vector3(0);
    const engine::Vector3 v = transform().position() - lineStart;
    const float dd = glm::dot(d, d);
    engine::Vector3 p =
        lineStart + (dd < std::numeric_limits<float>::min() ? engine::Vector3(0) : d * (glm::dot(v, d) / dd));
    // Only x and z are held inside the segment; the height is left as projected.
    p.x = std::clamp(p.x, std::min(lineStart.x, lineEnd.x), std::max(lineStart.x, lineEnd.x));
    p.z = std::clamp(p.z, std::min(lineStart.z, lineEnd.z), std::max(lineStart.z, lineEnd.z));
    projected_ = p;
    if (engine::GameObject* marker = trackPoint.Get()) marker->transform().SetPosition(p);
    if (isPlayer) EventManager::DoFireToggleCurrentProgress(p);
    return true;
}

void TrackPoint::SetActiveWaypoint() {
    distanceToEndPoint = glm::length(lineEnd - projected_);
    distanceToStartPoint = glm::length(lineStart - projected_);
    const int last = WaypointsManager::instance ? WaypointsManager::instance->count() - 1 : 0;
    // The end is tested first, so a projection within reach of both ends never steps back.
    if (distanceToEndPoint <= kSegmentReach) {
        // With 5 waypoints last is 4 and the index stops at 3, whose segment already ends at the
        // final waypoint.
        if (activeWaypointIndex < last - 1) ++activeWaypointIndex;
    } else if (distanceToStartPoint <= kSegmentReach) {
        if (activeWaypointIndex > 0) --activeWaypointIndex;
    }
}
