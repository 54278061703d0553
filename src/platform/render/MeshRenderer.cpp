// MeshRenderer: mesh resolution from scene data, material instances and cached world bounds.
#include "platform/render/MeshRenderer.h"

#include <cctype>
#include <map>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/serial/JsonFile.h"
#include "platform/serial/SerialContext.h"

namespace engine {

namespace {

// Gives a renderer its mesh, its material and a bounding sphere in world space. Inline arrays and
// mesh files both pass through BuildMesh, which validates them and fills in normals and bounds,
// then through MeshLibrary::Intern, so equal geometry becomes one object; primitives come from
// Primitives instead. Awake resolves what has not been set by then, enabling and disabling
// register with the render system, and the matrix and sphere are recomputed only when read.
// MeshData is the layout of a mesh file.
struct MeshData {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::vector<Vector2> uvs;
    std::vector<Vector3> normals;
    void Visit(FieldVisitor& v) {
        v("vertices", vertices);
        v("triangles", triangles);
        v("uvs", uvs);
        v("normals", normals);
    }
};

bool BuildMesh(const std::vector<Vector3>& vertices, const std::vector<int>& triangles, const std::vector<Vector2>& uvs,
               const std::vector<Vector3>& normals, Mesh& m, std::string& error) {
    m.vertices = vertices;
    m.uvs = uvs;
    m.normals = normals;
    m.indices.clear();
    for (int i : triangles) {
        // Must come before the cast: -1 would turn into 4294967295 and be reported as a baffling
        // index past the end.
        if (i < 0) {
            error = "negative triangle index " + std::to_string(i);
            return false;
        }
        m.indices.push_back(static_cast<uint32_t>(i));
    }
    // Has to pass before the normals are computed, since that step indexes the vertices unchecked.
    if (!m.Validate(error)) return false;
    if (m.normals.empty()) m.RecalculateNormals();
    m.RecalculateBounds();
    return true;
}

} // namespace

// Hands back the living mesh with the same content hash, or adopts this one. The table holds weak
// references, so a mesh nobody uses is freed. The name is not hashed, so the result may carry the
// name of whichever equal mesh came first.
std::shared_ptr<const Mesh> MeshLibrary::Intern(Mesh mesh) {
    static std::map<uint64_t, std::weak_ptr<const Mesh>> byHash;
    uint64_t h = mesh.ContentHash();
    if (auto it = byHash.find(h); it != byHash.end())
        if (auto m = it->second.lock()) return m;
    auto m = std::make_shared<const Mesh>(std::move(mesh));
    byHash[h] = m;
    return m;
}

std::shared_ptr<const Mesh> MeshLibrary::Find(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const Mesh>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    // The name goes into a file path, so only letters, digits, '_' and '-' are let through.
    bool safe = !name.empty() && name.size() <= 100;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) safe = false;
    if (!safe) {
        Log::Error("render", "bad mesh name '" + name + "'");
        return nullptr;
    }
    std::string path = Application::AssetsDir() + "/meshes/" + name + ".json";
    Json doc;
    std::string err;
    if (!ReadJsonFile(path, doc, err, "mesh not found")) {
        Log::Error("render", err);
        return nullptr;
    }
    MeshData data;
    SerialContext ctx;
    ctx.file = path;
    if (!ReadRecord(doc, err, ctx, path, [&](FieldVisitor& v) { data.Visit(v); }) || ctx.failed()) {
        Log::Error("render", ctx.failed() ? ctx.error() : path + ": " + err);
        return nullptr;
    }
    Mesh m;
    if (!BuildMesh(data.vertices, data.triangles, data.uvs, data.normals, m, err)) {
        Log::Error("render", path + ": " + err);
        return nullptr;
    }
    m.name = name;
    auto shared = MeshLibrary::Intern(std::move(m));
    // This cache holds strong references, so a mesh loaded by name stays for the rest of the run.
    // Failures are not stored and are tried again on the next call.
    cache[name] = shared;
    return shared;
}

void MeshRenderer::Visit(FieldVisitor& v) {
    v("mesh", meshName);
    v("vertices", vertices);
    v("triangles", triangles);
    v("uvs", uvs);
    v("normals", normals);
    v("material", materialDesc);
    v("tint", tint);
    // The probe is built only to test the arrays and is then thrown away. Failing here ties the
    // error to the scene field while it is being read, instead of leaving it to RebuildMesh.
    if (v.reading() && !v.failed() && !vertices.empty()) {
        Mesh probe;
        std::string err;
        if (!BuildMesh(vertices, triangles, uvs, normals, probe, err)) v.Fail("triangles", err);
    }
    // Applies only without inline vertices, which take precedence over the name. A successful Find
    // also fills the library's cache, so RebuildMesh does not read the file again.
    if (v.reading() && !v.failed() && vertices.empty()) {
        PrimitiveType t;
        if (!Primitives::FromName(meshName, t) && !MeshLibrary::Find(meshName))
            v.Fail("mesh", "no primitive or mesh file named \"" + meshName + "\"");
    }
}

// Sources are tried in order: inline vertices, a primitive's name, then a mesh file, so a file
// named like a primitive is not reached. Bad inline data leaves the current mesh in place, while a
// failed name lookup leaves none.
bool MeshRenderer::RebuildMesh() {
    if (!vertices.empty()) {
        Mesh m;
        std::string err;
        if (!BuildMesh(vertices, triangles, uvs, normals, m, err)) {
            Log::Error("render", gameObject().Path() + " [MeshRenderer]: " + err);
            return false;
        }
        m.name = gameObject().name();
        mesh_ = MeshLibrary::Intern(std::move(m));
        return true;
    }
    PrimitiveType t;
    if (Primitives::FromName(meshName, t)) {
        mesh_ = Primitives::Get(t);
        return true;
    }
    mesh_ = MeshLibrary::Find(meshName);
    return mesh_ != nullptr;
}

void MeshRenderer::Awake() {
    // A mesh or material assigned before Awake is kept; the scene data only fills the gaps.
    if (!mesh_) RebuildMesh();
    if (!material_) material_ = materialDesc.Resolve();
}

void MeshRenderer::OnEnable() { World::Current().GetSystem<RenderSystem>().Add(this); }
void MeshRenderer::OnDisable() {
    if (auto* w = World::CurrentOrNull())
        if (auto* rs = w->FindSystem<RenderSystem>()) rs->Remove(this);
}

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }
void MeshRenderer::SetPrimitive(PrimitiveType type) {
    meshName = Primitives::Name(type);
    // RebuildMesh prefers inline vertices, so leftovers here would bring the old geometry back on
    // the next rebuild.
    vertices.clear();
    mesh_ = Primitives::Get(type);
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    // Marks the new material as shared, so the next material() call clones it before handing out
    // something editable.
    ownsInstance_ = false;
}

// The first call swaps the shared material for a private clone, and later calls return that same
// clone. From then on, edits stay with this renderer and changes to the shared original no longer
// reach it.
Material& MeshRenderer::material() {
    if (!material_) material_ = materialDesc.Resolve();
    if (!ownsInstance_) {
        material_ = material_->Clone();
        ownsInstance_ = true;
    }
    return *material_;
}

void MeshRenderer::UpdateCache() const {
    uint64_t v = transform().version();
    // Both parts are needed: the transform's version catches movement, the mesh pointer catches a
    // swapped mesh under a still transform.
    if (v == cachedVersion_ && cachedMesh_ == mesh_.get()) return;
    cachedVersion_ = v;
    cachedMesh_ = mesh_.get();
    matrix_ = transform().localToWorldMatrix();
    if (!mesh_) {
        // Without a mesh the sphere shrinks to a point at the object's position, the matrix's
        // translation column.
        center_ = Vector3(matrix_[3]);
        radius_ = 0;
        return;
    }
    const Bounds& b = mesh_->bounds();
    center_ = Vector3(matrix_ * Vector4(b.center, 1));
    // The lengths of the first three columns are the world scale along each local axis; rotation
    // does not affect them.
    float sx = glm::length(Vector3(matrix_[0])), sy = glm::length(Vector3(matrix_[1])),
          sz = glm::length(Vector3(matrix_[2]));
    // Half the diagonal of the scaled box, so the sphere reaches its corners at any rotation.
    // Extents (1, 2, 2) at scale 2 become (2, 4, 4), giving radius 6.
    radius_ = glm::length(b.extents * Vector3(sx, sy, sz));
}

Vector3 MeshRenderer::worldCenter() const {
    UpdateCache();
    return center_;
}
float MeshRenderer::worldRadius() const {
    UpdateCache();
    return radius_;
}
// The reference points into the cache, so its contents change at the first read after the
// transform moves; copy the matrix to keep an older value.
const Matrix4& MeshRenderer::localToWorld() const {
    UpdateCache();
    return matrix_;
}

} // namespace engine
