// Mesh: triangle geometry on the CPU (positions, normals, uvs, indices) and its bounds.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Math.h"

namespace engine {

// Whatever a render backend keeps for a resource (buffers, textures); freed with the owner.
class GpuObject {
public:
    virtual ~GpuObject() = default;
};

// Front faces wind clockwise as seen from outside, in the engine's left-handed axes:
// dot(cross(b - a, c - a), outward normal) > 0.
class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals; // empty: computed by RecalculateNormals
    std::vector<Vector2> uvs;     // empty: all zero
    std::vector<uint32_t> indices;

    // Checks indices and array sizes; false with a reason when the data cannot be drawn.
    bool Validate(std::string& error) const;
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    // Call after editing the arrays so the backend uploads them again.
    void MarkChanged() { ++version_; }
    uint64_t version() const { return version_; }
    // Stable content hash: equal authored meshes share one GPU copy and batch together.
    uint64_t ContentHash() const;

    // Drawn instead when the mesh covers only a few pixels (optional).
    std::shared_ptr<const Mesh> lowDetail;

    // Backend-owned GPU copy and the version it was made from.
    mutable std::unique_ptr<GpuObject> gpu;
    mutable uint64_t gpuVersion = 0;

private:
    Bounds bounds_;
    uint64_t version_ = 1;
};

} // namespace engine
