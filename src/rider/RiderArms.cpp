// RiderArms: the two arm chains reaching their grips.
#include "rider/RiderArms.h"

#include "platform/anim/TwoBoneIK.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"

using namespace engine;

namespace {
// Builds a full-weight goal from each arm's grip and has the two-bone solver pose shoulder, elbow
// and wrist toward it. LateUpdate does this for both arms through Reach.
void Solve(const RiderArms::Arm& arm) {
    // An incomplete arm is skipped and keeps its pose; the other one is still solved.
    if (!arm.shoulder || !arm.elbow || !arm.wrist || !arm.grip) return;
    TwoBoneGoal goal;
    goal.position = arm.grip->position();
    goal.rotation = arm.grip->rotation();
    goal.positionWeight = 1;
    goal.rotationWeight = 1;
    // The hint is optional: without it the goal keeps its default hint values.
    if (arm.elbowHint) {
        goal.hint = arm.elbowHint->position();
        goal.hintWeight = 1;
    }
    SolveTwoBoneIK(*arm.shoulder, *arm.elbow, *arm.wrist, goal);
}
} // namespace

void RiderArms::Arm::Visit(FieldVisitor& v) {
    v("shoulder", shoulder)("elbow", elbow)("wrist", wrist)("grip", grip)("elbowHint", elbowHint);
}

void RiderArms::Visit(FieldVisitor& v) {
    v("left", left);
    v("right", right);
}

void RiderArms::LateUpdate() { Reach(); }

void RiderArms::Reach() {
    Solve(left);
    Solve(right);
}
