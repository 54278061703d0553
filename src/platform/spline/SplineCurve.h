// SplineCurve: a smooth curve through points, measured by arc length so distance maps to place.
#pragma once
#include <vector>

#include "platform/core/Math.h"

namespace engine {

// CatmullRom passes through every point (centripetal, so no loops or cusps at sharp turns);
// Bezier reads the points as anchor, handle, handle, anchor, ...; Linear joins them straight.
enum class SplineType { CatmullRom, Bezier, Linear };

class SplineCurve {
public:
    // resolution: samples per segment for the arc-length table.
    void Build(std::vector<Vector3> points, SplineType type, bool closed, int resolution = 24);

    bool empty() const { return table_.size() < 2; }
    float length() const { return table_.empty() ? 0.0f : table_.back().distance; }
    int segmentCount() const { return segments_; }

    // Distances are clamped to 0..length.
    Vector3 PointAt(float distance) const;
    // Unit direction of travel at that distance.
    Vector3 TangentAt(float distance) const;
    // Distance along the curve of the point nearest to p.
    float ClosestDistance(const Vector3& p) const;

    // The raw curve: segment index and its own parameter 0..1.
    Vector3 Evaluate(int segment, float u) const;

private:
    struct Sample {
        float distance;
        int segment;
        float u;
    };
    void Locate(float distance, int& segment, float& u) const;
    Vector3 Point(int i) const; // with wrap-around or mirrored ends

    std::vector<Vector3> points_;
    SplineType type_ = SplineType::CatmullRom;
    bool closed_ = false;
    int segments_ = 0;
    std::vector<Sample> table_;
};

} // namespace engine
