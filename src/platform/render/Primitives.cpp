// Primitives: generated geometry for the built-in shapes, with clockwise front faces.
#include "platform/render/Primitives.h"

#include <array>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Detail of the round shapes; the low level is drawn when the shape is small on screen.
int g_segments = 16;
// Build sets both values before it calls a shape function, and Band, Disc, Sphere and Capsule read
// them. Shapes therefore have to be made through Build, one at a time.
int g_rings = 10;
struct Detail {
    int segments, rings;
};
// Index 0 is full detail, 1 the low level. A sphere takes 320 triangles at full detail and 64 at
// low. Ring counts stay even because Capsule splits them between its two caps.
constexpr Detail kDetail[2] = {{16, 10}, {8, 4}};

// Collects one mesh. Positions, normals and uvs grow together, so one index is valid in all three.
// Finish moves the mesh out, so a builder serves for a single shape.
struct Builder {
    Mesh m;
    uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return static_cast<uint32_t>(m.vertices.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
    // A flat face of 3 or 4 corners; uvs follow the corners.
    void Face(std::initializer_list<Vector3> corners, std::initializer_list<Vector2> uv) {
        std::vector<Vector3> p(corners);
        std::vector<Vector2> t(uv);
        // The corner order decides which way the face looks: the cube's front runs up and then
        // right, which gives (0, 0, -1). The first three corners must not lie on one line, or
        // there is no normal to compute.
        Vector3 n = glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0]));
        uint32_t base = static_cast<uint32_t>(m.vertices.size());
        for (size_t i = 0; i < p.size(); ++i)
            Vertex(p[i], n, t[i]);
        Tri(base, base + 1, base + 2);
        // The second triangle shares the diagonal from corner 0 to corner 2, so four corners have
        // to form a flat, convex outline.
        if (p.size() == 4) Tri(base, base + 2, base + 3);
    }
    // Flips any triangle whose winding disagrees with its vertex normals.
    Mesh Finish(const char* name) {
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            Vector3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
            // The normals are the reference, so shape code may emit triangles in either order, but
            // a wrong normal would turn its face inside out. Triangles collapsed to a line give 0
            // and stay as they are.
            if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) < 0)
                std::swap(m.indices[i + 1], m.indices[i + 2]);
        }
        m.name = name;
        m.RecalculateBounds();
        return std::move(m);
    }
};

// Angle 0 points along +z and a quarter turn along +x. With y = 0 and radius 1 it also serves as
// an outward normal.
Vector3 Ring(float angle, float radius, float y) { return {std::sin(angle) * radius, y, std::cos(angle) * radius}; }

// A vertical band of quads between two rings; normals come from fn(angle, v).
template <class Pos, class Nor> void Band(Builder& b, int rings, Pos pos, Nor nor, float v0, float v1) {
    // Indices are relative to what is already in the mesh, so several bands and discs can share
    // one builder.
    uint32_t base = static_cast<uint32_t>(b.m.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        float v = v0 + (v1 - v0) * static_cast<float>(r) / static_cast<float>(rings);
        // The first column is repeated at the end with u = 1. If it were shared, the last quad
        // would run the texture backwards from 15/16 to 0.
        for (int s = 0; s <= g_segments; ++s) {
            float a = 2 * math::kPi * static_cast<float>(s) / g_segments;
            b.Vertex(pos(a, v), nor(a, v), {static_cast<float>(s) / g_segments, v});
        }
    }
    const uint32_t row = g_segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < g_segments; ++s) {
            // With 16 segments a row holds 17 vertices, so ring 1, segment 2 starts at base + 19
            // and the vertex above it is base + 36.
            uint32_t i0 = base + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
            uint32_t i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            // On a band that rises with v this order faces inward; Finish turns it round.
            b.Tri(i0, i2, i1);
            b.Tri(i1, i2, i3);
        }
}

void Disc(Builder& b, float y, float radius, bool facingUp) {
    Vector3 n(0, facingUp ? 1.0f : -1.0f, 0);
    // The disc has its own vertices with a flat normal instead of sharing the rim of the side,
    // which keeps the edge between them sharp.
    uint32_t center = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    for (int s = 0; s < g_segments; ++s) {
        float a0 = 2 * math::kPi * static_cast<float>(s) / g_segments,
              a1 = 2 * math::kPi * static_cast<float>(s + 1) / g_segments;
        uint32_t i0 = b.Vertex(Ring(a0, radius, y), n, {0.5f + std::sin(a0) * 0.5f, 0.5f + std::cos(a0) * 0.5f});
        uint32_t i1 = b.Vertex(Ring(a1, radius, y), n, {0.5f + std::sin(a1) * 0.5f, 0.5f + std::cos(a1) * 0.5f});
        b.Tri(center, i0, i1);
    }
}

// Each face has its own four corners, 24 in all, because the normal and uv at a corner differ from
// face to face.
Mesh Cube() {
    Builder b;
    const float h = 0.5f;
    auto uv = {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
    b.Face({{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}, uv); // -z (front)
    b.Face({{h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}}, uv);     // +z
    b.Face({{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}}, uv); // -x
    b.Face({{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}, uv);     // +x
    b.Face({{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}, uv);     // +y
    b.Face({{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}}, uv); // -y
    return b.Finish("Cube");
}

Mesh Wedge() {
    Builder b;
    const float h = 0.5f;
    // Rises from the bottom edge at -z to the top edge at +z, so its normal points up and towards
    // -z.
    b.Face({{-h, -h, -h}, {-h, h, h}, {h, h, h}, {h, -h, -h}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});   // slope
    b.Face({{h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});     // back
    b.Face({{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}); // bottom
    b.Face({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}}, {{0, 0}, {1, 0}, {1, 1}});                      // -x side
    b.Face({{h, -h, -h}, {h, h, h}, {h, -h, h}}, {{0, 0}, {1, 1}, {1, 0}});                         // +x side
    return b.Finish("Wedge");
}

Mesh Sphere() {
    Builder b;
    auto pos = [](float a, float v) {
        // v = 0 gives y = -0.5, v = 0.5 the equator with radius 0.5, and v = 1 the top pole. The
        // sphere is centred on the origin, so the direction of a position is also its normal.
        float phi = math::kPi * v; // 0 at the bottom pole
        return Vector3(std::sin(a) * std::sin(phi) * 0.5f, -std::cos(phi) * 0.5f, std::cos(a) * std::sin(phi) * 0.5f);
    };
    Band(
        b, g_rings, pos, [&](float a, float v) { return glm::normalize(pos(a, v) + Vector3(1e-9f)); }, 0, 1);
    return b.Finish("Sphere");
}

// Two units high and one across: v runs from y = -1 to 1. Band makes only the open side, and the
// discs close it.
Mesh Cylinder() {
    Builder b;
    Band(
        b, 1, [](float a, float v) { return Ring(a, 0.5f, v * 2 - 1); }, [](float a, float) { return Ring(a, 1, 0); },
        0, 1);
    Disc(b, 1, 0.5f, true);
    Disc(b, -1, 0.5f, false);
    return b.Finish("Cylinder");
}

Mesh Capsule() {
    Builder b;
    // Each cap is a quarter turn from pole to equator and so takes half of the rings.
    const int half = g_rings / 2;
    // Lower cap, body, upper cap: v runs 0..1 up the whole height of 2.
    auto capPos = [](float a, float phi, float cy) {
        return Vector3(std::sin(a) * std::sin(phi) * 0.5f, cy - std::cos(phi) * 0.5f,
                       std::cos(a) * std::sin(phi) * 0.5f);
    };
    auto capNor = [](float a, float phi) {
        return glm::normalize(Vector3(std::sin(a) * std::sin(phi), -std::cos(phi), std::cos(a) * std::sin(phi)) +
                              Vector3(1e-9f));
    };
    // v from 0 to 0.25 becomes 0 to 90 degrees around a centre at y = -0.5, so the cap reaches
    // from y = -1 up to -0.5.
    Band(
        b, half, [&](float a, float v) { return capPos(a, v * 2 * math::kPi, -0.5f); },
        [&](float a, float v) { return capNor(a, v * 2 * math::kPi); }, 0, 0.25f);
    // Starts and ends at y = -0.5 and 0.5, where the caps stop. Both sides have the same
    // horizontal normals there, so no seam shows in the shading.
    Band(
        b, 1, [](float a, float v) { return Ring(a, 0.5f, (v - 0.5f) * 2); },
        [](float a, float) { return Ring(a, 1, 0); }, 0.25f, 0.75f);
    // Continues at 90 degrees for v = 0.75 and reaches the top pole at v = 1, this time around y =
    // 0.5.
    Band(
        b, half, [&](float a, float v) { return capPos(a, (v - 0.5f) * 2 * math::kPi, 0.5f); },
        [&](float a, float v) { return capNor(a, (v - 0.5f) * 2 * math::kPi); }, 0.75f, 1);
    return b.Finish("Capsule");
}

Mesh Cone() {
    Builder b;
    // Side normals lean up by the slope of the side (radius 0.5 over height 1).
    const float ny = 0.5f, nr = 1.0f;
    // At v = 1 the ring shrinks to the tip, but its vertices stay separate so each column keeps
    // its own normal there.
    Band(
        b, 1, [](float a, float v) { return Ring(a, 0.5f * (1 - v), v - 0.5f); },
        [&](float a, float) { return glm::normalize(Ring(a, nr, ny)); }, 0, 1);
    Disc(b, -0.5f, 0.5f, false);
    return b.Finish("Cone");
}

// A 10 by 10 grid of unit cells around the origin, facing up: 121 vertices, with the texture
// stretched once across the whole.
Mesh Plane() {
    Builder b;
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Vertex({x - 5.0f, 0, z - 5.0f}, {0, 1, 0},
                     {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // A row has 11 vertices, so the cell at x = 3, z = 2 starts at 25 and its neighbour in
            // the next row is 36.
            uint32_t i0 = static_cast<uint32_t>(z * (cells + 1) + x), i1 = i0 + 1, i2 = i0 + cells + 1, i3 = i2 + 1;
            b.Tri(i0, i2, i1);
            b.Tri(i1, i2, i3);
        }
    return b.Finish("Plane");
}

Mesh Quad() {
    Builder b;
    // One-sided: the front looks towards -z, like the front of the cube.
    b.Face({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    return b.Finish("Quad");
}

// Name uses the enum value as an index into this table, and Get sizes its cache by it. A new shape
// needs an entry here at the position of its enum value.
constexpr std::array<std::pair<PrimitiveType, const char*>, 8> kNames{{{PrimitiveType::Cube, "Cube"},
                                                                       {PrimitiveType::Sphere, "Sphere"},
                                                                       {PrimitiveType::Cylinder, "Cylinder"},
                                                                       {PrimitiveType::Capsule, "Capsule"},
                                                                       {PrimitiveType::Plane, "Plane"},
                                                                       {PrimitiveType::Quad, "Quad"},
                                                                       {PrimitiveType::Cone, "Cone"},
                                                                       {PrimitiveType::Wedge, "Wedge"}}};

} // namespace

Mesh Primitives::Build(PrimitiveType type, int level) {
    // Set on each call, so a low-detail build doesn't affect the next one. Any level above 0 means
    // low.
    g_segments = kDetail[level > 0 ? 1 : 0].segments;
    g_rings = kDetail[level > 0 ? 1 : 0].rings;
    switch (type) {
    case PrimitiveType::Cube:
        return Cube();
    case PrimitiveType::Sphere:
        return Sphere();
    case PrimitiveType::Cylinder:
        return Cylinder();
    case PrimitiveType::Capsule:
        return Capsule();
    case PrimitiveType::Plane:
        return Plane();
    case PrimitiveType::Quad:
        return Quad();
    case PrimitiveType::Cone:
        return Cone();
    case PrimitiveType::Wedge:
        return Wedge();
    }
    // Reached only by a value that is none of the cases above, which gets a cube.
    return Cube();
}

// Builds a shape on first request and then hands out the same mesh. The cache keeps its own
// reference, so the mesh survives when its last user lets go.
std::shared_ptr<const Mesh> Primitives::Get(PrimitiveType type) {
    static std::array<std::shared_ptr<const Mesh>, kNames.size()> cache;
    auto& slot = cache[static_cast<size_t>(type)];
    if (!slot) {
        auto m = std::make_shared<Mesh>(Build(type, 0));
        bool round = type == PrimitiveType::Sphere || type == PrimitiveType::Capsule ||
                     type == PrimitiveType::Cylinder || type == PrimitiveType::Cone;
        // Only shapes built from segments get a second version; detail makes no difference to the
        // flat ones. It is attached before the mesh is shared as const.
        if (round) m->lowDetail = std::make_shared<const Mesh>(Build(type, 1));
        slot = m;
    }
    return slot;
}

const char* Primitives::Name(PrimitiveType type) { return kNames[static_cast<size_t>(type)].second; }

// The match is exact, including case: "cube" is not found. On failure type keeps its value, so the
// caller has to check the result.
bool Primitives::FromName(const std::string& name, PrimitiveType& type) {
    for (auto& [t, n] : kNames)
        if (name == n) {
            type = t;
            return true;
        }
    return false;
}

} // namespace engine
