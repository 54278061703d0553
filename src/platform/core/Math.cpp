// Math: Euler conversions (z, then x, then y), look rotations and matrix helpers.
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

// Builds and takes apart rotations as quaternions, with angles in degrees at the interface and
// radians inside. Euler composes three AngleAxis turns and ToEuler reverses that order. Inputs too
// short to give a direction yield the identity rather than a division by almost zero.
Quaternion AngleAxis(float degrees, const Vector3& axis) {
    float len = glm::length(axis);
    if (len < 1e-6f) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

// The rightmost factor acts first, so z is applied before x and x before y.
Quaternion Euler(const Vector3& d) { return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward); }

static float Wrap360(float deg) {
    // fmod keeps the sign of its input: -90 stays -90 here and becomes 270 on the next line.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0; // keep 359.99998 from showing instead of 0
    return r;
}

Vector3 ToEuler(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    Vector3 f = q * kForward, r = q * kRight, u = q * kUp;
    // For this turn order f.y is -sin(x); the clamp keeps rounding from pushing asin out of its
    // domain and giving NaN.
    float sx = std::clamp(-f.y, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near the poles cos(x) is almost zero, so f.x, f.z, r.y and u.y all vanish and atan2 would
    // return noise.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    } else { // looking straight up or down: put the whole turn into y
        y = std::atan2(-r.z, r.x);
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Identity();
    Vector3 f = forward / len;
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) { // up parallel to forward: pick any perpendicular
        r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kRight, f);
    }
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    // The columns are where the right, up and forward axes land; u is recomputed, so the given up
    // need not be perpendicular to forward.
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-6f || lt < 1e-6f) return Identity();
    Vector3 a = from / lf, b = to / lt;
    float d = glm::dot(a, b);
    // Here 1 + d and the cross product both approach zero, leaving nothing to normalize below.
    if (d < -0.999999f) { // opposite: half a turn about any perpendicular axis
        Vector3 axis = glm::cross(kRight, a);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(kUp, a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = glm::cross(a, b);
    // Half-angle form without trigonometry: at 90 degrees d is 0 and c has length 1, so
    // normalizing gives 0.7071 for both, a half angle of 45.
    return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so abs picks the shorter way round.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // The cutoff makes angles below about 0.16 degrees read as exactly 0.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Matrix4 TRS(const Vector3& p, const Quaternion& q, const Vector3& s) {
    Matrix4 m = glm::mat4_cast(q);
    // Scaling the columns applies scale before rotation; the translation in the last column stays
    // unscaled.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vector4(p, 1);
    return m;
}

} // namespace engine::math
