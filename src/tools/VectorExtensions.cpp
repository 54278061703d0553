// VectorExtensions: rotation, angle normalisation and clamping.
#include "tools/VectorExtensions.h"

#include <algorithm>
#include <cmath>

namespace Keldrin::Tools {

// Turns 2D vectors, compares headings as Euler angles and clamps angles, all in degrees. Two
// directions are compared by building a look rotation for each, converting both to Euler angles
// and normalising the difference.
VectorExtensions::Vector2 VectorExtensions::Rotate(Vector2 vector, float degrees) {
    const float theta = degrees * 0.017453292f;
    const float c = std::cos(theta), s = std::sin(theta);
    return {vector.x * c - vector.y * s, vector.x * s + vector.y * c};
}

// Corrects by one turn at most, so only inputs from -540 to 540 are sure to land within -180 to
// 180.
static float NormalizeOne(float a) {
    if (a > 180.0f) return a - 360.0f;
    if (a < -180.0f) return a + 360.0f;
    return a;
}

VectorExtensions::Vector3 VectorExtensions::NormalizeAngle(Vector3 e) {
    return {NormalizeOne(e.x), NormalizeOne(e.y), NormalizeOne(e.z)};
}

VectorExtensions::Vector3 VectorExtensions::AngleFormOtherEuler(Vector3 eulerA, Vector3 eulerB) {
    // The difference of two normalised angles can still reach 360, hence the outer call: from 170
    // to -170 is -340, which becomes 20.
    return NormalizeAngle(NormalizeAngle(eulerB) - NormalizeAngle(eulerA));
}

VectorExtensions::Vector3 VectorExtensions::AngleFormOtherDirection(Vector3 directionA, Vector3 directionB) {
    // A direction of almost no length has no heading, so the difference counts as zero.
    if (glm::length(directionA) <= 1e-5f || glm::length(directionB) <= 1e-5f) return {0, 0, 0};
    return AngleFormOtherDirection(directionA, directionB, engine::math::kUp);
}

VectorExtensions::Vector3 VectorExtensions::AngleFormOtherDirection(Vector3 directionA, Vector3 directionB,
                                                                    Vector3 up) {
    using namespace engine::math;
    return AngleFormOtherEuler(ToEuler(LookRotation(directionA, up)), ToEuler(LookRotation(directionB, up)));
}

float VectorExtensions::ClampAngle(float angle, float min, float max) {
    if (std::isnan(angle)) return min;
    // Whole turns in one step: the same result as adding 360 in a loop, without looping on huge input.
    double a = angle;
    // For 725, ceil(365 / 360) is 2, so two turns come off and 5 is left.
    if (a > 360.0) a -= 360.0 * std::ceil((a - 360.0) / 360.0);
    if (a < -360.0) a += 360.0 * std::ceil((-360.0 - a) / 360.0);
    // Infinity minus infinity above gives NaN, which clamp could not order.
    if (!std::isfinite(a)) a = angle; // an infinite angle clamps to the nearer bound
    return std::clamp(static_cast<float>(a), min, max);
}

std::string VectorExtensions::ToStringColor(bool value) {
    return value ? "<color=green>YES</color>" : "<color=red>NO</color>";
}

} // namespace Keldrin::Tools
