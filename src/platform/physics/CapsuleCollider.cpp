// CapsuleCollider: capsule geometry in world space: the cap segment, bounds and the nearest point.
#include "platform/physics/CapsuleCollider.h"

#include "platform/serial/FieldVisitor.h"

namespace engine {

// Places a capsule in world space and answers questions about it. The bounds and nearest-point
// queries and the shape description first reduce the fields to a radius and the two cap centres
// here; the shape key copies the raw fields. The radius takes the larger scale across the axis,
// and the half segment is clamped at zero, so a height below the diameter gives a sphere. With
// radius 0.5, height 2 and scale 1, the centres lie 0.5 either side of the middle.
void CapsuleCollider::WorldSegment(float& r, Vector3& a, Vector3& b) const {
    Vector3 s = glm::abs(WorldScale());
    int axis = Axis();
    r = radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float half = std::max(0.0f, height * s[axis] * 0.5f - r);
    Vector3 dir(0);
    dir[axis] = 1;
    dir = transform().rotation() * dir;
    Vector3 c = transform().TransformPoint(center);
    a = c - dir * half;
    b = c + dir * half;
}

Bounds CapsuleCollider::bounds() const {
    float r;
    Vector3 a, b;
    WorldSegment(r, a, b);
    return Bounds::FromMinMax(glm::min(a, b) - Vector3(r), glm::max(a, b) + Vector3(r));
}

Vector3 CapsuleCollider::ClosestPoint(const Vector3& p) const {
    float r;
    Vector3 a, b;
    WorldSegment(r, a, b);
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A sphere-like capsule has a segment of zero length, so t stays 0 instead of dividing by
    // zero.
    float t = len2 > 1e-12f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vector3 q = a + ab * t;
    Vector3 d = p - q;
    float len = glm::length(d);
    // This also catches p lying on the segment, so the division below never sees a zero length.
    if (len <= r) return p;
    return q + d * (r / len);
}

bool CapsuleCollider::Describe(ShapeDesc& out, bool) const {
    float r;
    Vector3 a, b;
    WorldSegment(r, a, b);
    out.kind = ShapeDesc::Kind::Capsule;
    out.radius = r;
    out.height = glm::distance(a, b);
    out.axis = Axis();
    // Scaled only, since the description is in the object's own frame; rotation and translation
    // are left out.
    out.position = center * WorldScale();
    return true;
}

ColliderShapeKey CapsuleCollider::shapeKey() const {
    return {ShapeDesc::Kind::Capsule, center, Vector4(radius, height, static_cast<float>(direction), 0), false, 0};
}

void CapsuleCollider::Visit(FieldVisitor& v) {
    Collider::Visit(v);
    v("center", center)("radius", radius)("height", height)("direction", direction);
}

} // namespace engine
