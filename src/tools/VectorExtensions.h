// VectorExtensions: component-wise vector edits and Euler-angle arithmetic in degrees.
#pragma once
#include <string>

#include "platform/core/Math.h"

namespace Keldrin::Tools {

// Static helpers that take vectors by value and return new ones, so a caller's vector changes only
// when it assigns the result. The inline functions set, add to or scale one component and copy the
// rest, and the functions defined elsewhere handle rotation, Euler angles and clamping in degrees.
// The class has no fields, so calls share no state here and can come in any order.
class VectorExtensions {
public:
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;

    static Vector2 WithX(Vector2 v, float x) { return {x, v.y}; }
    static Vector2 WithY(Vector2 v, float y) { return {v.x, y}; }
    static Vector3 WithX(Vector3 v, float x) { return {x, v.y, v.z}; }
    static Vector3 WithY(Vector3 v, float y) { return {v.x, y, v.z}; }
    static Vector3 WithZ(Vector3 v, float z) { return {v.x, v.y, z}; }
    // The ReplaceOnly functions forward to the With functions of the same axis, so a change to
    // WithX or its siblings changes both names.
    static Vector2 ReplaceXOnly(Vector2 v, float x) { return WithX(v, x); }
    static Vector2 ReplaceYOnly(Vector2 v, float y) { return WithY(v, y); }
    static Vector3 ReplaceXOnly(Vector3 v, float x) { return WithX(v, x); }
    static Vector3 ReplaceYOnly(Vector3 v, float y) { return WithY(v, y); }
    static Vector3 ReplaceZOnly(Vector3 v, float z) { return WithZ(v, z); }

    static Vector2 PlusX(Vector2 v, float x) { return {v.x + x, v.y}; }
    static Vector2 PlusY(Vector2 v, float y) { return {v.x, v.y + y}; }
    static Vector3 PlusX(Vector3 v, float x) { return {v.x + x, v.y, v.z}; }
    static Vector3 PlusY(Vector3 v, float y) { return {v.x, v.y + y, v.z}; }
    static Vector3 PlusZ(Vector3 v, float z) { return {v.x, v.y, v.z + z}; }

    static Vector2 TimesX(Vector2 v, float x) { return {v.x * x, v.y}; }
    static Vector2 TimesY(Vector2 v, float y) { return {v.x, v.y * y}; }
    static Vector3 TimesX(Vector3 v, float x) { return {v.x * x, v.y, v.z}; }
    static Vector3 TimesY(Vector3 v, float y) { return {v.x, v.y * y, v.z}; }
    static Vector3 TimesZ(Vector3 v, float z) { return {v.x, v.y, v.z * z}; }

    // Counter-clockwise by degrees.
    static Vector2 Rotate(Vector2 vector, float degrees);
    // Drops z without any projection or scaling: (3, 4, 9) becomes (3, 4).
    static Vector2 To2(Vector3 vector) { return {vector.x, vector.y}; }
    // The result points from the first argument to the second: (1, 2) and (4, 6) give (3, 4).
    // Swapping the arguments flips the sign.
    static Vector2 Difference(Vector2 vector, Vector2 otherVector) { return otherVector - vector; }
    static Vector3 Difference(Vector3 vector, Vector3 otherVector) { return otherVector - vector; }

    // One correction per component into (-180, 180]-ish: 540 stays 180, it does not loop.
    static Vector3 NormalizeAngle(Vector3 eulerAngle);
    static Vector3 AngleFormOtherEuler(Vector3 eulerA, Vector3 eulerB);
    // Zero when either direction is (nearly) zero.
    static Vector3 AngleFormOtherDirection(Vector3 directionA, Vector3 directionB);
    static Vector3 AngleFormOtherDirection(Vector3 directionA, Vector3 directionB, Vector3 up);
    // Into [-360, 360] by whole turns, then clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);

    static std::string ToStringColor(bool value);
};

} // namespace Keldrin::Tools
