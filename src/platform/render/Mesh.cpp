// Mesh: validation, normals, bounds and content hashing of CPU geometry.
#include "platform/render/Mesh.h"

#include <cstring>

namespace engine {

// Checks triangle geometry and derives normals, bounds and a content hash from it. Validate
// belongs before RecalculateNormals, which indexes the vertices without checking. New normals
// raise the version, so the GPU copy counts as outdated, and they change the hash too, so take the
// hash afterwards.
bool Mesh::Validate(std::string& error) const {
    if (vertices.empty()) {
        error = "mesh has no vertices";
        return false;
    }
    if (indices.size() % 3 != 0) {
        error = "triangle list length " + std::to_string(indices.size()) + " is not a multiple of 3";
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= vertices.size()) {
            error = "triangle index " + std::to_string(indices[i]) + " at [" + std::to_string(i) + "] is past the " +
                    std::to_string(vertices.size()) + " vertices";
            return false;
        }
    if (!normals.empty() && normals.size() != vertices.size()) {
        error = "normals count differs from vertices count";
        return false;
    }
    if (!uvs.empty() && uvs.size() != vertices.size()) {
        error = "uvs count differs from vertices count";
        return false;
    }
    return true;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3(0));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vector3 &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
        // Left unnormalised because its length is twice the triangle's area: at a shared vertex, a
        // right triangle with legs 2 and 2 (length 4) counts four times as much as one with legs 1
        // and 1.
        Vector3 n = glm::cross(b - a, c - a); // area-weighted
        normals[indices[i]] += n;
        normals[indices[i + 1]] += n;
        normals[indices[i + 2]] += n;
    }
    for (auto& n : normals) {
        float len = glm::length(n);
        // A vertex used by no triangle, or only by degenerate ones, has a sum near zero; it gets
        // an up vector instead of a division by zero.
        n = len > 1e-12f ? n / len : Vector3(0, 1, 0);
    }
    MarkChanged();
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    Vector3 lo = vertices[0], hi = vertices[0];
    for (auto& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Extents are half sizes: a span from -1 to 3 gives centre 1 and extent 2.
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
}

namespace {
// FNV-1a, xor before multiply. Taking the running hash as input lets calls be chained over several
// arrays.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}
} // namespace

uint64_t Mesh::ContentHash() const {
    uint64_t h = 1469598103934665603ull;
    h = Fnv(h, vertices.data(), vertices.size() * sizeof(Vector3));
    h = Fnv(h, normals.data(), normals.size() * sizeof(Vector3));
    h = Fnv(h, uvs.data(), uvs.size() * sizeof(Vector2));
    h = Fnv(h, indices.data(), indices.size() * sizeof(uint32_t));
    // The counts mark where each array ends. Without them, moving the first normal to the end of
    // the vertices would leave the byte stream, and so the hash, unchanged.
    size_t counts[4] = {vertices.size(), normals.size(), uvs.size(), indices.size()};
    return Fnv(h, counts, sizeof counts);
}

} // namespace engine
