// IKControl: goals set in the animator's IK pass, in the order right hand, left hand, right foot, left foot.
#include "tools/IKControl.h"

#include "platform/anim/Animator.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"

namespace Keldrin::Tools {

// Steers an animator's hands and feet towards scene targets. Start finds the animator on the same
// object and registers a callback; on each IK pass the callback hands over weights and goals for
// the limbs that have a target. OnDestroy takes the callback off again using the id kept from
// registration.
void IKControl::IKPoint::Visit(engine::FieldVisitor& v) {
    v("weightPos", weightPos)("weightRot", weightRot)("target", target);
}

void IKControl::Visit(engine::FieldVisitor& v) {
    v("enableIK", enableIK)("rightHand", rightHand)("leftHand", leftHand)("rightFoot", rightFoot)("leftFoot", leftFoot);
}

void IKControl::Start() {
    _animator.Reset(GetComponent<engine::Animator>());
    // The lambda captures this, so the handler must not outlive the component; OnDestroy relies on
    // the stored id to remove it.
    if (engine::Animator* animator = _animator.Get())
        handler_ = animator->AddIKHandler(*this, [this](engine::Animator& a) { OnAnimatorIK(a); });
}

void IKControl::OnDestroy() {
    if (engine::Animator* animator = _animator.Get(); animator && handler_) animator->RemoveIKHandler(handler_);
    handler_ = 0;
}

void IKControl::OnAnimatorIK(engine::Animator& animator) {
    // The handler stays registered while IK is off, so SetIkState takes effect at the next pass
    // without registering again.
    if (!enableIK) return;
    const std::pair<engine::AvatarIKGoal, IKPoint*> limbs[] = {{engine::AvatarIKGoal::RightHand, &rightHand},
                                                               {engine::AvatarIKGoal::LeftHand, &leftHand},
                                                               {engine::AvatarIKGoal::RightFoot, &rightFoot},
                                                               {engine::AvatarIKGoal::LeftFoot, &leftFoot}};
    for (auto [goal, point] : limbs) {
        engine::Transform* target = point->target.Get();
        // A limb without a target is skipped whole, so neither its weights nor its goal are set
        // here.
        if (!target) continue;
        // Weights set outside the range are limited: 1.4 becomes 1 and -0.2 becomes 0.
        animator.SetIKPositionWeight(goal, engine::math::Clamp01(point->weightPos));
        animator.SetIKRotationWeight(goal, engine::math::Clamp01(point->weightRot));
        animator.SetIKPosition(goal, target->position());
        animator.SetIKRotation(goal, target->rotation());
    }
}

} // namespace Keldrin::Tools
