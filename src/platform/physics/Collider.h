// Collider: the shape of a scene object for contacts, triggers and queries; the base of the concrete colliders.
#pragma once
#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsRuntime.h"

namespace engine {

class Rigidbody;

// Shape fields may be changed at any time (a trigger turned solid, a resized box); the physics
// world picks the change up before its next step.
class Collider : public Component {
public:
    bool isTrigger = false;
    float friction = 0.6f;
    float bounciness = 0;

    // The nearest enabled rigid body on this object or above it; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape as the transform places it now.
    virtual Bounds bounds() const = 0;
    // The point of the shape nearest to position; position itself when it lies inside.
    virtual Vector3 ClosestPoint(const Vector3& position) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Visit(FieldVisitor& v) override;

    // The shape in the object's own frame with the object's scale applied; false when empty.
    // onMovingBody: the collider rides a dynamic body (a mesh must then be convex).
    virtual bool Describe(ShapeDesc& out, bool onMovingBody) const = 0;
    virtual ColliderShapeKey shapeKey() const = 0;
    // A mesh that is not convex: static ones merge into one smooth mesh per layer.
    virtual bool isConcaveMesh() const { return false; }

protected:
    Vector3 WorldScale() const;

private:
    friend class PhysicsWorld;
    detail::ColliderRuntime rt_;
};

} // namespace engine
