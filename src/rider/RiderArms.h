// RiderArms: keeps the first-person rider's hands on the handlebar grips, whatever the steering or a trick does.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Transform;
}

// Both arms are two-bone chains (shoulder, elbow, wrist) solved every frame after the steering pose and the
// trick animations have moved the body and the handlebar, so the wrist lands on its grip and takes its turn.
class RiderArms : public engine::Behaviour {
    SPOKES_COMPONENT(RiderArms)
public:
    struct Arm {
        engine::Ref<engine::Transform> shoulder, elbow, wrist;
        engine::Ref<engine::Transform> grip; // where the hand holds on (it follows the hands' own trick clips)
        engine::Ref<engine::Transform> elbowHint;
        void Visit(engine::FieldVisitor& v);
    };
    Arm left, right;

    void Visit(engine::FieldVisitor& v) override;
    void LateUpdate() override;
    // Solves both arms now (tests and the first frame call it too).
    void Reach();
};
