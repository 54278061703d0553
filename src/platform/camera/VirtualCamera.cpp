// VirtualCamera: the follow (body) and look-at (aim) steps with damping, then the extensions.
#include "platform/camera/VirtualCamera.h"

#include <cmath>

#include "platform/camera/CameraExtension.h"
#include "platform/camera/CameraSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

namespace {
// Fraction of the way to close in dt when damping nearly arrives within `damping` seconds.
float Approach(float damping, float dt) { return damping <= 0 ? 1.0f : 1.0f - std::exp(-4.6f * dt / damping); }
} // namespace

void VirtualCamera::Visit(FieldVisitor& v) {
    v("priority", priority);
    v("follow", follow);
    v("lookAt", lookAt);
    v("lens", lens);
    v("followOffset", followOffset);
    v.Enum("followSpace", followSpace, {{FollowSpace::Target, "Target"}, {FollowSpace::World, "World"}});
    v("followDamping", followDamping);
    v("lookAtOffset", lookAtOffset);
    v("lookAtDamping", lookAtDamping);
    // Checked only while reading, and only if no earlier field failed, so the first error stands.
    // Zero passes and means rigid.
    if (v.reading() && !v.failed() && (followDamping < 0 || lookAtDamping < 0))
        v.Fail("followDamping", "dampings must not be negative");
}

void VirtualCamera::OnEnable() {
    auto& sys = World::Current().GetSystem<CameraSystem>();
    // A fresh number on every enable makes the camera enabled last win a priority tie. Clearing
    // hasPrevious_ below makes its first update land on the targets undamped.
    activation_ = sys.NextActivation();
    sys.Add(this);
    hasPrevious_ = false;
}

void VirtualCamera::OnDisable() {
    // The world or the system may already be gone here; then there is no list to leave.
    if (auto* w = World::CurrentOrNull())
        if (auto* sys = w->FindSystem<CameraSystem>()) sys->Remove(this);
}

void VirtualCamera::UpdateState(float dt) {
    Transform& self = transform();
    Vector3 position = self.position();
    Quaternion rotation = self.rotation();
    if (Transform* f = follow.Get()) {
        Vector3 target =
            f->position() + (followSpace == FollowSpace::Target ? f->rotation() * followOffset : followOffset);
        // Damping starts from the last body result, not from the transform. With a damping of 1 s
        // and dt 0.1 s the step is 1 - exp(-0.46), about 37% of the way.
        position = hasPrevious_ ? glm::mix(state_.position, target, Approach(followDamping, dt)) : target;
    }
    if (Transform* l = lookAt.Get()) {
        // Aims from the position just computed, so the follow step has to come first.
        Vector3 dir = l->position() + lookAtOffset - position;
        // A target on top of the camera gives no direction to look in; the transform's own
        // rotation is kept.
        if (glm::length(dir) > 1e-5f) {
            Quaternion target = math::LookRotation(dir, math::kUp);
            rotation = hasPrevious_ ? glm::slerp(state_.rotation, target, Approach(lookAtDamping, dt)) : target;
        }
    }
    if (follow || lookAt) self.SetPositionAndRotation(position, rotation);
    state_.position = position;
    state_.rotation = rotation;
    state_.lens = lens;
    hasPrevious_ = true;
    // Extensions change a copy. Were they to write into state_, the next frame would damp from
    // their offsets and add them again.
    CameraState out = state_;
    for (auto& c : gameObject().components()) {
        auto* ext = dynamic_cast<CameraExtension*>(c.get());
        if (!ext || !ext->IsAlive() || !ext->enabled()) continue;
        World::Current().Call(*ext, "PostPipeline", [&] { ext->PostPipeline(*this, out, dt); });
    }
    output_ = out;
}

} // namespace engine
