// BicycleSettings: the bicycle's scene data, grouped as the designers see them.
#pragma once
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "rider/BicycleCameras.h"
#include "sound/SoundType.h"

namespace engine {
class Animator;
class AudioSource;
class Collider;
class FieldVisitor;
class GameObject;
class ParticleSystem;
class Rigidbody;
class Transform;
} // namespace engine

class StuntController;

// The default applies where scene data gives none. The start replaces a few of these from the tuning
// record and the stop after the finish lowers two; copies of a live bicycle carry those values.
struct BicycleSettings {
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
    // The bicycle's model, kinematic with its colliders off while riding; it falls with the rider on a crash.
    engine::Ref<engine::Rigidbody> fallingBike;
    // Camera, Camera · First Person Setup
    BicycleCameraSettings cameras;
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

    void Visit(engine::FieldVisitor& v);
};
