// SceneParts: object ids, looks, and the placed-primitive helpers.
#include "SceneParts.h"

#include <cmath>

#include "TrackLayout.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Primitives.h"

namespace author {

// Turns short descriptions of parts into scene objects and merged meshes. Make creates an object
// in the builder's scene, and Tube, Shape and BlobShadow go through it before adding a primitive
// with a Look. MeshSet takes another path: it bakes pose and scale straight into its vertex lists
// and creates no object. Generated ids come from per-stem counters held by the builder, so ids
// repeat from run to run as long as the calls come in the same order. An explicit id bypasses the
// counters.
GameObject& SceneBuilder::Make(const std::string& name, GameObject* parent, const Vector3& localPos,
                               const Vector3& localEuler, const std::string& id) {
    GameObject& go = GameObject::Create(name, &scene_);
    std::string key = id;
    if (key.empty()) {
        std::string stem;
        for (char c : name)
            stem += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
        // Numbering goes by the cleaned stem, not the raw name: "Grip L" and "grip_l" both reduce
        // to grip_l, so they become grip_l_0 and grip_l_1.
        key = stem + "_" + std::to_string(counters_[stem]++);
    }
    go.SetId(key);
    if (parent) go.transform().SetParent(&parent->transform(), false);
    go.transform().SetLocalPosition(localPos);
    go.transform().SetLocalRotation(engine::math::Euler(localEuler));
    return go;
}

Look Lit(float r, float g, float b, float a) {
    Look l;
    l.color = Color(r, g, b, a);
    l.transparent = a < 1;
    return l;
}

GameObject& Tube(SceneBuilder& b, const std::string& name, GameObject& parent, const Vector3& from, const Vector3& to,
                 float radius, const Look& look, const char* mesh) {
    Vector3 d = to - from;
    float len = glm::length(d);
    GameObject& go = b.Make(name, &parent, (from + to) * 0.5f);
    // Coincident end points give no direction, so up stands in for it and the division by zero is
    // avoided.
    go.transform().SetLocalRotation(
        engine::math::FromToRotation(engine::math::kUp, len > 1e-6f ? d / len : engine::math::kUp));
    // The mesh is 2 units long at scale 1, hence half the length: 3 units at radius 0.1 gives
    // (0.2, 1.5, 0.2).
    go.transform().SetLocalScale({radius * 2, len * 0.5f, radius * 2});
    AddPrimitive(go, mesh, look);
    return go;
}

GameObject& Shape(SceneBuilder& b, const std::string& name, GameObject& parent, const char* mesh, const Vector3& pos,
                  const Vector3& scale, const Look& look, const Vector3& euler) {
    GameObject& go = b.Make(name, &parent, pos, euler);
    go.transform().SetLocalScale(scale);
    AddPrimitive(go, mesh, look);
    return go;
}

void MeshSet::Add(const char* primitive, const Vector3& pos, const Vector3& scale, const Vector3& euler, int detail) {
    engine::PrimitiveType type;
    // An unknown primitive name leaves the set as it was, without an error.
    if (!engine::Primitives::FromName(primitive, type)) return;
    engine::Mesh m = engine::Primitives::Build(type, detail);
    engine::Quaternion rot = engine::math::Euler(euler);
    const Vector3 inv(1 / scale.x, 1 / scale.y, 1 / scale.z); // normals scale by the inverse
    // The new mesh counts its indices from 0, so they are shifted past the vertices already in the
    // set.
    const int base = static_cast<int>(vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        vertices.push_back(Round3(pos + rot * (m.vertices[i] * scale)));
        Vector3 n = i < m.normals.size() ? rot * (m.normals[i] * inv) : Vector3(0, 1, 0);
        float len = glm::length(n);
        normals.push_back(Round3(len > 1e-6f ? n / len : Vector3(0, 1, 0)));
    }
    for (uint32_t index : m.indices)
        triangles.push_back(base + static_cast<int>(index));
}

void MeshSet::AddBall(const Vector3& pos, const Vector3& scale, int segments, int rings) {
    const int base = static_cast<int>(vertices.size());
    for (int r = 0; r <= rings; ++r) {
        float phi = engine::math::kPi * static_cast<float>(r) / static_cast<float>(rings); // 0 at the bottom
        // k runs to segments inclusive, so each ring repeats its first position at the seam: the
        // default 12 by 6 ball has 7 rows of 13, or 91 vertices.
        for (int k = 0; k <= segments; ++k) {
            float a = 2 * engine::math::kPi * static_cast<float>(k) / static_cast<float>(segments);
            Vector3 unit(std::sin(a) * std::sin(phi), -std::cos(phi), std::cos(a) * std::sin(phi));
            vertices.push_back(Round3(pos + unit * scale * 0.5f));
            Vector3 n = unit / scale;
            float len = glm::length(n);
            normals.push_back(Round3(len > 1e-6f ? n / len : Vector3(0, 1, 0)));
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            // Corners of one quad: i0 and i1 on this ring, i2 and i3 above them. With base 0, 12
            // segments, r 1 and k 2 they are 15, 16, 28 and 29.
            int i0 = base + r * row + k, i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            // Clockwise seen from outside, as the engine's primitives wind.
            triangles.insert(triangles.end(), {i0, i2, i1, i1, i2, i3});
        }
}

void MeshSet::AddTube(const Vector3& from, const Vector3& to, float radius, const char* primitive, int detail) {
    Vector3 d = to - from;
    float len = glm::length(d);
    engine::Quaternion rot = engine::math::FromToRotation(engine::math::kUp, len > 1e-6f ? d / len : engine::math::kUp);
    Vector3 scale(radius * 2, len * 0.5f, radius * 2);
    Add(primitive, (from + to) * 0.5f, scale, engine::math::ToEuler(rot), detail);
}

void MeshSet::Append(const MeshSet& other, const Vector3& pos, const Vector3& euler) {
    engine::Quaternion rot = engine::math::Euler(euler);
    const int base = static_cast<int>(vertices.size());
    // Normals are read by vertex index, so the other set must hold one for each vertex.
    for (size_t i = 0; i < other.vertices.size(); ++i) {
        vertices.push_back(Round3(pos + rot * other.vertices[i]));
        normals.push_back(Round3(rot * other.normals[i]));
    }
    for (int index : other.triangles)
        triangles.push_back(base + index);
}

GameObject& BlobShadow(SceneBuilder& b, GameObject& parent, const Vector3& at, float rx, float rz, float strength) {
    GameObject& go = b.Make("Shadow", &parent, at, {90, 0, 0});
    // The quarter turn about x lays the quad's own y along z, so rz goes into the y scale.
    go.transform().SetLocalScale({rx * 2, rz * 2, 1});
    Look look;
    look.color = Color(0, 0, 0, strength);
    look.unlit = true;
    look.transparent = true;
    look.texture = "particle";
    AddPrimitive(go, "Quad", look);
    return go;
}

} // namespace author
