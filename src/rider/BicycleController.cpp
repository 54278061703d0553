// BicycleController: the ride's frame and physics-step passes, contacts, crash and finish stop.
#include "rider/BicycleController.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"
#include "rider/StuntController.h"
#include "sound/HapticImpact.h"
#include "sound/HapticsController.h"
#include "sound/SoundsController.h"

using namespace engine;
using Keldrin::Tools::GlobalPrefs;
using math::AngleBetween;
using math::Clamp01;
using math::InMask;
using math::Lerp;
using math::Normalize;
using math::Slerp;

namespace {

// Runs the bicycle from its first frame to a finish stop or a crash. Update handles the timers,
// speed, steering pose, sound and stunts; FixedUpdate turns the speed and heading into moves of
// the rigid body. The contact callbacks keep the grounded and ramp state that both passes read,
// and hub events bring in the finger and the boundary. StopBike and Die are the two endings, each
// guarded by a flag so that it acts once. Start has to record the rest pose and read the tuning
// before the first Update uses them.
void SetActive(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

constexpr float kRampKick = 6;       // upward units/s when leaving a ramp
constexpr float kProbeRadius = 0.5f; // wall and obstacle probe
constexpr float kWallLift = 0.1f;    // height added to each move while touching a wall
constexpr float kStopDelay = 1.5f;   // game seconds from grounded past the finish to the stop
constexpr float kFailDelay = 0.5f;   // real seconds from the crash to OnLevelFailed
constexpr float kBikeLean = 20;      // degrees it leans at once when the rider leaves it
constexpr float kBikeTip = 200;      // degrees/s about the heading given to the fallen bicycle

} // namespace

void BicycleController::Visit(FieldVisitor& v) { settings.Visit(v); }

// ---- lifecycle ---------------------------------------------------------------------------------

void BicycleController::OnEnable() {
    // Each subscription is a pair of object and method, and OnDisable has to name the same pairs.
    // A handler added here but forgotten there would stay subscribed after the bicycle is switched
    // off.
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
    colliders_.reserve(64); // the probe's list grows to its most in a ride, not in a steady frame
    TakeRigidbody();
    // The brain must be found before StartBike, whose call to Ride switches it off.
    cameras_.FindBrain();
    RecordRestPose();
    StartRideSound();
    ReadTuning();
    if (settings.stuntController) settings.stuntController->SetEnabled(true);
    StartBike();
}

// The bicycle's gravity is its own (HandleGravity).
void BicycleController::TakeRigidbody() {
    rb_.Reset(GetComponent<Rigidbody>());
    if (rb_) rb_->useGravity = false;
}

// Has to run before any lean. LeanToSteering blends from this pose and the other steering methods
// return to it, so a pose taken while leaning would become the new upright.
void BicycleController::RecordRestPose() {
    if (settings.body) {
        bodyOgLocalPos_ = settings.body->localPosition();
        bodyOgLocalRot_ = settings.body->localRotation();
    }
    if (settings.handle) {
        handleOgLocalPos_ = settings.handle->localPosition();
        handleOgLocalRot_ = settings.handle->localRotation();
    }
}

void BicycleController::StartRideSound() {
    AudioSource* audio = settings.bikeAudio.Get();
    if (!audio) return;
    audio->volume = static_cast<float>(GlobalPrefs::Sound());
    // The ride sound starts with the first pedal stroke. A source that came set to the ground clip would
    // otherwise wait for the first jump to change clips, and a crash before any ramp would be silent.
    audio->clip = settings.groundSound;
    audio->Play();
}

void BicycleController::ReadTuning() {
    // These replace whatever the scene set for the same fields.
    settings.maxSpeed = RemoteConfig::max_speed;
    settings.acceleration = RemoteConfig::acceleration;
    settings.gravityFactor = RemoteConfig::gravity;
    // With a top speed of 20 the sprint threshold is 14, above the 12 that Coast allows, so
    // lifting the finger normally ends the sprint effects.
    settings.sprintThreshold = 0.7f * RemoteConfig::max_speed;
    // The remotely tuned values the ride really uses, for whoever tries a test group.
    std::ostringstream line;
    // Keeps the decimal point and leaves out digit grouping, whatever locale the program runs in.
    line.imbue(std::locale::classic());
    line << "tuning: top speed " << settings.maxSpeed << ", acceleration " << settings.acceleration << ", gravity "
         << settings.gravityFactor;
    engine::Log::Info("rider", line.str());
}

void BicycleController::StartBike() {
    cameras_.Ride();
    SetActive(settings.fullBody, false);
    SetActive(settings.aliveBody, true);
    isDown_ = true; // the touch that started the level counts as held
}

// ---- frame pass --------------------------------------------------------------------------------

void BicycleController::Update() {
    // The order matters. The stop is decided first, so HandleSpeed already brakes in the same
    // frame. The airborne clock runs before the sound and the stunts that read it, and the contact
    // clock before the speed, so an expired contact no longer slows the bicycle. Coast runs ahead
    // of HandleSlope and so works with the direction of the frame before.
    HandleStoppingCondition();
    CountAirborneTime();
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
    // Crossing the finish in the air does not stop the bicycle yet; it waits for the ground.
    if (!isGrounded_ || !canStopBike_) return;
    // Zero minimums let the speed sink towards a standstill and the wheel come to rest with it;
    // the old values are overwritten, not kept.
    settings.minSpeed = 0;
    settings.wheelMinTorque = 0;
    shouldStopBike_ = true;
    // Later frames would schedule again; only the first call would act, so one is enough.
    if (stopScheduled_) return;
    stopScheduled_ = true;
    StartRoutine(StopBikeAfter(kStopDelay));
}

Routine BicycleController::StopBikeAfter(float seconds) {
    co_await WaitForSeconds(seconds);
    StopBike();
}

void BicycleController::CountAirborneTime() {
    if (!isGrounded_) airborneTime_ += Time::deltaTime();
}

void BicycleController::HandleCollisionTime() {
    float dt = Time::deltaTime();
    // An obstacle's clock runs three times as fast: with the cooldown of 1 set by RegisterContact,
    // a wall contact lasts one second and an obstacle contact a third of that. When both flags are
    // set, the wall's pace counts.
    if (isInCollision_)
        timePassedSinceLastCollision_ += dt;
    else if (isInCollisionWithObstacle_)
        timePassedSinceLastCollision_ += 3 * dt;
    else
        return;
    if (timePassedSinceLastCollision_ < currentCollisionCooldown_) return;
    // Both flags go together, and forgetting the object lets the same one register again.
    isInCollision_ = isInCollisionWithObstacle_ = false;
    timePassedSinceLastCollision_ = 0;
    collisionObj_.Reset();
}

void BicycleController::HandleSpeed() {
    float dt = Time::deltaTime();
    // Stopping comes before the finger, so holding on cannot speed the bicycle up again after the
    // finish.
    if (shouldStopBike_) {
        currentSpeed_ = Lerp(currentSpeed_, settings.minSpeed, settings.stoppingSpeed * dt);
    } else if (isDown_) {
        // A wall draws the speed down to the minimum; an obstacle contact alone leaves the target
        // at the top speed. Each frame covers a share of the gap: with acceleration 2 and 0.02 s
        // that is 4 percent, so from 0 towards 20 the speed goes to 0.8, then 1.568.
        float target = isInCollision_ ? settings.minSpeed : settings.maxSpeed;
        currentSpeed_ = Lerp(currentSpeed_, target, settings.acceleration * dt);
    } else {
        Coast();
    }
    SpinWheel();
    SetActive(settings.sprintVfx, currentSpeed_ > settings.sprintThreshold);
    // A top speed of 0 would divide by zero, so the reported share is then 0.
    float fraction = settings.maxSpeed == 0 ? 0 : Clamp01(currentSpeed_ / settings.maxSpeed);
    EventManager::DoFireToggleCurrentSpeedPercentage(fraction);
}

// Finger up: once per frame, no time factor; downhill gains, uphill loses, capped below the top speed.
void BicycleController::Coast() {
    float s = currentSpeed_;
    if (isGrounded_) {
        // The direction's y is negative downhill, so subtracting it adds speed: with y at -0.2 and
        // acceleration 3 the gain is 0.2 a frame. Uphill with y at 0.2 and inclineDeceleration 2
        // the loss is 0.1. On level ground y is 0 and nothing is lost.
        if (moveDir_.y < 0)
            s -= moveDir_.y * settings.acceleration / 3;
        else
            s -= moveDir_.y / settings.inclineDeceleration;
    }
    // The cap takes hold at once: lifting the finger at 20, with 20 as the top speed, gives 12 in
    // that same frame. During a wall contact floor and cap are equal, so the speed is exactly the
    // minimum.
    float cap = isInCollision_ ? settings.minSpeed : 0.6f * settings.maxSpeed;
    currentSpeed_ = s < settings.minSpeed ? settings.minSpeed : (s > cap ? cap : s);
}

void BicycleController::SpinWheel() {
    if (!settings.wheel) return;
    float range = settings.maxSpeed - settings.minSpeed;
    // The place of the speed between its limits picks the turn: 5 between 0 and 20 gives 0.25, a
    // quarter of the way from the smaller to the larger wheel value. Equal limits would divide by
    // zero and give 0.
    float t = range == 0 ? 0 : Clamp01((currentSpeed_ - settings.minSpeed) / range);
    settings.wheel->Rotate(Vector3(Lerp(settings.wheelMinTorque, settings.wheelMaxTorque, t), 0, 0), Space::Self);
}

void BicycleController::HandleFOV() { cameras_.UpdateFieldOfView(isDown_); }

void BicycleController::HandleSteering() {
    if (isPerformingStunt_) return;
    if (!isDown_ || shouldStopBike_)
        EaseSteeringToRest();
    else
        LeanToSteering();
}

void BicycleController::EaseSteeringToRest() {
    float dt = Time::deltaTime();
    // The input fades as well as the pose, because Rotate goes on reading it after the finger is
    // up; the heading straightens out gradually.
    deltaX_ = Lerp(deltaX_, 0.0f, 5 * dt);
    float w = settings.steerSpeed * dt;
    if (Transform* body = settings.body.Get()) {
        body->SetLocalPosition(Lerp(body->localPosition(), bodyOgLocalPos_, w));
        body->SetLocalRotation(Slerp(body->localRotation(), bodyOgLocalRot_, w));
    }
    if (Transform* handle = settings.handle.Get()) {
        handle->SetLocalPosition(Lerp(handle->localPosition(), handleOgLocalPos_, w));
        handle->SetLocalRotation(Slerp(handle->localRotation(), handleOgLocalRot_, w));
    }
}

// Finger down: set absolutely from the rest pose.
void BicycleController::LeanToSteering() {
    const BicycleSettings& s = settings;
    bool right = deltaX_ > 0;
    Vector3 bodyPos = right ? s.steerBodyRightLocalPos : s.steerBodyLeftLocalPos;
    Quaternion bodyRot = right ? s.steerBodyRightLocalRot : s.steerBodyLeftLocalRot;
    Vector3 handlePos = right ? s.steerHandleRightLocalPos : s.steerHandleLeftLocalPos;
    Quaternion handleRot = right ? s.steerHandleRightLocalRot : s.steerHandleLeftLocalRot;
    // The size of the input is the blend weight: 0.4 leans 40 percent of the way and 3 leans
    // fully, but no further. An input of 0 picks the left pose with weight 0, which is the rest
    // pose.
    float w = std::min(std::abs(deltaX_), 1.0f);
    if (Transform* body = s.body.Get()) {
        body->SetLocalPosition(Lerp(bodyOgLocalPos_, bodyPos, w));
        body->SetLocalRotation(Slerp(bodyOgLocalRot_, bodyRot, w));
    }
    if (Transform* handle = s.handle.Get()) {
        handle->SetLocalPosition(Lerp(handleOgLocalPos_, handlePos, w));
        handle->SetLocalRotation(Slerp(handleOgLocalRot_, handleRot, w));
    }
}

void BicycleController::HandleSlope() {
    const Transform& t = transform();
    // The fallback for when the ray finds no ground: straight along the nose.
    moveDir_ = t.forward();
    Vector3 origin = settings.slopeCheckPos ? settings.slopeCheckPos->position() : t.position();
    // Forward minus up points diagonally down ahead, so the slope is noticed just before the
    // bicycle is on it.
    Vector3 dir = Normalize(t.forward() - t.up());
    if (!Physics::Raycast(origin, dir, slopeHit_, settings.slopeCheckDistance)) return;
    // The cross product of right and the normal runs along the surface. For right (1, 0, 0) a
    // level normal (0, 1, 0) gives (0, 0, 1), and a normal of (0, 0.8, -0.6) gives (0, 0.6, 0.8),
    // a climb whose positive y Coast takes as uphill.
    if (slopeHit_.collider && slopeHit_.collider->CompareTag(settings.groundTag))
        moveDir_ = glm::cross(t.right(), slopeHit_.normal);
}

void BicycleController::HandleSound() {
    AudioSource* audio = settings.bikeAudio.Get();
    if (!audio) return;
    // Tested every frame, so a sound started again by ResumeRideSound after the stop is silenced
    // here.
    if (hasBikeStopped_) {
        if (audio->isPlaying()) audio->Stop();
        return;
    }
    if (isGrounded_) {
        // Only a change of clip calls Play; without this test the sound would start over each
        // frame.
        if (audio->clip != settings.groundSound) {
            audio->clip = settings.groundSound;
            audio->Play();
        }
    } else if (airborneTime_ > 0.25f && audio->clip != settings.airSound) {
        audio->clip = settings.airSound;
        audio->Play();
    }
}

void BicycleController::HandleStunts() {
    if (isGrounded_) {
        // Ground contact arms the next stunt, and starting one disarms it, so a jump gets at most
        // one.
        canPerformStunt_ = true;
        return;
    }
    StuntController* stunts = settings.stuntController.Get();
    if (!canPerformStunt_ || airborneTime_ < settings.delayBeforePerformingStunt || !stunts) return;
    // Measures the height above ramp or ground straight down, whatever way the bicycle is tilted.
    // With nothing below there is no height to judge, and no stunt.
    if (!Physics::Raycast(transform().position(), -math::kUp, stuntHit_, Physics::kInfinity,
                          settings.rampLayer | settings.groundLayer))
        return;
    if (stuntHit_.distance < stunts->GetMinimumHeight()) return;
    // A fresh draw each frame, so a long jump almost always gets its stunt.
    if (!stunts->CanPerformStunt()) return;
    canPerformStunt_ = false;
    isPerformingStunt_ = true;
    // Body and handle go to rest here because HandleSteering leaves them alone while the stunt
    // lasts.
    ResetSteering();
    EventManager::DoFirePerformStunt(stuntHit_.distance);
}

// Without a shake the rough-ground clock waits too.
void BicycleController::HandleCameraShake() {
    if (!cameras_.hasShake()) return;
    cameras_.SetShaking(currentSpeed_ > settings.sprintThreshold && isGrounded_);
    if (canStartRockShake_) {
        rockShakeCounter_ += Time::deltaTime();
        if (rockShakeCounter_ >= settings.rockShakeCoolDown) { // this frame still shakes
            canStartRockShake_ = false;
            rockShakeCounter_ = 0;
        }
        cameras_.ShakeHarder();
        HapticsController::LowHapticImpact();
    } else {
        cameras_.ShakeSofter();
    }
}

// ---- physics-step pass -------------------------------------------------------------------------

void BicycleController::FixedUpdate() {
    if (!rb_) return;
    // Contacts come first, so a wall found now already turns and lifts the bicycle in this step.
    // Gravity comes before Rotate because PitchStep reads currentGravity_ while in the air.
    HandleCollisions();
    HandleGravity();
    Rotate();
    Move();
}

void BicycleController::HandleCollisions() {
    Vector3 pos = transform().position();
    Physics::OverlapSphere(pos, kProbeRadius, colliders_);
    for (Collider* c : colliders_) {
        bool wall = c->CompareTag("Wall");
        // Obstacles are handled here only when the rider can survive them; otherwise
        // OnCollisionEnter makes them fatal.
        bool obstacle = c->CompareTag(settings.obstacleTag) && settings.canKeepAlive;
        if (!wall && !obstacle) continue;
        // The object already registered, still within its cooldown, ends this step's scan.
        if (collisionObj_ && collisionObj_.Get() == &c->gameObject() &&
            timePassedSinceLastCollision_ < currentCollisionCooldown_)
            break;
        // When two new objects are touched in one step, both register and the later one in the
        // list sets the direction to turn to.
        RegisterContact(*c, pos, wall);
    }
}

// Walls turn the bicycle along their normal; obstacles reflect its heading.
void BicycleController::RegisterContact(Collider& c, const Vector3& pos, bool wall) {
    collisionObj_.Reset(&c.gameObject());
    if (wall) isInCollision_ = true;
    if (c.CompareTag(settings.obstacleTag)) isInCollisionWithObstacle_ = true;
    // A new contact restarts the clock for any contact still running, since both kinds share it.
    timePassedSinceLastCollision_ = 0;

    // With the bicycle's position inside the collider, the closest point is the position itself
    // and no direction is left; the branch below then turns back along the way it came.
    Vector3 towards = Normalize(Physics::ClosestPoint(pos, c) - pos);
    Vector3 n;
    if (towards != Vector3(0) && Physics::Raycast(pos, towards, collisionHit_)) {
        n = collisionHit_.normal;
    } else {
        // Inside the collider, or the ray slipped past it: turn away from it, else back.
        collisionHit_ = RaycastHit{};
        n = towards != Vector3(0) ? -towards : -Normalize(moveDir_);
    }
    // An obstacle mirrors the heading: (0.6, 0, 0.8) against a normal of (0, 0, -1) has a dot
    // product of -0.8 and becomes (0.6, 0, -0.8). A wall ignores the angle of approach and sends
    // the bicycle straight away from its surface.
    if (wall)
        collisionMoveDir_ = n;
    else
        collisionMoveDir_ = moveDir_ - 2 * glm::dot(moveDir_, n) * n;
    collisionMoveDir_ = Normalize(collisionMoveDir_);
    currentCollisionCooldown_ = 1;
    if (!hasBikeStopped_) HapticImpact::LowHapticImpact();
}

void BicycleController::HandleGravity() {
    Vector3 g = Physics::gravity();
    // On the ground the pull keeps its strength but points into the surface, which presses the
    // bicycle onto a slope instead of dragging it down the hill.
    if (isGrounded_) g = -groundNormal_ * glm::length(g);
    currentGravity_ = g * settings.gravityFactor;
    rb_->AddForce(currentGravity_, ForceMode::Acceleration);
}

void BicycleController::Rotate() {
    // The heading stays fixed while the bicycle rolls to its stop.
    if (shouldStopBike_) return;
    float fixedDt = Time::fixedDeltaTime();
    const Transform& t = transform();
    Vector3 forward = t.forward(), right = t.right();
    Vector3 pitch = PitchStep(fixedDt);
    float rate = isGrounded_ ? settings.groundTurnSpeed : settings.airborneTurnSpeed;
    Quaternion next;
    if (isInCollision_ || isInCollisionWithObstacle_) {
        // The turn away from an obstacle takes place at a fifth of the wall's rate, also when both
        // are touched.
        float slower = isInCollisionWithObstacle_ ? 5.0f : 1.0f;
        next = Slerp(rb_->rotation(), math::LookRotation(pitch + collisionMoveDir_), rate * fixedDt / slower);
    } else {
        // Steering adds a small sideways part to the heading: rate 2, input 0.5 and a step of 0.02
        // s give 0.02 to the right for 1 ahead, a turn of about 1.1 degrees.
        next = math::LookRotation(pitch + forward + right * (rate * deltaX_ * fixedDt));
    }
    rb_->MoveRotation(next);
}

// How the nose turns this step: onto a ramp's surface, along the ground's slope, or down towards the fall.
Vector3 BicycleController::PitchStep(float fixedDt) {
    const Transform& t = transform();
    Vector3 pos = t.position(), forward = t.forward(), up = t.up(), right = t.right();

    // Two rays, diagonally down ahead and behind; the line from the rear hit to the front hit is
    // the ground's slope under the bicycle.
    bool front = Physics::Raycast(pos, Normalize(forward - up), forwardHit_);
    bool back = Physics::Raycast(pos, Normalize(-forward - up), backwardHit_);
    // Without both probes there is no slope to follow: keep the heading's own pitch.
    Vector3 slope = front && back ? Normalize(forwardHit_.point - backwardHit_.point) : forward;

    if (isOnRamp_) {
        // The result is added to the unit heading in Rotate, so it nudges the nose rather than
        // setting it: at a step of 0.02 s its length is at most 0.1.
        if (Physics::Raycast(pos, -up, rampHit_, Physics::kInfinity, settings.rampLayer))
            return glm::cross(right, rampHit_.normal) * 5.0f * fixedDt;
        return Vector3(0);
    }
    // The double cross product removes the sideways part of the slope, so following the ground
    // pitches the bicycle but does not steer it.
    if (isGrounded_) return glm::cross(right, glm::cross(slope, right)) * fixedDt;
    // With a step of 0.02 s, a direction of (0, 0, 1) and a gravity of (0, -20, 0) blend to (0,
    // -0.4, 0.98), so the nose sinks gradually; downPitchSpeed then sets how fast.
    return Lerp(moveDir_, currentGravity_, fixedDt) * settings.downPitchSpeed * fixedDt;
}

void BicycleController::Move() {
    // At 20 units/s and a step of 0.02 s this moves 0.4 units along moveDir_, which HandleSlope
    // last set in the frame pass.
    Vector3 target = rb_->position() + moveDir_ * (currentSpeed_ * Time::fixedDeltaTime());
    if (isInCollision_) target.y += kWallLift;
    rb_->MovePosition(target);
}

// ---- contacts ----------------------------------------------------------------------------------

void BicycleController::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->CompareTag(settings.groundTag)) {
        isOnRamp_ = InMask(settings.rampLayer, other->layer());
        if (isOnRamp_) HapticImpact::LowHapticImpact();
        PlayGroundImpact();
        // Touching the ground does not make the bicycle grounded yet: this lets OnCollisionStay
        // judge the contact's angle first.
        shouldCheckGround_ = true;
    }
    if (other->CompareTag(settings.obstacleTag) && !settings.canKeepAlive) Die();
}

void BicycleController::OnCollisionStay(const Collision& collision) {
    if (shouldCheckGround_) isGrounded_ = IsGroundContact(collision);
}

void BicycleController::OnCollisionExit(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (!other || !other->CompareTag(settings.groundTag)) return;
    // Without this, a later OnCollisionStay from another object could set the grounded state
    // again.
    shouldCheckGround_ = false;
    isGrounded_ = false;
    if (!InMask(settings.rampLayer, other->layer())) return;
    // The kick that launches the bicycle off the ramp.
    HapticImpact::LowHapticImpact();
    // A velocity change ignores mass, so the kick is the same however heavy the body is.
    if (rb_) rb_->AddForce(math::kUp * kRampKick, ForceMode::VelocityChange);
    isOnRamp_ = false;
}

bool BicycleController::IsGroundContact(const Collision& collision) {
    // Up is taken against gravity, not from the bicycle, so leaning does not turn a wall into
    // ground.
    Vector3 up = -Physics::gravity();
    for (const ContactPoint& contact : collision.contacts) {
        // The first contact that is flat enough wins: with a limit of 45 degrees a normal leaning
        // 30 passes and a wall's at 90 does not. If none passes, groundNormal_ keeps its last
        // value.
        if (AngleBetween(contact.normal, up) < settings.maxSlopeAngle) {
            groundNormal_ = contact.normal;
            return true;
        }
    }
    return false;
}

void BicycleController::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(settings.rockShakeTag)) return;
    canStartRockShake_ = true;
    // Another rough patch entered during the shake starts the cooldown over, so the shake lasts
    // longer.
    rockShakeCounter_ = 0;
}

void BicycleController::PlayGroundImpact() {
    // Short hops add up until a landing of at least a second is counted.
    if (airborneTime_ < 1) return;
    cameras_.DipOnLanding();
    if (!hasBikeStopped_) SoundsController::PlaySound(settings.landSound);
    if (airborneTime_ > 2) PlayDust();
    HapticImpact::MediumHapticImpact();
    // Cleared last, since the dust test above still needs the time in the air.
    airborneTime_ = 0;
}

// ---- hub handlers ------------------------------------------------------------------------------

void BicycleController::OnFingerDown() { isDown_ = true; }
// Each drag replaces the input instead of adding to it, so the last value holds until the next
// drag or until the finger is up.
void BicycleController::OnFingerDrag(Vector2 delta) { deltaX_ = delta.x; }
void BicycleController::OnFingerUp() { isDown_ = false; }
void BicycleController::ToggleCrown(bool isFirstPostion) { SetActive(settings.crown, isFirstPostion); }

void BicycleController::PauseRideSound() {
    if (settings.bikeAudio) settings.bikeAudio->Stop();
}

void BicycleController::ResumeRideSound() {
    if (settings.bikeAudio) settings.bikeAudio->Play();
}

// Once the bicycle is allowed to stop, running into the boundary ends the ride as a finish; before
// that it is a crash.
void BicycleController::HandleBoundaryCondition() {
    if (canStopBike_)
        StopBike();
    else
        Die();
}

void BicycleController::ResetSteering() {
    if (settings.body) {
        settings.body->SetLocalPosition(bodyOgLocalPos_);
        settings.body->SetLocalRotation(bodyOgLocalRot_);
    }
    if (settings.handle) {
        settings.handle->SetLocalPosition(handleOgLocalPos_);
        settings.handle->SetLocalRotation(handleOgLocalRot_);
    }
    // Zeroed too, or Rotate would go on turning by the last drag.
    deltaX_ = 0;
}

void BicycleController::PlayDust() {
    if (settings.dustVfx) settings.dustVfx->Play();
}

void BicycleController::PlayBonusVfx() {
    if (GlobalPrefs::IsBonusLevel() && settings.bonusVfx) settings.bonusVfx->Play();
}

// ---- finish and crash --------------------------------------------------------------------------

void BicycleController::StopBike() {
    // Both the boundary and the delayed routine can get here; whichever comes second does nothing,
    // so the level is reported complete once.
    if (hasBikeStopped_) return;
    hasBikeStopped_ = true;
    Vector3 euler = transform().localEulerAngles();
    // Sets the pitch alone; the heading and the roll stay as they were.
    transform().SetLocalEulerAngles(Vector3(settings.endingRotationX, euler.y, euler.z));
    cameras_.ShowFinish();
    ShowFinishedRider();
    cameras_.PlayFinishOrbit();
    ReportLevelComplete();
}

// The whole rider, seen from outside now, and the confetti.
void BicycleController::ShowFinishedRider() {
    SetActive(settings.aliveBody, false);
    SetActive(settings.fullBody, true);
    SetActive(settings.confettiVfx, true);
}

void BicycleController::ReportLevelComplete() {
    bool nextIsBoss = EventManager::DoFireCheckIfNextLevelIsBoss();
    EventManager::DoFireLevelComplete(!nextIsBoss);
}

void BicycleController::Die() {
    // Several contacts and the boundary can each report a crash, but the body is thrown and the
    // death reported once.
    if (isDead_) return;
    isDead_ = true;
    HideRiderForCrash();
    cameras_.ShowCrash();
    const Vector3 at = transform().position();
    ThrowRagdoll(at);
    DropBike(at);
    HapticImpact::HeavyHapticImpact();
    SoundsController::PlaySound(SoundType::BikeHit);
    // Comes after the camera, the rider's body and the bicycle's model have left this object,
    // since what is still attached is switched off with it.
    gameObject().SetActive(false);
    ReportDeath(at);
}

void BicycleController::HideRiderForCrash() {
    if (settings.bicycleAnim) settings.bicycleAnim->SetEnabled(false);
    if (settings.stuntController) settings.stuntController->SetEnabled(false);
    SetActive(settings.sprintVfx, false);
    SetActive(settings.aliveBody, false);
}

// The rider's body and the ragdoll leave the bicycle and fly on ahead.
void BicycleController::ThrowRagdoll(const Vector3& at) {
    const BicycleSettings& s = settings;
    Vector3 ahead = transform().forward();
    if (Collider* bodyChild = s.bodyChild.Get()) {
        bodyChild->transform().SetParent(nullptr, true);
        bodyChild->SetEnabled(true);
        if (auto* body_rb = bodyChild->GetComponent<Rigidbody>()) {
            // Has to come before the push, because a kinematic body ignores forces.
            body_rb->isKinematic = false;
            body_rb->AddExplosionForce(s.forceToApply, at + ahead, s.forceRadius, 0, ForceMode::VelocityChange);
        }
    }
    if (s.deadBody) {
        s.deadBody->SetActive(true);
        s.deadBody->transform().SetParent(nullptr, true);
    }
    for (auto& part : s.ragdollBodies) {
        if (!part) continue;
        part->isKinematic = false;
        // The centre of the blast lies one unit ahead of each part, not at one shared point, so
        // all parts are pushed the same way and equally hard instead of being scattered.
        part->AddExplosionForce(s.forceToApply, part->position() + ahead, s.forceRadius, 0, ForceMode::VelocityChange);
    }
}

// The bicycle stays in the world: its model leaves the switched-off controller and tumbles beside the rider.
void BicycleController::DropBike(const Vector3& at) {
    Rigidbody* bike = settings.fallingBike.Get();
    // When fallingBike is the controller's own body there is no separate model to leave behind, as
    // Die switches that object off.
    if (!bike || &bike->gameObject() == &gameObject()) return;
    const Vector3 ahead = transform().forward();
    bike->transform().SetParent(nullptr, true);
    std::vector<Collider*> shapes;
    bike->gameObject().GetComponents<Collider>(shapes);
    for (Collider* c : shapes)
        c->SetEnabled(true);
    bike->isKinematic = false;
    bike->AddExplosionForce(settings.forceToApply * 0.5f, at + ahead, settings.forceRadius, 0,
                            ForceMode::VelocityChange);
    // A riderless bicycle does not stay upright: it leans past its balance and tips over onto its side.
    bike->SetRotation(math::AngleAxis(kBikeLean, ahead) * bike->rotation());
    // The spin is about the same axis as the lean above, so the bicycle goes on falling to the
    // side it already leans to.
    bike->AddTorque(ahead * kBikeTip, ForceMode::VelocityChange);
}

void BicycleController::ReportDeath(const Vector3& at) {
    const BicycleSettings& s = settings;
    // A missing rig, body or ragdoll leaves an empty entry, so whoever walks this list has to
    // expect one.
    EventManager::GameObjectList toDisable{Ref<GameObject>(cameras_.rotatingCamObject()),
                                           Ref<GameObject>(s.bodyChild ? &s.bodyChild->gameObject() : nullptr),
                                           s.deadBody};
    // The fallen bicycle goes with them when a revival clears the crash.
    if (s.fallingBike) toDisable.emplace_back(&s.fallingBike->gameObject());
    // Told at once, while the fail event waits half a second. That wait belongs to the tween
    // system and its callback captures nothing of the controller, which is already switched off.
    EventManager::DoFirePlayerDied(at, toDisable);
    // Real time: the fail screen comes even while slowed or paused.
    Tweens().DelayedCall(
        kFailDelay, [] { EventManager::DoFireLevelFailed(); }, TimeMode::Real);
}

void BicycleController::CacheRagdoll() {
    // Cleared first, so a second call does not list the parts twice.
    settings.ragdollBodies.clear();
    GameObject* dead = settings.deadBody.Get();
    if (!dead) return;
    dead->SetActive(true);
    std::vector<Rigidbody*> found;
    dead->GetComponentsInChildren<Rigidbody>(found, true);
    for (Rigidbody* part : found) {
        // The parts stay kinematic until ThrowRagdoll frees them, so physics does not pull the
        // ragdoll apart before the crash.
        part->isKinematic = true;
        settings.ragdollBodies.emplace_back(part);
    }
    // The ragdoll is on only for the search and ends switched off, whatever its state was before.
    dead->SetActive(false);
}
