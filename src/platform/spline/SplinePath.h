// SplinePath: an authored path (control points in the object's space) that followers ride along.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/spline/SplineCurve.h"

namespace engine {

class SplinePath : public Behaviour {
    SPOKES_COMPONENT(SplinePath)
public:
    // Scene data.
    std::vector<Vector3> points;                    // local to this object
    SplineType splineType = SplineType::CatmullRom; // "type" names the component in scene files
    bool closed = false;
    int resolution = 24; // arc-length samples per segment

    void Visit(FieldVisitor& v) override;

    // World-space queries; the curve is rebuilt when the points or this object's pose change. The
    // point list is compared once a frame (a field of riders asks many times): points edited in
    // place, same count, show from the next frame on.
    float length() const;
    Vector3 PointAtDistance(float distance) const;
    Vector3 TangentAtDistance(float distance) const;
    Vector3 PointAtPercent(float percent) const { return PointAtDistance(percent * length()); }
    // Distance along the path of the point nearest to a world position.
    float ClosestDistance(const Vector3& worldPoint) const;
    const SplineCurve& curve() const;

private:
    // Cache key: what the world curve was built from.
    mutable SplineCurve curve_;
    mutable std::vector<Vector3> builtPoints_;
    mutable SplineType builtType_ = SplineType::CatmullRom;
    mutable bool builtClosed_ = false;
    mutable int builtResolution_ = 0;
    mutable uint64_t builtVersion_ = 0;
    mutable bool built_ = false;
    mutable uint64_t pointsCheckedFrame_ = ~0ull;
};

} // namespace engine
