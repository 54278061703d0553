// BoxCollider: box geometry in world space: half sizes, bounds and the nearest point.
#include "platform/physics/BoxCollider.h"

#include "platform/serial/FieldVisitor.h"

namespace engine {

// Answers geometry questions for a box from its centre, size and the object's world scale: world
// bounds, the nearest point, and the shape description. HalfExtents feeds these three and takes
// absolute values, so a mirrored scale still gives extents of zero or more.
Vector3 BoxCollider::HalfExtents() const { return glm::abs(size * WorldScale()) * 0.5f; }

Bounds BoxCollider::bounds() const {
    glm::mat3 r = glm::mat3_cast(transform().rotation());
    Vector3 h = HalfExtents();
    Vector3 e(0);
    // Each rotated axis adds its absolute reach: half sizes (2, 1, 1) turned 90 degrees about z
    // give e = (1, 2, 1).
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            e[row] += std::abs(r[col][row]) * h[col];
    return Bounds(transform().TransformPoint(center), e * 2.0f);
}

Vector3 BoxCollider::ClosestPoint(const Vector3& p) const {
    Vector3 c = transform().TransformPoint(center);
    Quaternion q = transform().rotation();
    Vector3 h = HalfExtents();
    Vector3 local = glm::inverse(q) * (p - c);
    Vector3 clamped = glm::clamp(local, -h, h);
    // An unchanged clamp means p lies inside the box.
    if (clamped == local) return p;
    return c + q * clamped;
}

bool BoxCollider::Describe(ShapeDesc& out, bool) const {
    out.kind = ShapeDesc::Kind::Box;
    out.halfExtents = HalfExtents();
    out.position = center * WorldScale();
    return true;
}

ColliderShapeKey BoxCollider::shapeKey() const { return {ShapeDesc::Kind::Box, center, Vector4(size, 0), false, 0}; }

void BoxCollider::Visit(FieldVisitor& v) {
    Collider::Visit(v);
    v("center", center)("size", size);
}

} // namespace engine
