// Math: the engine's vector and rotation types (GLM), the conversions and the small helpers every module shares.
#pragma once
#define GLM_FORCE_SILENT_WARNINGS
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline const Vector3 kRight{1, 0, 0};
inline const Vector3 kUp{0, 1, 0};
inline const Vector3 kForward{0, 0, 1};

inline Quaternion Identity() { return Quaternion(1, 0, 0, 0); }
// Degrees; applied z, then x, then y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
// Inverse of Euler, each angle in [0, 360).
Vector3 ToEuler(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose z axis is forward and whose y axis is as close to up as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

// The scalar and vector helpers every module shares; each is defined here only.
inline float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// Lerp and Slerp clamp t to [0, 1]; LerpUnclamped runs past either end.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, Clamp01(t)); }
// Normalised linear blend along the shorter arc; t clamped to [0, 1].
inline Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    const float s = Clamp01(t);
    const Quaternion to = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(a * (1 - s) + to * s);
}
// Zero for a vector shorter than 1e-5, so a near-zero direction never blows up.
inline Vector3 Normalize(const Vector3& v) {
    const float len = glm::length(v);
    return len < 1e-5f ? Vector3(0) : v / len;
}
// acos(clamp(a.b / (|a||b|), -1, 1)); 0 when either vector is (nearly) zero.
inline float AngleBetweenRadians(const Vector3& a, const Vector3& b) {
    const float denom = glm::length(a) * glm::length(b);
    if (denom < 1e-15f) return 0;
    return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f));
}
// In degrees.
inline float AngleBetween(const Vector3& a, const Vector3& b) { return AngleBetweenRadians(a, b) * kRad2Deg; }
// Whether bit layer of mask is set; a layer outside 0..31 is in no mask.
inline bool InMask(int mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }

} // namespace math
} // namespace engine
