// BicycleController: the player's bicycle: input, speed, steering, slopes, ramps, gravity, walls, crash and finish;
// its scene data is one record (BicycleSettings), its cameras one owned part (BicycleCameras).
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h" // RaycastHit
#include "rider/BicycleCameras.h"
#include "rider/BicycleSettings.h"

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

// Frame work (input, speed, poses, probes) prepares what the next physics steps use (gravity,
// rotation, movement). The level creates it disabled and enables it at the first touch.
class BicycleController : public engine::Behaviour {
    SPOKES_COMPONENT(BicycleController)
public:
    // Scene data (the scene files' fields, in their order); set by the authoring tool and by tests.
    BicycleSettings settings;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Hub handlers.
    void OnFingerDown();
    void OnFingerDrag(engine::Vector2 delta);
    void OnFingerUp();
    void ToggleCrown(bool isFirstPostion);
    void HandleBoundaryCondition();
    void PlayBonusVfx();

    void StartBike();
    // Body and handlebar back to rest at once; deltaX 0.
    void ResetSteering();
    void StopBike();
    void Die();
    // Authoring: collects deadBody's rigid bodies into ragdollBodies, kinematic.
    void CacheRagdoll();

    // The ride as it stands (read by tests, the bot's tools and the benchmark).
    float currentSpeed() const { return currentSpeed_; }
    // Set-ups that start the bicycle at a given speed.
    void SetCurrentSpeed(float speed) { currentSpeed_ = speed; }
    const engine::Vector3& moveDir() const { return moveDir_; }
    const engine::Vector3& groundNormal() const { return groundNormal_; }
    float deltaX() const { return deltaX_; }
    float airborneTime() const { return airborneTime_; }
    bool shouldCheckGround() const { return shouldCheckGround_; }
    bool isGrounded() const { return isGrounded_; }
    bool isPerformingStunt() const { return isPerformingStunt_; }
    bool isDown() const { return isDown_; }
    bool isOnRamp() const { return isOnRamp_; }
    bool shouldStopBike() const { return shouldStopBike_; }
    bool hasBikeStopped() const { return hasBikeStopped_; }
    bool isDead() const { return isDead_; }
    bool canStartRockShake() const { return canStartRockShake_; }
    // The rest pose recorded at start.
    const engine::Vector3& bodyOgLocalPos() const { return bodyOgLocalPos_; }
    const engine::Quaternion& bodyOgLocalRot() const { return bodyOgLocalRot_; }
    const engine::Vector3& handleOgLocalPos() const { return handleOgLocalPos_; }
    const engine::Quaternion& handleOgLocalRot() const { return handleOgLocalRot_; }
    // Wall and obstacle contact.
    bool isInCollision() const { return isInCollision_; }
    bool isInCollisionWithObstacle() const { return isInCollisionWithObstacle_; }
    const engine::Vector3& collisionMoveDir() const { return collisionMoveDir_; }
    engine::GameObject* collisionObj() const { return collisionObj_.Get(); }
    const engine::RaycastHit& collisionHit() const { return collisionHit_; }
    float currentCollisionCooldown() const { return currentCollisionCooldown_; }
    float timePassedSinceLastCollision() const { return timePassedSinceLastCollision_; }

private:
    // Start, in its order.
    void TakeRigidbody();
    void RecordRestPose();
    void StartRideSound();
    void ReadTuning();

    // Frame passes, in the order Update runs them.
    void HandleStoppingCondition();
    void CountAirborneTime();
    void HandleCollisionTime();
    void HandleSpeed();
    void HandleFOV();
    void HandleSteering();
    void HandleSlope();
    void HandleSound();
    void HandleStunts();
    void HandleCameraShake();
    // Physics-step passes, in the order FixedUpdate runs them.
    void HandleCollisions();
    void HandleGravity();
    void Rotate();
    void Move();

    // Parts of the passes.
    void Coast();
    void SpinWheel();
    void EaseSteeringToRest();
    void LeanToSteering();
    void RegisterContact(engine::Collider& c, const engine::Vector3& pos, bool wall);
    engine::Vector3 PitchStep(float fixedDt);
    void PlayGroundImpact();
    bool IsGroundContact(const engine::Collision& collision);

    // The finish and the crash.
    engine::Routine StopBikeAfter(float seconds);
    void ShowFinishedRider();
    void ReportLevelComplete();
    void HideRiderForCrash();
    void ThrowRagdoll(const engine::Vector3& at);
    void DropBike(const engine::Vector3& at);
    void ReportDeath(const engine::Vector3& at);

    // The hub's inline handlers.
    void AllowStop() { canStopBike_ = true; }
    void EndStuntFlag() { isPerformingStunt_ = false; }
    void PauseRideSound();
    void ResumeRideSound();
    void PlayDust();

    BicycleCameras cameras_{settings.cameras};

    // Run-time state (not in scene data).
    engine::Ref<engine::Rigidbody> rb_;
    engine::Vector3 bodyOgLocalPos_{0, 0, 0};
    engine::Quaternion bodyOgLocalRot_{1, 0, 0, 0};
    engine::Vector3 handleOgLocalPos_{0, 0, 0};
    engine::Quaternion handleOgLocalRot_{1, 0, 0, 0};
    engine::Vector3 moveDir_{0, 0, 1};
    engine::Vector3 currentGravity_{0, 0, 0};
    engine::Vector3 groundNormal_{0, 1, 0};
    float deltaX_ = 0;
    float currentSpeed_ = 0;
    float airborneTime_ = 0;
    bool shouldCheckGround_ = false;
    bool isGrounded_ = false;
    bool canPerformStunt_ = false;
    bool isPerformingStunt_ = false;
    bool isDown_ = false;
    bool isOnRamp_ = false;
    bool canStopBike_ = false, shouldStopBike_ = false, hasBikeStopped_ = false, isDead_ = false;
    bool stopScheduled_ = false;
    bool canStartRockShake_ = false;
    float rockShakeCounter_ = 0;
    bool isInCollision_ = false, isInCollisionWithObstacle_ = false;
    engine::Vector3 collisionMoveDir_{0, 0, 0};
    engine::Ref<engine::GameObject> collisionObj_;
    float currentCollisionCooldown_ = 0;
    float timePassedSinceLastCollision_ = 0;
    std::vector<engine::Collider*> colliders_; // last overlap result
    engine::RaycastHit slopeHit_, rampHit_, forwardHit_, backwardHit_, stuntHit_, collisionHit_;
};
