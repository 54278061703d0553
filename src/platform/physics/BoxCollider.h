// BoxCollider: a box of the given size around a centre in the object's frame.
#pragma once
#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
    SPOKES_COMPONENT(BoxCollider)
public:
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};

    Bounds bounds() const override;
    Vector3 ClosestPoint(const Vector3& position) const override;
    bool Describe(ShapeDesc& out, bool onMovingBody) const override;
    ColliderShapeKey shapeKey() const override;
    void Visit(FieldVisitor& v) override;

private:
    Vector3 HalfExtents() const; // world units
};

} // namespace engine
