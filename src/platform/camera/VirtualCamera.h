// VirtualCamera: a candidate view for the camera brain: follow and look-at targets, lens, priority, extensions.
#pragma once
#include "platform/camera/CameraState.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {

enum class FollowSpace { Target, World };

class VirtualCamera : public Behaviour {
    SPOKES_COMPONENT(VirtualCamera)
public:
    int priority = 10; // the brain follows the highest; ties go to the most recently enabled
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    LensSettings lens;
    // With a follow target: where the camera sits relative to it (its axes, or the world's).
    Vector3 followOffset{0, 2, -5};
    FollowSpace followSpace = FollowSpace::Target;
    float followDamping = 0;       // seconds to (nearly) catch up; 0 is rigid
    Vector3 lookAtOffset{0, 0, 0}; // world offset of the aim point
    float lookAtDamping = 0;

    void Visit(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void SetFollow(Transform* t) { follow.Reset(t); }
    void SetLookAt(Transform* t) { lookAt.Reset(t); }

    // Computes this frame's state: body (follow), aim (look-at), then the extensions on the object.
    // The body and aim result moves the camera's own transform; extensions only shape the output.
    void UpdateState(float deltaTime);
    // The final output (after extensions), what the brain shows.
    const CameraState& state() const { return output_; }
    // Forgets damping history, so the next update lands on its targets at once.
    void ResetDamping() { hasPrevious_ = false; }
    uint64_t activationOrder() const { return activation_; }

private:
    CameraState state_; // body and aim, before extensions (damping works from it)
    CameraState output_;
    bool hasPrevious_ = false;
    uint64_t activation_ = 0;
};

} // namespace engine
