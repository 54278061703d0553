// MeshRenderer: draws a mesh (a primitive, a mesh file or vertex lists from scene data) with a material.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"

namespace engine {

class MeshRenderer : public Behaviour {
    SPOKES_COMPONENT(MeshRenderer)
public:
    // Scene data: a primitive name ("Cube", "Wedge", ...) or a file under assets/meshes;
    // or, when `vertices` is given, the authored lists below (which win).
    std::string meshName = "Cube";
    std::vector<Vector3> vertices;
    std::vector<int> triangles; // clockwise front faces, three indices each
    std::vector<Vector2> uvs;
    std::vector<Vector3> normals; // empty: computed
    MaterialDesc materialDesc;

    void Visit(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    void SetPrimitive(PrimitiveType type);

    // The shared material (changing it changes every renderer that shares it).
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own instance, copied from the shared one on first use.
    Material& material();

    // Per-renderer tint multiplied with the material colour (cheap variation, keeps batching).
    Color tint = Color::White();

    // World-space bounding sphere, cached against the transform's version.
    Vector3 worldCenter() const;
    float worldRadius() const;
    const Matrix4& localToWorld() const;

    // Rebuilds the mesh from the scene-data fields (authoring tools call it after edits).
    bool RebuildMesh();

private:
    void UpdateCache() const;
    std::shared_ptr<const Mesh> mesh_;
    std::shared_ptr<Material> material_;
    bool ownsInstance_ = false;
    mutable uint64_t cachedVersion_ = 0;
    mutable const Mesh* cachedMesh_ = nullptr;
    mutable Matrix4 matrix_{1};
    mutable Vector3 center_{0};
    mutable float radius_ = 0;
};

// Authored meshes by content, so equal geometry is stored and drawn once.
class MeshLibrary {
public:
    static std::shared_ptr<const Mesh> Intern(Mesh mesh);
    // assets/meshes/<name>.json; nullptr (logged) when missing or broken.
    static std::shared_ptr<const Mesh> Find(const std::string& name);
};

} // namespace engine
