// BicycleController: the ride's frame and physics-step passes, contacts, crash, finish stop and cameras.
#include "rider/BicycleController.h"

#include <algorithm>
#include <cmath>

#include "audio/HapticImpact.h"
#include "audio/HapticsController.h"
#include "audio/SoundsController.h"
#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraCollider.h"
#include "platform/camera/CameraOffset.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/tween/TweenSystem.h"
#include "rider/CameraShake.h"
#include "rider/StuntController.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"

using namespace engine;
using Keldrin::Tools::GlobalPrefs;
using math::AngleBetween;
using math::Clamp01;
using math::InMask;
using math::Lerp;
using math::Normalize;
using math::Slerp;

namespace {

void SetActive(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

constexpr float kRampKick = 6;       // upward units/s when leaving a ramp
constexpr float kProbeRadius = 0.5f; // wall and obstacle probe
constexpr float kWallLift = 0.1f;    // height added to each move while touching a wall
constexpr float kStopDelay = 1.5f;   // game seconds from grounded past the finish to the stop
constexpr float kFailDelay = 0.5f;   // real seconds from the crash to OnLevelFailed

} // namespace

void BicycleController::Visit(FieldVisitor& v) {
    v("canKeepAlive", canKeepAlive);
    v("groundTag", groundTag);
    v("groundLayer", groundLayer);
    v("obstacleTag", obstacleTag);
    v("rockShakeTag", rockShakeTag);
    v("wheel", wheel);
    v("crown", crown);
    v("sprintVfx", sprintVfx);
    v("confettiVfx", confettiVfx);
    VisitEffects(v);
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
    v("ragdollBodies", ragdollBodies);
    v("rotatingCam", rotatingCam);
    v("camShake", camShake);
    v("camOffset", camOffset);
    v("camFinishAnim", camFinishAnim);
    v("camFinishAnimName", camFinishAnimName);
    v("endCamOffset", endCamOffset);
    v("endCamFOV", endCamFOV);
    v("deathCamHeight", deathCamHeight);
    v("deathCamTarget", deathCamTarget);
    v("deathCamFOV", deathCamFOV);
    VisitFirstPersonCam(v);
    v("firstPersonCamFOV", firstPersonCamFOV);
    v("firstPersonMaxFOV", firstPersonMaxFOV);
    v("transitionSpeedForFOV", transitionSpeedForFOV);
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
    if (v.reading() && deathCamHeight < 1) v.Fail("deathCamHeight", "must be at least 1");
    if (v.reading() && inclineDeceleration == 0) v.Fail("inclineDeceleration", "must not be 0 (it divides)");
}

// ---- lifecycle ---------------------------------------------------------------------------------

void BicycleController::OnEnable() {
    EventManager::OnPointerDown.Subscribe({this, &BicycleController::OnFingerDown});
    EventManager::OnPointerDrag.Subscribe({this, &BicycleController::OnFingerDrag});
    EventManager::OnPointerUp.Subscribe({this, &BicycleController::OnFingerUp});
    EventManager::OnToggleFirstPosition.Subscribe({this, &BicycleController::ToggleCrown});
    EventManager::OnBoundaryHit.Subscribe({this, &BicycleController::HandleBoundaryCondition});
    EventManager::OnFinishLineReached.Subscribe({this, &BicycleController::AllowStop});
    EventManager::OnStuntComplete.Subscribe({this, &BicycleController::EndStuntFlag});
    EventManager::OnPauseGame.Subscribe({this, &BicycleController::PauseRideSound});
    EventManager::OnResumeGame.Subscribe({this, &BicycleController::ResumeRideSound});
    EventManager::OnNpcHit.Subscribe({this, &BicycleController::PlayBonusVfx});
}

void BicycleController::OnDisable() {
    EventManager::OnPointerDown.Unsubscribe({this, &BicycleController::OnFingerDown});
    EventManager::OnPointerDrag.Unsubscribe({this, &BicycleController::OnFingerDrag});
    EventManager::OnPointerUp.Unsubscribe({this, &BicycleController::OnFingerUp});
    EventManager::OnToggleFirstPosition.Unsubscribe({this, &BicycleController::ToggleCrown});
    EventManager::OnBoundaryHit.Unsubscribe({this, &BicycleController::HandleBoundaryCondition});
    EventManager::OnFinishLineReached.Unsubscribe({this, &BicycleController::AllowStop});
    EventManager::OnStuntComplete.Unsubscribe({this, &BicycleController::EndStuntFlag});
    EventManager::OnPauseGame.Unsubscribe({this, &BicycleController::PauseRideSound});
    EventManager::OnResumeGame.Unsubscribe({this, &BicycleController::ResumeRideSound});
    EventManager::OnNpcHit.Unsubscribe({this, &BicycleController::PlayBonusVfx});
}

void BicycleController::Start() {
    rb.Reset(GetComponent<Rigidbody>());
    if (rb) rb->useGravity = false;
    brain.Reset(World::Current().FindObjectOfType<CameraBrain>(true));
    if (body) {
        bodyOgLocalPos = body->localPosition();
        bodyOgLocalRot = body->localRotation();
    }
    if (handle) {
        handleOgLocalPos = handle->localPosition();
        handleOgLocalRot = handle->localRotation();
    }
    if (bikeAudio) {
        bikeAudio->volume = static_cast<float>(GlobalPrefs::Sound());
        // The ride sound starts with the first pedal stroke. A source that came set to the ground clip would
        // otherwise wait for the first jump to change clips, and a crash before any ramp would be silent.
        bikeAudio->clip = groundSound;
        bikeAudio->Play();
    }
    maxSpeed = RemoteConfig::max_speed;
    acceleration = RemoteConfig::acceleration;
    gravityFactor = RemoteConfig::gravity;
    sprintThreshold = 0.7f * RemoteConfig::max_speed;
    if (stuntController) stuntController->SetEnabled(true);
    StartBike();
}

void BicycleController::StartBike() {
    if (rotatingCam) rotatingCam->gameObject().SetActive(false);
    SetBrainActive(false);
    SetFirstPersonCamActive(true);
    if (camShake) camShake->StopShake();
    SetActive(fullBody, false);
    SetActive(aliveBody, true);
    isDown = true; // the touch that started the level counts as held
}

// ---- frame pass --------------------------------------------------------------------------------

void BicycleController::Update() {
    HandleStoppingCondition();
    if (!isGrounded) airborneTime += Time::deltaTime();
    HandleCollisionTime();
    HandleSpeed();
    HandleFOV();
    HandleSteering();
    HandleSlope();
    HandleSound();
    HandleStunts();
    HandleCameraShake();
}

void BicycleController::HandleStoppingCondition() {
    if (!isGrounded || !canStopBike) return;
    minSpeed = 0;
    wheelMinTorque = 0;
    shouldStopBike = true;
    // Later frames would schedule again; only the first call would act, so one is enough.
    if (stopScheduled_) return;
    stopScheduled_ = true;
    StartRoutine(StopBikeAfter(kStopDelay));
}

Routine BicycleController::StopBikeAfter(float seconds) {
    co_await WaitForSeconds(seconds);
    StopBike();
}

void BicycleController::HandleCollisionTime() {
    float dt = Time::deltaTime();
    if (isInCollision)
        timePassedSinceLastCollision += dt;
    else if (isInCollisionWithObstacle)
        timePassedSinceLastCollision += 3 * dt;
    else
        return;
    if (timePassedSinceLastCollision < currentCollisionCooldown) return;
    isInCollision = isInCollisionWithObstacle = false;
    timePassedSinceLastCollision = 0;
    collisionObj.Reset();
}

void BicycleController::HandleSpeed() {
    float dt = Time::deltaTime();
    if (shouldStopBike) {
        currentSpeed = Lerp(currentSpeed, minSpeed, stoppingSpeed * dt);
    } else if (isDown) {
        float target = isInCollision ? minSpeed : maxSpeed;
        currentSpeed = Lerp(currentSpeed, target, acceleration * dt);
    } else {
        // Coasting: once per frame, no time factor.
        float s = currentSpeed;
        if (isGrounded) {
            if (moveDir.y < 0)
                s -= moveDir.y * acceleration / 3;
            else
                s -= moveDir.y / inclineDeceleration;
        }
        float cap = isInCollision ? minSpeed : 0.6f * maxSpeed;
        currentSpeed = s < minSpeed ? minSpeed : (s > cap ? cap : s);
    }

    if (wheel) {
        float range = maxSpeed - minSpeed;
        float t = range == 0 ? 0 : Clamp01((currentSpeed - minSpeed) / range);
        wheel->Rotate(Vector3(Lerp(wheelMinTorque, wheelMaxTorque, t), 0, 0), Space::Self);
    }
    SetActive(sprintVfx, currentSpeed > sprintThreshold);
    float fraction = maxSpeed == 0 ? 0 : Clamp01(currentSpeed / maxSpeed);
    EventManager::DoFireToggleCurrentSpeedPercentage(fraction);
}

void BicycleController::HandleSteering() {
    if (isPerformingStunt) return;
    float dt = Time::deltaTime();
    if (!isDown || shouldStopBike) {
        deltaX = Lerp(deltaX, 0.0f, 5 * dt);
        float w = steerSpeed * dt;
        if (body) {
            body->SetLocalPosition(Lerp(body->localPosition(), bodyOgLocalPos, w));
            body->SetLocalRotation(Slerp(body->localRotation(), bodyOgLocalRot, w));
        }
        if (handle) {
            handle->SetLocalPosition(Lerp(handle->localPosition(), handleOgLocalPos, w));
            handle->SetLocalRotation(Slerp(handle->localRotation(), handleOgLocalRot, w));
        }
        return;
    }
    // Finger down: set absolutely from the rest pose.
    bool right = deltaX > 0;
    Vector3 bodyPos = right ? steerBodyRightLocalPos : steerBodyLeftLocalPos;
    Quaternion bodyRot = right ? steerBodyRightLocalRot : steerBodyLeftLocalRot;
    Vector3 handlePos = right ? steerHandleRightLocalPos : steerHandleLeftLocalPos;
    Quaternion handleRot = right ? steerHandleRightLocalRot : steerHandleLeftLocalRot;
    float w = std::min(std::abs(deltaX), 1.0f);
    if (body) {
        body->SetLocalPosition(Lerp(bodyOgLocalPos, bodyPos, w));
        body->SetLocalRotation(Slerp(bodyOgLocalRot, bodyRot, w));
    }
    if (handle) {
        handle->SetLocalPosition(Lerp(handleOgLocalPos, handlePos, w));
        handle->SetLocalRotation(Slerp(handleOgLocalRot, handleRot, w));
    }
}

void BicycleController::HandleSlope() {
    const Transform& t = transform();
    moveDir = t.forward();
    Vector3 origin = slopeCheckPos ? slopeCheckPos->position() : t.position();
    Vector3 dir = Normalize(t.forward() - t.up());
    if (!Physics::Raycast(origin, dir, slopeHit, slopeCheckDistance)) return;
    if (slopeHit.collider && slopeHit.collider->CompareTag(groundTag)) moveDir = glm::cross(t.right(), slopeHit.normal);
}

void BicycleController::HandleSound() {
    if (!bikeAudio) return;
    if (hasBikeStopped) {
        if (bikeAudio->isPlaying()) bikeAudio->Stop();
        return;
    }
    if (isGrounded) {
        if (bikeAudio->clip != groundSound) {
            bikeAudio->clip = groundSound;
            bikeAudio->Play();
        }
    } else if (airborneTime > 0.25f && bikeAudio->clip != airSound) {
        bikeAudio->clip = airSound;
        bikeAudio->Play();
    }
}

void BicycleController::HandleStunts() {
    if (isGrounded) {
        canPerformStunt = true;
        return;
    }
    if (!canPerformStunt || airborneTime < delayBeforePerformingStunt || !stuntController) return;
    if (!Physics::Raycast(transform().position(), -math::kUp, stuntHit, Physics::kInfinity, rampLayer | groundLayer))
        return;
    if (stuntHit.distance < stuntController->GetMinimumHeight()) return;
    // A fresh draw each frame, so a long jump almost always gets its stunt.
    if (!stuntController->CanPerformStunt()) return;
    canPerformStunt = false;
    isPerformingStunt = true;
    ResetSteering();
    EventManager::DoFirePerformStunt(stuntHit.distance);
}

void BicycleController::HandleCameraShake() {
    if (!camShake) return;
    camShake->canShake = currentSpeed > sprintThreshold && isGrounded;
    if (canStartRockShake) {
        rockShakeCounter += Time::deltaTime();
        if (rockShakeCounter >= rockShakeCoolDown) { // this frame still shakes
            canStartRockShake = false;
            rockShakeCounter = 0;
        }
        camShake->IntensifyShake();
        HapticsController::LowHapticImpact();
    } else {
        camShake->DeIntensifyShake();
    }
}

// ---- physics-step pass -------------------------------------------------------------------------

void BicycleController::FixedUpdate() {
    if (!rb) return;
    HandleCollisions();
    HandleGravity();
    Rotate();
    Move();
}

void BicycleController::HandleCollisions() {
    Vector3 pos = transform().position();
    Physics::OverlapSphere(pos, kProbeRadius, colliders);
    for (Collider* c : colliders) {
        bool wall = c->CompareTag("Wall");
        bool obstacle = c->CompareTag(obstacleTag) && canKeepAlive;
        if (!wall && !obstacle) continue;
        // The object already registered, still within its cooldown, ends this step's scan.
        if (collisionObj && collisionObj.Get() == &c->gameObject() &&
            timePassedSinceLastCollision < currentCollisionCooldown)
            break;
        collisionObj.Reset(&c->gameObject());
        if (wall) isInCollision = true;
        if (c->CompareTag(obstacleTag)) isInCollisionWithObstacle = true;
        timePassedSinceLastCollision = 0;

        Vector3 towards = Normalize(Physics::ClosestPoint(pos, *c) - pos);
        Vector3 n;
        if (towards != Vector3(0) && Physics::Raycast(pos, towards, collisionHit)) {
            n = collisionHit.normal;
        } else {
            // Inside the collider, or the ray slipped past it: turn away from it, else back.
            collisionHit = RaycastHit{};
            n = towards != Vector3(0) ? -towards : -Normalize(moveDir);
        }
        if (wall)
            collisionMoveDir = n;
        else
            collisionMoveDir = moveDir - 2 * glm::dot(moveDir, n) * n;
        collisionMoveDir = Normalize(collisionMoveDir);
        currentCollisionCooldown = 1;
        if (!hasBikeStopped) HapticImpact::LowHapticImpact();
    }
}

void BicycleController::HandleGravity() {
    Vector3 g = Physics::gravity();
    if (isGrounded) g = -groundNormal * glm::length(g);
    currentGravity = g * gravityFactor;
    rb->AddForce(currentGravity, ForceMode::Acceleration);
}

void BicycleController::Rotate() {
    if (shouldStopBike) return;
    float fixedDt = Time::fixedDeltaTime();
    const Transform& t = transform();
    Vector3 pos = t.position(), forward = t.forward(), up = t.up(), right = t.right();

    bool front = Physics::Raycast(pos, Normalize(forward - up), forwardHit);
    bool back = Physics::Raycast(pos, Normalize(-forward - up), backwardHit);
    // Without both probes there is no slope to follow: keep the heading's own pitch.
    Vector3 slope = front && back ? Normalize(forwardHit.point - backwardHit.point) : forward;

    Vector3 pitch(0);
    if (isOnRamp) {
        if (Physics::Raycast(pos, -up, rampHit, Physics::kInfinity, rampLayer))
            pitch = glm::cross(right, rampHit.normal) * 5.0f * fixedDt;
    } else if (isGrounded) {
        pitch = glm::cross(right, glm::cross(slope, right)) * fixedDt;
    } else {
        pitch = Lerp(moveDir, currentGravity, fixedDt) * downPitchSpeed * fixedDt;
    }

    float rate = isGrounded ? groundTurnSpeed : airborneTurnSpeed;
    Quaternion next;
    if (isInCollision || isInCollisionWithObstacle) {
        float slower = isInCollisionWithObstacle ? 5.0f : 1.0f;
        next = Slerp(rb->rotation(), math::LookRotation(pitch + collisionMoveDir), rate * fixedDt / slower);
    } else {
        next = math::LookRotation(pitch + forward + right * (rate * deltaX * fixedDt));
    }
    rb->MoveRotation(next);
}

void BicycleController::Move() {
    Vector3 target = rb->position() + moveDir * (currentSpeed * Time::fixedDeltaTime());
    if (isInCollision) target.y += kWallLift;
    rb->MovePosition(target);
}

// ---- contacts ----------------------------------------------------------------------------------

void BicycleController::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->CompareTag(groundTag)) {
        isOnRamp = InMask(rampLayer, other->layer());
        if (isOnRamp) HapticImpact::LowHapticImpact();
        PlayGroundImpact();
        shouldCheckGround = true;
    }
    if (other->CompareTag(obstacleTag) && !canKeepAlive) Die();
}

void BicycleController::OnCollisionStay(const Collision& collision) {
    if (shouldCheckGround) isGrounded = IsGroundContact(collision);
}

void BicycleController::OnCollisionExit(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag(groundTag)) return;
    shouldCheckGround = false;
    isGrounded = false;
    if (!InMask(rampLayer, other->layer())) return;
    // The kick that launches the bicycle off the ramp.
    HapticImpact::LowHapticImpact();
    if (rb) rb->AddForce(math::kUp * kRampKick, ForceMode::VelocityChange);
    isOnRamp = false;
}

bool BicycleController::IsGroundContact(const Collision& collision) {
    Vector3 up = -Physics::gravity();
    for (const ContactPoint& contact : collision.contacts) {
        if (AngleBetween(contact.normal, up) < maxSlopeAngle) {
            groundNormal = contact.normal;
            return true;
        }
    }
    return false;
}

void BicycleController::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(rockShakeTag)) return;
    canStartRockShake = true;
    rockShakeCounter = 0;
}

void BicycleController::PlayGroundImpact() {
    // Short hops add up until a landing of at least a second is counted.
    if (airborneTime < 1) return;
    DipFirstPersonCam();
    if (!hasBikeStopped) SoundsController::PlaySound(landSound);
    if (airborneTime > 2) PlayDust();
    HapticImpact::MediumHapticImpact();
    airborneTime = 0;
}

// ---- hub handlers ------------------------------------------------------------------------------

void BicycleController::OnFingerDown() { isDown = true; }
void BicycleController::OnFingerDrag(Vector2 delta) { deltaX = delta.x; }
void BicycleController::OnFingerUp() { isDown = false; }
void BicycleController::ToggleCrown(bool isFirstPostion) { SetActive(crown, isFirstPostion); }

void BicycleController::PauseRideSound() {
    if (bikeAudio) bikeAudio->Stop();
}

void BicycleController::ResumeRideSound() {
    if (bikeAudio) bikeAudio->Play();
}

void BicycleController::HandleBoundaryCondition() {
    if (canStopBike)
        StopBike();
    else
        Die();
}

void BicycleController::ResetSteering() {
    if (body) {
        body->SetLocalPosition(bodyOgLocalPos);
        body->SetLocalRotation(bodyOgLocalRot);
    }
    if (handle) {
        handle->SetLocalPosition(handleOgLocalPos);
        handle->SetLocalRotation(handleOgLocalRot);
    }
    deltaX = 0;
}

// ---- finish and crash --------------------------------------------------------------------------

void BicycleController::StopBike() {
    if (hasBikeStopped) return;
    hasBikeStopped = true;
    Vector3 euler = transform().localEulerAngles();
    transform().SetLocalEulerAngles(Vector3(endingRotationX, euler.y, euler.z));
    SetFirstPersonCamActive(false);
    SetBrainActive(true);
    if (rotatingCam) rotatingCam->gameObject().SetActive(true);
    if (camOffset) {
        camOffset->offset = endCamOffset;
        camOffset->SetEnabled(true);
    }
    SetActive(aliveBody, false);
    SetActive(fullBody, true);
    SetActive(confettiVfx, true);
    if (camFinishAnim) camFinishAnim->PlayById(camFinishAnimName);
    if (rotatingCam) rotatingCam->lens.fieldOfView = endCamFOV;
    bool nextIsBoss = EventManager::DoFireCheckIfNextLevelIsBoss();
    EventManager::DoFireLevelComplete(!nextIsBoss);
}

void BicycleController::Die() {
    if (isDead) return;
    isDead = true;
    if (bicycleAnim) bicycleAnim->SetEnabled(false);
    if (stuntController) stuntController->SetEnabled(false);
    SetActive(sprintVfx, false);
    SetActive(aliveBody, false);
    SetFirstPersonCamActive(false);

    SetBrainActive(true);
    if (rotatingCam) {
        rotatingCam->gameObject().SetActive(true);
        Transform& cam = rotatingCam->transform();
        cam.SetParent(nullptr, true);
        cam.SetPosition(cam.position() + math::kUp * std::max(1.0f, deathCamHeight));
        rotatingCam->SetLookAt(deathCamTarget.Get());
        rotatingCam->lens.fieldOfView = deathCamFOV;
        if (auto* avoid = rotatingCam->GetComponent<CameraCollider>()) avoid->SetEnabled(true);
    }

    Vector3 pos = transform().position();
    Vector3 ahead = transform().forward();
    if (bodyChild) {
        bodyChild->transform().SetParent(nullptr, true);
        bodyChild->SetEnabled(true);
        if (auto* body_rb = bodyChild->GetComponent<Rigidbody>()) {
            body_rb->isKinematic = false;
            body_rb->AddExplosionForce(forceToApply, pos + ahead, forceRadius, 0, ForceMode::VelocityChange);
        }
    }
    if (deadBody) {
        deadBody->SetActive(true);
        deadBody->transform().SetParent(nullptr, true);
    }
    for (auto& part : ragdollBodies) {
        if (!part) continue;
        part->isKinematic = false;
        part->AddExplosionForce(forceToApply, part->position() + ahead, forceRadius, 0, ForceMode::VelocityChange);
    }

    HapticImpact::HeavyHapticImpact();
    SoundsController::PlaySound(SoundType::BikeHit);
    gameObject().SetActive(false);

    EventManager::GameObjectList toDisable{Ref<GameObject>(rotatingCam ? &rotatingCam->gameObject() : nullptr),
                                           Ref<GameObject>(bodyChild ? &bodyChild->gameObject() : nullptr), deadBody};
    EventManager::DoFirePlayerDied(pos, toDisable);
    // Real time: the fail screen comes even while slowed or paused.
    Tweens().DelayedCall(
        kFailDelay, [] { EventManager::DoFireLevelFailed(); }, TimeMode::Real);
}

void BicycleController::CacheRagdoll() {
    ragdollBodies.clear();
    if (!deadBody) return;
    deadBody->SetActive(true);
    std::vector<Rigidbody*> found;
    deadBody->GetComponentsInChildren<Rigidbody>(found, true);
    for (Rigidbody* part : found) {
        part->isKinematic = true;
        ragdollBodies.emplace_back(part);
    }
    deadBody->SetActive(false);
}

// ---- the render side: cameras, effects ----
namespace {
constexpr float kLandingDip = 0.1f; // first-person camera dip on a long landing
}

void BicycleController::VisitEffects(FieldVisitor& v) {
    v("dustVfx", dustVfx);
    v("bonusVfx", bonusVfx);
}

void BicycleController::VisitFirstPersonCam(FieldVisitor& v) { v("firstPersonCam", firstPersonCam); }

void BicycleController::SetFirstPersonCamActive(bool on) {
    if (firstPersonCam) firstPersonCam->gameObject().SetActive(on);
}

void BicycleController::SetBrainActive(bool on) {
    if (!brain) return;
    brain->SetEnabled(on);
    if (auto* cam = brain->GetComponent<Camera>()) cam->SetEnabled(on);
}

void BicycleController::HandleFOV() {
    if (!firstPersonCam) return;
    float target = isDown ? firstPersonMaxFOV : firstPersonCamFOV;
    firstPersonCam->fieldOfView = Lerp(firstPersonCam->fieldOfView, target, transitionSpeedForFOV * Time::deltaTime());
}

// Down by the dip over 0.1 s and back, 0.2 s in all.
void BicycleController::DipFirstPersonCam() {
    if (!firstPersonCam) return;
    Tweens()
        .LocalMoveAxis(firstPersonCam->transform(), 1, -kLandingDip, 0.1f)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo);
}

void BicycleController::PlayDust() {
    if (dustVfx) dustVfx->Play();
}

void BicycleController::PlayBonusVfx() {
    if (GlobalPrefs::IsBonusLevel() && bonusVfx) bonusVfx->Play();
}
