// BicycleSettings: the order here is the order of the fields in scene files.
#include "rider/BicycleSettings.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/serial/FieldVisitor.h"
#include "rider/StuntController.h"

using namespace engine;

// Hands the bicycle's scene fields to a visitor by name, in scene-file order, and lets the camera
// record visit its own fields in the middle of the sequence. The same pass serves reading and
// other visits, and v.reading() tells them apart. The range checks come last, when the values they
// test have already been visited. A new field needs both a member in the record and a line here,
// at the place it has in the scene files.
void BicycleSettings::Visit(FieldVisitor& v) {
    v("canKeepAlive", canKeepAlive);
    v("groundTag", groundTag);
    v("groundLayer", groundLayer);
    v("obstacleTag", obstacleTag);
    v("rockShakeTag", rockShakeTag);
    v("wheel", wheel);
    v("crown", crown);
    v("sprintVfx", sprintVfx);
    v("confettiVfx", confettiVfx);
    v("dustVfx", dustVfx);
    v("bonusVfx", bonusVfx);
    v("bikeAudio", bikeAudio);
    v("groundSound", groundSound);
    v("airSound", airSound);
    v("landSound", landSound);
    v("slopeCheckPos", slopeCheckPos);
    v("slopeCheckDistance", slopeCheckDistance);
    v("maxSlopeAngle", maxSlopeAngle);
    v("rampLayer", rampLayer);
    v("downPitchSpeed", downPitchSpeed);
    v("stuntController", stuntController);
    v("delayBeforePerformingStunt", delayBeforePerformingStunt);
    v("bicycleAnim", bicycleAnim);
    v("steerSpeed", steerSpeed);
    v("body", body);
    v("steerBodyRightLocalPos", steerBodyRightLocalPos);
    v("steerBodyLeftLocalPos", steerBodyLeftLocalPos);
    v("steerBodyRightLocalRot", steerBodyRightLocalRot);
    v("steerBodyLeftLocalRot", steerBodyLeftLocalRot);
    v("handle", handle);
    v("steerHandleRightLocalPos", steerHandleRightLocalPos);
    v("steerHandleLeftLocalPos", steerHandleLeftLocalPos);
    v("steerHandleRightLocalRot", steerHandleRightLocalRot);
    v("steerHandleLeftLocalRot", steerHandleLeftLocalRot);
    v("bodyChild", bodyChild);
    v("fullBody", fullBody);
    v("aliveBody", aliveBody);
    v("deadBody", deadBody);
    v("forceToApply", forceToApply);
    v("forceRadius", forceRadius);
    // The list that CacheRagdoll collects is visited like the other fields, so it belongs to the
    // scene data.
    v("ragdollBodies", ragdollBodies);
    v("fallingBike", fallingBike);
    // The camera fields sit between fallingBike and groundTurnSpeed; moving this call would change
    // the field order.
    cameras.Visit(v);
    v("groundTurnSpeed", groundTurnSpeed);
    v("airborneTurnSpeed", airborneTurnSpeed);
    v("minSpeed", minSpeed);
    v("maxSpeed", maxSpeed);
    v("stoppingSpeed", stoppingSpeed);
    v("acceleration", acceleration);
    v("inclineDeceleration", inclineDeceleration);
    v("sprintThreshold", sprintThreshold);
    v("wheelMinTorque", wheelMinTorque);
    v("wheelMaxTorque", wheelMaxTorque);
    v("endingRotationX", endingRotationX);
    v("gravityFactor", gravityFactor);
    v("rockShakeCoolDown", rockShakeCoolDown);
    // Checked only on reading, so other visits do not report it. A height of 0.5 fails and exactly
    // 1 passes.
    if (v.reading() && cameras.deathCamHeight < 1) v.Fail("deathCamHeight", "must be at least 1");
    // Only exact zero is refused; a negative value passes. Where the scene gives no value, the
    // default of 5 stands and passes.
    if (v.reading() && inclineDeceleration == 0) v.Fail("inclineDeceleration", "must not be 0 (it divides)");
}
