// CameraCollider: casts from the target towards the camera and pulls the camera in front of the first hit.
#include "platform/camera/CameraCollider.h"

#include <algorithm>

#include "platform/camera/VirtualCamera.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

namespace {
// Keeps a target in view by moving the camera along the line between them. SetObstacleQuery
// installs one query shared by all colliders, held in a function-local static that is built on
// first use. PostPipeline runs it with the component's own settings and edits the state in place.
CameraCollider::ObstacleQuery& Query() {
    static CameraCollider::ObstacleQuery q;
    return q;
}
} // namespace

void CameraCollider::SetObstacleQuery(ObstacleQuery query) { Query() = std::move(query); }

void CameraCollider::Visit(FieldVisitor& v) {
    v("collideAgainst", collideAgainst);
    v("ignoreTag", ignoreTag);
    v("radius", radius);
    v("minimumDistanceFromTarget", minimumDistanceFromTarget);
    if (v.reading() && !v.failed() && radius < 0) v.Fail("radius", "must not be negative");
}

void CameraCollider::PostPipeline(VirtualCamera& camera, CameraState& state, float) {
    pulled_ = false;
    Transform* target = camera.lookAt ? camera.lookAt.Get() : camera.follow.Get();
    if (!target || !Query()) return;
    Vector3 origin = target->position();
    Vector3 toCamera = state.position - origin;
    float distance = glm::length(toCamera);
    // Too close to give a direction; dividing would blow up.
    if (distance < 1e-4f) return;
    Vector3 dir = toCamera / distance;
    float hit = 0;
    if (!Query()(origin, dir, distance, radius, collideAgainst, ignoreTag, hit)) return;
    if (hit >= distance) return;
    // The inner min stops the minimum from pushing the camera outwards. With a minimum of 0.5 and
    // a distance of 4, a hit at 0.2 gives 0.5; at a distance of 0.3 the camera stays at 0.3.
    state.position = origin + dir * std::max(hit, std::min(minimumDistanceFromTarget, distance));
    pulled_ = true;
}

} // namespace engine
