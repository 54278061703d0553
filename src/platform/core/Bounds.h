// Bounds: an axis-aligned box (centre and half size), as colliders and meshes report them.
#pragma once
#include "platform/core/Math.h"

namespace engine {

struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0}; // half the size

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vector3& lo, const Vector3& hi) { return Bounds((lo + hi) * 0.5f, hi - lo); }

    Vector3 size() const { return extents * 2.0f; }
    // Radius of the sphere around the box (culling).
    float Radius() const { return glm::length(extents); }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Contains(const Vector3& p) const { return glm::all(glm::lessThanEqual(glm::abs(p - center), extents)); }
    bool Intersects(const Bounds& o) const {
        return glm::all(glm::lessThanEqual(glm::abs(o.center - center), extents + o.extents));
    }
    // Squared distance from p to the box; 0 inside.
    float SqrDistance(const Vector3& p) const {
        Vector3 d = glm::max(glm::abs(p - center) - extents, Vector3(0));
        return glm::dot(d, d);
    }
    void Encapsulate(const Vector3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
    bool operator==(const Bounds&) const = default;
};

} // namespace engine
