// Player: the ranking record of one racer (the player or a computer rider).
#pragma once
#include <string>

namespace engine {
class FieldVisitor;
}

struct Player {
    std::string name; // the racer's scene-object name, unique per level
    int activeWaypointIndex = 0;
    float distanceToWaypoint = 0; // remaining distance to the current segment's end
    bool isPlayer = false;

    void Visit(engine::FieldVisitor& v);
};
