// SpeedometerNeedle: the needle follows the bicycle's speed fraction.
#include "rider/SpeedometerNeedle.h"

#include "flow/EventManager.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"

using namespace engine;

void SpeedometerNeedle::Visit(FieldVisitor& v) { v("rotationLimit", rotationLimit); }

void SpeedometerNeedle::Start() { TakeRestPose(); }

void SpeedometerNeedle::TakeRestPose() {
    if (hasRest_) return;
    ogRot = transform().localEulerAngles();
    hasRest_ = true;
}

void SpeedometerNeedle::OnEnable() {
    speed_ =
        ScopedSubscription(EventManager::OnToggleCurrentSpeedPercentage, {this, &SpeedometerNeedle::SetNeedleRotation});
}

void SpeedometerNeedle::OnDisable() { speed_.Reset(); }

void SpeedometerNeedle::SetNeedleRotation(float percentage) {
    // A report can come before this needle's first frame; the rest pose is taken then.
    TakeRestPose();
    transform().SetLocalEulerAngles(math::Lerp(ogRot, rotationLimit, percentage));
}
