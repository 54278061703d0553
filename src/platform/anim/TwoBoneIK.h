// TwoBoneIK: bends a joint chain (upper, middle, end) so its end reaches a goal, like an arm or a leg.
#pragma once
#include "platform/core/Math.h"

namespace engine {

class Transform;

struct TwoBoneGoal {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    float positionWeight = 0; // 0 keeps the animated pose, 1 reaches the goal
    float rotationWeight = 0;
    // Where the middle joint should point (knee forward, elbow out); used when hintWeight > 0.
    Vector3 hint{0, 0, 0};
    float hintWeight = 0;
};

// Rotates upper and middle (in world space) so end lands on the goal, or points at it at
// full stretch when it is out of reach; bone lengths never change. Then turns end towards
// the goal rotation.
void SolveTwoBoneIK(Transform& upper, Transform& middle, Transform& end, const TwoBoneGoal& goal);

} // namespace engine
