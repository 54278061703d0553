// Player: the record's fields for scene data (debug components list records).
#include "race/Player.h"

#include "platform/serial/FieldVisitor.h"

void Player::Visit(engine::FieldVisitor& v) {
    v("name", name)("activeWaypointIndex", activeWaypointIndex)("distanceToWaypoint", distanceToWaypoint);
    v("isPlayer", isPlayer);
}
