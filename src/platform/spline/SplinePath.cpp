// SplinePath: scene fields, a world-space curve cached against its inputs, and its queries.
#include "platform/spline/SplinePath.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

// Loads the path's scene fields and answers distance queries in world space from one cached curve.
// Each query calls curve(), which compares the current fields and pose with those of the last
// build and rebuilds only on a difference, so no caller has to announce a change. Visit also warns
// about Bezier lists that do not divide into whole segments.
void SplinePath::Visit(FieldVisitor& v) {
    v("points", points);
    v.Enum("splineType", splineType,
           {{SplineType::CatmullRom, "CatmullRom"}, {SplineType::Bezier, "Bezier"}, {SplineType::Linear, "Linear"}});
    v("closed", closed)("resolution", resolution);
    // Open lists need 3k + 1 points and closed ones 3k: an open list of 6 leaves (6 - 1) % 3 = 2
    // and warns.
    if (v.reading() && !v.failed() && splineType == SplineType::Bezier && points.size() >= 4 &&
        (closed ? points.size() % 3 != 0 : (points.size() - 1) % 3 != 0))
        Log::Warning("spline", v.where() + ": a Bezier path takes anchor, handle, handle, anchor...; " +
                                   "the points after the last whole segment are ignored");
}

const SplineCurve& SplinePath::curve() const {
    const uint64_t version = transform().version();
    const uint64_t frame = Time::frameCount();
    bool changed = !built_ || version != builtVersion_ || splineType != builtType_ || closed != builtClosed_ ||
                   resolution != builtResolution_ || points.size() != builtPoints_.size();
    // Comparing the points one by one costs more than the checks above, so it is skipped when they
    // already call for a rebuild.
    if (!changed && frame != pointsCheckedFrame_) changed = points != builtPoints_;
    pointsCheckedFrame_ = frame;
    if (changed) {
        std::vector<Vector3> world;
        world.reserve(points.size());
        for (const Vector3& p : points)
            world.push_back(transform().TransformPoint(p));
        curve_.Build(std::move(world), splineType, closed, resolution);
        // The key keeps the local points; the transform's version stands for the pose that took
        // them to world space.
        builtPoints_ = points;
        builtType_ = splineType;
        builtClosed_ = closed;
        builtResolution_ = resolution;
        builtVersion_ = version;
        built_ = true;
    }
    return curve_;
}

float SplinePath::length() const { return curve().length(); }
Vector3 SplinePath::PointAtDistance(float distance) const { return curve().PointAt(distance); }
Vector3 SplinePath::TangentAtDistance(float distance) const { return curve().TangentAt(distance); }
float SplinePath::ClosestDistance(const Vector3& worldPoint) const { return curve().ClosestDistance(worldPoint); }

} // namespace engine
