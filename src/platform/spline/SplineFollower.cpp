// SplineFollower: advancing along the path, stopping or wrapping at the end, and posing the object.
#include "platform/spline/SplineFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/spline/SplinePath.h"

namespace engine {

// Keeps one distance along a path and turns it into an object pose. Awake places the object
// through SetPercent and SetDistance, and Update then moves the distance by speed times frame
// time; both end in ApplyPose, which asks the path for a point and a direction. Without a path, or
// on one of zero length, Update changes nothing.
void SplineFollower::Visit(FieldVisitor& v) {
    v("spline", spline)("followSpeed", followSpeed)("startPercent", startPercent)("offset", offset);
    v("orient", orient)("loop", loop);
}

void SplineFollower::Awake() { SetPercent(startPercent); }

float SplineFollower::progress() const {
    float len = spline ? spline->length() : 0.0f;
    return len > 0 ? std::clamp(distance_ / len, 0.0f, 1.0f) : 0.0f;
}

void SplineFollower::SetPercent(float percent) {
    SetDistance(std::clamp(percent, 0.0f, 1.0f) * (spline ? spline->length() : 0.0f));
}

void SplineFollower::SetDistance(float distance) {
    float len = spline ? spline->length() : 0.0f;
    distance_ = std::clamp(distance, 0.0f, len);
    reachedEnd_ = len > 0 && distance_ >= len;
    ApplyPose();
}

void SplineFollower::Update() {
    SplinePath* path = spline.Get();
    if (!path) return;
    const float len = path->length();
    if (len <= 0) return;
    float d = distance_ + followSpeed * Time::deltaTime();
    if (loop) {
        // fmod keeps the sign of d, so riding backwards past the start leaves a negative rest: on
        // a path of 40, -3 stays -3 and adding len gives 37.
        d = std::fmod(d, len);
        if (d < 0) d += len;
        reachedEnd_ = false;
    } else {
        // A negative followSpeed gets past this test, so a stopped rider can still back away from
        // the end.
        if (reachedEnd_ && followSpeed >= 0) return; // stopped at the end
        d = std::clamp(d, 0.0f, len);
        reachedEnd_ = d >= len;
    }
    distance_ = d;
    ApplyPose();
}

void SplineFollower::ApplyPose() {
    SplinePath* path = spline.Get();
    if (!path || path->curve().empty()) return;
    Vector3 forward = path->TangentAtDistance(distance_);
    Vector3 pos = path->PointAtDistance(distance_);
    if (offset != Vector2(0, 0)) {
        Vector3 right = glm::cross(math::kUp, forward);
        // On a vertical stretch forward is parallel to up and the cross product vanishes, leaving
        // nothing to normalize.
        right = glm::length(right) < 1e-5f ? math::kRight : glm::normalize(right);
        Vector3 up = glm::cross(forward, right);
        pos += right * offset.x + up * offset.y;
    }
    if (orient)
        transform().SetPositionAndRotation(pos, math::LookRotation(forward));
    else
        transform().SetPosition(pos);
}

} // namespace engine
