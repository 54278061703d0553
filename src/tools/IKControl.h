// IKControl: hands and feet of an animated rig reaching for targets in the animator's IK pass.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Animator;
}

namespace Keldrin::Tools {

class IKControl : public engine::Behaviour {
    SPOKES_COMPONENT(IKControl)
public:
    struct IKPoint {
        float weightPos = 1; // 0..1
        float weightRot = 1;
        engine::Ref<engine::Transform> target;
        void Visit(engine::FieldVisitor& v);
    };
    bool enableIK = true;
    IKPoint rightHand, leftHand, rightFoot, leftFoot;
    engine::Ref<engine::Animator> _animator;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;
    void SetIkState(bool state) { enableIK = state; }
    // What the animator's IK pass calls.
    void OnAnimatorIK(engine::Animator& animator);

private:
    int handler_ = 0;
};

} // namespace Keldrin::Tools
