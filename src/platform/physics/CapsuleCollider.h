// CapsuleCollider: a capsule along one local axis; height is the full length, caps included.
#pragma once
#include "platform/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
    SPOKES_COMPONENT(CapsuleCollider)
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2;
    int direction = 1; // 0 x, 1 y, 2 z

    Bounds bounds() const override;
    Vector3 ClosestPoint(const Vector3& position) const override;
    bool Describe(ShapeDesc& out, bool onMovingBody) const override;
    ColliderShapeKey shapeKey() const override;
    void Visit(FieldVisitor& v) override;

private:
    // Radius and the two cap centres, in world space.
    void WorldSegment(float& r, Vector3& a, Vector3& b) const;
    int Axis() const { return direction < 0 || direction > 2 ? 1 : direction; }
};

} // namespace engine
