// MeshCollider: a triangle mesh from vertex and index lists (track pieces), or its convex hull.
#pragma once
#include <vector>

#include "platform/physics/Collider.h"

namespace engine {

// Static, solid, non-convex meshes on the same layer and material merge into one mesh, so a
// body sliding across the seams of track pieces gets smooth contact normals.
class MeshCollider final : public Collider {
    SPOKES_COMPONENT(MeshCollider)
public:
    std::vector<Vector3> vertices;
    std::vector<int> triangles; // three vertex indices per triangle
    bool convex = false;

    // Replaces the mesh; edit the lists directly only before the collider is first enabled.
    void SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles);

    Bounds bounds() const override;
    Vector3 ClosestPoint(const Vector3& position) const override;
    bool Describe(ShapeDesc& out, bool onMovingBody) const override;
    ColliderShapeKey shapeKey() const override;
    bool isConcaveMesh() const override { return !convex; }
    void Visit(FieldVisitor& v) override;

private:
    // The usable triangles (bad indices dropped, reported once per mesh).
    const std::vector<int>& ValidTriangles() const;
    // Vertices in world space, cached per pose.
    const std::vector<Vector3>& WorldVertices() const;

    uint64_t revision_ = 1;
    mutable uint64_t validRevision_ = 0, warnedRevision_ = 0;
    mutable std::vector<int> valid_;
    mutable uint64_t worldVersion_ = 0, worldRevision_ = 0;
    mutable std::vector<Vector3> world_;
};

} // namespace engine
