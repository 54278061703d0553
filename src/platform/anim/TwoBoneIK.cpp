// TwoBoneIK: law-of-cosines bend at the middle joint, then a swing (and optional twist) at the upper.
#include "platform/anim/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"

namespace engine {

namespace {

Vector3 AnyPerpendicular(const Vector3& v) {
    Vector3 p = glm::cross(v, math::kUp);
    if (glm::length(p) < 1e-6f) p = glm::cross(v, math::kRight);
    return glm::normalize(p);
}

// Turns the upper joint about the reach line so the middle joint faces the hint.
void Twist(Transform& upper, const Vector3& a, const Vector3& b, const Vector3& target, const TwoBoneGoal& goal) {
    Vector3 reach = target - a;
    if (glm::length(reach) < 1e-6f) return;
    Vector3 d = glm::normalize(reach);
    Vector3 toMid = b - a, toHint = goal.hint - a;
    toMid -= d * glm::dot(toMid, d);
    toHint -= d * glm::dot(toHint, d);
    if (glm::length(toMid) < 1e-6f || glm::length(toHint) < 1e-6f) return;
    float angle = math::AngleBetweenRadians(toMid, toHint);
    if (glm::dot(glm::cross(toMid, toHint), d) < 0) angle = -angle;
    upper.SetRotation(glm::angleAxis(angle * std::clamp(goal.hintWeight, 0.0f, 1.0f), d) * upper.rotation());
}

} // namespace

void SolveTwoBoneIK(Transform& upper, Transform& middle, Transform& end, const TwoBoneGoal& goal) {
    const float w = std::clamp(goal.positionWeight, 0.0f, 1.0f);
    if (w > 0) {
        Vector3 a = upper.position(), b = middle.position(), c = end.position();
        Vector3 target = c + (goal.position - c) * w;
        float lab = glm::length(b - a), lbc = glm::length(c - b);
        if (lab > 1e-6f && lbc > 1e-6f) {
            // Keep just inside the reachable shell so the bend axis never vanishes.
            float eps = 1e-4f * (lab + lbc);
            float dist = std::clamp(glm::length(target - a), std::fabs(lab - lbc) + eps, lab + lbc - eps);
            // 1. Bend the middle joint to the interior angle that makes |ac| = dist.
            Vector3 axis = glm::cross(c - a, b - a);
            if (glm::length(axis) < 1e-6f) axis = goal.hintWeight > 0 ? glm::cross(c - a, goal.hint - a) : Vector3(0);
            axis = glm::length(axis) < 1e-6f ? AnyPerpendicular(c - a) : glm::normalize(axis);
            float now = math::AngleBetweenRadians(a - b, c - b);
            float want = std::acos(std::clamp((lab * lab + lbc * lbc - dist * dist) / (2 * lab * lbc), -1.0f, 1.0f));
            middle.SetRotation(glm::angleAxis(want - now, axis) * middle.rotation());
            // 2. Swing the upper joint so the end points at the target.
            Vector3 c2 = end.position();
            if (glm::length(c2 - a) > 1e-6f && glm::length(target - a) > 1e-6f)
                upper.SetRotation(math::FromToRotation(c2 - a, target - a) * upper.rotation());
            // 3. Face the middle joint towards the hint.
            if (goal.hintWeight > 0) Twist(upper, a, middle.position(), target, goal);
        }
    }
    const float rw = std::clamp(goal.rotationWeight, 0.0f, 1.0f);
    if (rw > 0) end.SetRotation(glm::normalize(glm::slerp(end.rotation(), goal.rotation, rw)));
}

} // namespace engine
