// BicycleController: the player's bicycle: input, speed, steering, slopes, ramps, gravity, walls, crash, finish and
// cameras.
#pragma once
#include <string>
#include <vector>

#include "audio/SoundType.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h" // RaycastHit

namespace engine {
class Animator;
class AudioSource;
class Camera;
class CameraBrain;
class CameraOffset;
class Collider;
class ParticleSystem;
class Rigidbody;
class TweenAnimation;
class VirtualCamera;
} // namespace engine

class CameraShake;
class StuntController;

// Frame work (input, speed, poses, probes) prepares what the next physics steps use (gravity,
// rotation, movement). The level creates it disabled and enables it at the first touch.
class BicycleController : public engine::Behaviour {
    SPOKES_COMPONENT(BicycleController)
public:
    // Setup
    bool canKeepAlive = false; // obstacles deflect instead of killing
    std::string groundTag = "Ground";
    int groundLayer = 0; // layer mask of the stunt-height probe
    std::string obstacleTag = "Obstacle";
    std::string rockShakeTag = "RockShake";
    engine::Ref<engine::Transform> wheel;
    engine::Ref<engine::GameObject> crown;
    engine::Ref<engine::GameObject> sprintVfx;
    engine::Ref<engine::GameObject> confettiVfx;
    engine::Ref<engine::ParticleSystem> dustVfx;
    engine::Ref<engine::ParticleSystem> bonusVfx;
    // Sounds
    engine::Ref<engine::AudioSource> bikeAudio;
    engine::AudioClipPtr groundSound, airSound;
    SoundType landSound = SoundType::BikeLand;
    // Slope Setup
    engine::Ref<engine::Transform> slopeCheckPos;
    float slopeCheckDistance = 1;
    // Gravity Setup
    float maxSlopeAngle = 90;
    // Ramp Setup
    int rampLayer = 0; // layer mask
    float downPitchSpeed = 1;
    // Stunt Setup
    engine::Ref<StuntController> stuntController;
    float delayBeforePerformingStunt = 0.5f;
    engine::Ref<engine::Animator> bicycleAnim;
    // Steering
    float steerSpeed = 5;
    engine::Ref<engine::Transform> body;
    engine::Vector3 steerBodyRightLocalPos{0, 0, 0}, steerBodyLeftLocalPos{0, 0, 0};
    engine::Quaternion steerBodyRightLocalRot{1, 0, 0, 0}, steerBodyLeftLocalRot{1, 0, 0, 0};
    engine::Ref<engine::Transform> handle;
    engine::Vector3 steerHandleRightLocalPos{0, 0, 0}, steerHandleLeftLocalPos{0, 0, 0};
    engine::Quaternion steerHandleRightLocalRot{1, 0, 0, 0}, steerHandleLeftLocalRot{1, 0, 0, 0};
    // Death
    engine::Ref<engine::Collider> bodyChild; // rider's body collider with its own rigid body
    engine::Ref<engine::GameObject> fullBody, aliveBody, deadBody;
    float forceToApply = 10;
    float forceRadius = 2;
    std::vector<engine::Ref<engine::Rigidbody>> ragdollBodies; // filled by CacheRagdoll
    // Camera
    engine::Ref<engine::VirtualCamera> rotatingCam;
    engine::Ref<CameraShake> camShake;
    engine::Ref<engine::CameraOffset> camOffset;
    engine::Ref<engine::TweenAnimation> camFinishAnim;
    std::string camFinishAnimName = "End";
    engine::Vector3 endCamOffset{0, 0, -3.5f};
    float endCamFOV = 60;
    float deathCamHeight = 1; // at least 1
    engine::Ref<engine::Transform> deathCamTarget;
    float deathCamFOV = 60;
    // Camera · First Person Setup
    engine::Ref<engine::Camera> firstPersonCam;
    float firstPersonCamFOV = 105;
    float firstPersonMaxFOV = 110;
    float transitionSpeedForFOV = 5;
    // Settings
    float groundTurnSpeed = 1;
    float airborneTurnSpeed = 0.5f;
    float minSpeed = 1;
    float maxSpeed = 1; // from RemoteConfig at start
    float stoppingSpeed = 2;
    float acceleration = 1; // from RemoteConfig at start
    float inclineDeceleration = 5;
    float sprintThreshold = 1;                    // from RemoteConfig at start
    float wheelMinTorque = 1, wheelMaxTorque = 1; // degrees per frame
    float endingRotationX = 5.7f;
    float gravityFactor = 1; // from RemoteConfig at start
    float rockShakeCoolDown = 1;

    // Run-time state (not in scene data).
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::CameraBrain> brain; // the scene's, found at start
    engine::Vector3 bodyOgLocalPos{0, 0, 0};
    engine::Quaternion bodyOgLocalRot{1, 0, 0, 0};
    engine::Vector3 handleOgLocalPos{0, 0, 0};
    engine::Quaternion handleOgLocalRot{1, 0, 0, 0};
    engine::Vector3 moveDir{0, 0, 1};
    engine::Vector3 currentGravity{0, 0, 0};
    engine::Vector3 groundNormal{0, 1, 0};
    float deltaX = 0;
    float currentSpeed = 0;
    float airborneTime = 0;
    bool shouldCheckGround = false;
    bool isGrounded = false;
    bool canPerformStunt = false;
    bool isPerformingStunt = false;
    bool isDown = false;
    bool isOnRamp = false;
    bool canStopBike = false, shouldStopBike = false, hasBikeStopped = false, isDead = false;
    bool canStartRockShake = false;
    float rockShakeCounter = 0;
    bool isInCollision = false, isInCollisionWithObstacle = false;
    engine::Vector3 collisionMoveDir{0, 0, 0};
    engine::Ref<engine::GameObject> collisionObj;
    float currentCollisionCooldown = 0;
    float timePassedSinceLastCollision = 0;
    std::vector<engine::Collider*> colliders; // last overlap result
    engine::RaycastHit slopeHit, rampHit, forwardHit, backwardHit, stuntHit, collisionHit;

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

    // Frame passes, in the order Update runs them.
    void HandleStoppingCondition();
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

    void PlayGroundImpact();
    bool IsGroundContact(const engine::Collision& collision);

private:
    // The hub's inline handlers.
    void AllowStop() { canStopBike = true; }
    void EndStuntFlag() { isPerformingStunt = false; }
    void PauseRideSound();
    void ResumeRideSound();
    // The brain's camera object renders through the brain; its other components stay on.
    void SetBrainActive(bool on);
    // The render side: effects, the first-person camera and its landing dip.
    void VisitEffects(engine::FieldVisitor& v);
    void VisitFirstPersonCam(engine::FieldVisitor& v);
    void SetFirstPersonCamActive(bool on);
    void DipFirstPersonCam();
    void PlayDust();
    engine::Routine StopBikeAfter(float seconds);
    bool stopScheduled_ = false;
};
