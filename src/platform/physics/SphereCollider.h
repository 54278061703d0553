// SphereCollider: a ball around a centre in the object's frame; the largest scale axis sizes it.
#pragma once
#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
    SPOKES_COMPONENT(SphereCollider)
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;

    Bounds bounds() const override;
    Vector3 ClosestPoint(const Vector3& position) const override;
    bool Describe(ShapeDesc& out, bool onMovingBody) const override;
    ColliderShapeKey shapeKey() const override;
    void Visit(FieldVisitor& v) override;

    float WorldRadius() const;
};

} // namespace engine
