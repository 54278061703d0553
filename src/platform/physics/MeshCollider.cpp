// MeshCollider: mesh checks, world-space vertices, bounds and the nearest point on the surface or hull.
#include "platform/physics/MeshCollider.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

namespace {

// Nearest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
Vector3 ClosestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    // Tests the corner and edge regions in turn, using the projections of p onto ab and ac as seen
    // from each corner; the face is what remains. For a (0,0,0), b (4,0,0), c (0,4,0) and p
    // (1,-2,0), d1 is 4, d3 is -12 and vc is -128, so edge ab wins at 4/16 of its length, giving
    // (1,0,0).
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vector3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vector3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // No corner or edge claimed p, so its projection falls on the face; va, vb and vc become the
    // weights of a, b and c once divided by their sum.
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

} // namespace

void MeshCollider::SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    // Makes the filtered triangles, the world vertices and the shape key out of date together;
    // assigning to the lists directly does not.
    ++revision_;
}

// Filters the index list once per revision. validRevision_ starts at 0 and revision_ at 1, so the
// first call always builds. The returned reference is to the cache, whose contents change at the
// next rebuild.
const std::vector<int>& MeshCollider::ValidTriangles() const {
    if (validRevision_ == revision_) return valid_;
    validRevision_ = revision_;
    valid_.clear();
    const int n = static_cast<int>(vertices.size());
    // One or two leftover indices count as a single dropped triangle: 7 indices give two triangles
    // to check and one drop.
    size_t dropped = triangles.size() % 3 ? 1 : 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            ++dropped;
            continue;
        }
        valid_.insert(valid_.end(), {a, b, c});
    }
    if (dropped)
        Log::Warning("physics", "MeshCollider on " + gameObject().Path() + ": dropped " + std::to_string(dropped) +
                                    " bad triangle(s); indices come in threes, each below the vertex count " +
                                    std::to_string(n));
    return valid_;
}

// Rebuilds when either the transform's version or the mesh revision has moved on, so repeated
// queries on a resting object reuse the same array.
const std::vector<Vector3>& MeshCollider::WorldVertices() const {
    uint64_t v = transform().version();
    if (worldVersion_ == v && worldRevision_ == revision_) return world_;
    worldVersion_ = v;
    worldRevision_ = revision_;
    // The fourth component of 1 below makes the matrix apply its translation as well as rotation
    // and scale.
    Matrix4 m = transform().localToWorldMatrix();
    world_.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        world_[i] = Vector3(m * Vector4(vertices[i], 1));
    return world_;
}

Bounds MeshCollider::bounds() const {
    const auto& w = WorldVertices();
    // Without vertices there is no first point to start from, so the result is a zero-size box at
    // the object's position.
    if (w.empty()) return Bounds(transform().position(), Vector3(0));
    Vector3 lo = w[0], hi = w[0];
    for (const Vector3& p : w) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Bounds::FromMinMax(lo, hi);
}

// Returns p unchanged when no usable triangle exists. A convex mesh also returns p for inside
// points; otherwise the triangles are scanned for the nearest surface point, so a non-convex mesh
// has no interior here.
Vector3 MeshCollider::ClosestPoint(const Vector3& p) const {
    const auto& tris = ValidTriangles();
    const auto& w = WorldVertices();
    if (tris.empty()) return p;
    if (convex) {
        // Inside when behind every face, each face turned away from the centre.
        Vector3 centre(0);
        for (const Vector3& v : w)
            centre += v;
        centre /= static_cast<float>(w.size());
        bool inside = true;
        for (size_t i = 0; i < tris.size() && inside; i += 3) {
            const Vector3 &a = w[static_cast<size_t>(tris[i])], &b = w[static_cast<size_t>(tris[i + 1])],
                          &c = w[static_cast<size_t>(tris[i + 2])];
            Vector3 n = glm::cross(b - a, c - a);
            // A triangle with almost no area has no reliable normal, so it takes no part in the
            // inside test.
            if (glm::dot(n, n) < 1e-20f) continue;
            // Turning the normal away from the centre makes the test independent of the winding
            // order of the indices.
            if (glm::dot(n, centre - a) > 0) n = -n;
            // The dot product is the distance to the plane times the length of n, so scaling the
            // tolerance by that length keeps it at 1e-6 world units for small and large triangles
            // alike.
            if (glm::dot(n, p - a) > 1e-6f * glm::length(n)) inside = false;
        }
        if (inside) return p;
    }
    Vector3 best = p;
    float bestD = std::numeric_limits<float>::max();
    for (size_t i = 0; i < tris.size(); i += 3) {
        const Vector3& a = w[static_cast<size_t>(tris[i])];
        const Vector3& b = w[static_cast<size_t>(tris[i + 1])];
        const Vector3& c = w[static_cast<size_t>(tris[i + 2])];
        // A triangle whose box is no nearer than the best so far cannot hold a nearer point.
        const Vector3 gap =
            glm::max(glm::max(glm::min(glm::min(a, b), c) - p, p - glm::max(glm::max(a, b), c)), Vector3(0));
        // Both sides are squared distances. If p is 2 units from the box, the gap gives 4, and a
        // best of 3 rules the triangle out before the costlier exact test.
        if (glm::dot(gap, gap) >= bestD) continue;
        Vector3 q = ClosestOnTriangle(p, a, b, c);
        float d = glm::dot(q - p, q - p);
        if (d < bestD) {
            bestD = d;
            best = q;
        }
    }
    return best;
}

// Returns false without touching out when no triangle is usable.
bool MeshCollider::Describe(ShapeDesc& out, bool onMovingBody) const {
    const auto& tris = ValidTriangles();
    if (tris.empty()) return false;
    Vector3 s = WorldScale();
    // All vertices are copied, even unreferenced ones, so the filtered indices still point at the
    // right entries.
    out.vertices.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        out.vertices[i] = vertices[i] * s;
    if (convex || onMovingBody) {
        // The warning is given once per mesh revision, however often the shape is described.
        if (!convex && warnedRevision_ != revision_) {
            warnedRevision_ = revision_;
            Log::Warning("physics", "MeshCollider on " + gameObject().Path() +
                                        " is not convex but rides a moving rigid body: its convex hull is used");
        }
        out.kind = ShapeDesc::Kind::ConvexHull;
        return true;
    }
    out.kind = ShapeDesc::Kind::TriangleMesh;
    out.triangles = tris;
    return true;
}

ColliderShapeKey MeshCollider::shapeKey() const {
    // The key holds list sizes and the revision, not the vertex data, so a new mesh with equal
    // counts is told apart by its revision alone.
    return {convex ? ShapeDesc::Kind::ConvexHull : ShapeDesc::Kind::TriangleMesh, Vector3(0),
            Vector4(static_cast<float>(vertices.size()), static_cast<float>(triangles.size()), 0, 0), convex,
            revision_};
}

void MeshCollider::Visit(FieldVisitor& v) {
    Collider::Visit(v);
    v("vertices", vertices)("triangles", triangles)("convex", convex);
    // Reading can fill the lists in place without going through SetMesh, so the caches have to be
    // invalidated here too.
    if (v.reading()) ++revision_;
}

} // namespace engine
