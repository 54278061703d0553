// SphereCollider: ball geometry in world space: radius, bounds and the nearest point.
#include "platform/physics/SphereCollider.h"

#include "platform/serial/FieldVisitor.h"

namespace engine {

// Derives a ball's world radius, bounds and nearest point from its local centre, radius and scale,
// and describes the shape.
float SphereCollider::WorldRadius() const {
    Vector3 s = glm::abs(WorldScale());
    // abs() keeps a mirrored axis from giving a negative size: radius 0.5 at scale (1, -3, 2)
    // gives 1.5.
    return radius * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::bounds() const {
    return Bounds(transform().TransformPoint(center), Vector3(2.0f * WorldRadius()));
}

Vector3 SphereCollider::ClosestPoint(const Vector3& p) const {
    Vector3 c = transform().TransformPoint(center);
    float r = WorldRadius();
    Vector3 d = p - c;
    float len = glm::length(d);
    // Points inside come back unchanged, which also keeps a zero length out of the division below.
    if (len <= r) return p;
    return c + d * (r / len);
}

bool SphereCollider::Describe(ShapeDesc& out, bool) const {
    out.kind = ShapeDesc::Kind::Sphere;
    out.radius = WorldRadius();
    // Scaled but neither rotated nor moved.
    out.position = center * WorldScale();
    return true;
}

ColliderShapeKey SphereCollider::shapeKey() const {
    return {ShapeDesc::Kind::Sphere, center, Vector4(radius, 0, 0, 0), false, 0};
}

void SphereCollider::Visit(FieldVisitor& v) {
    Collider::Visit(v);
    v("center", center)("radius", radius);
}

} // namespace engine
