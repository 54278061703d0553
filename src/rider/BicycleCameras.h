// BicycleCameras: the bicycle's cameras: first person while riding (field of view, landing dip, shake), the
// third-person rig for the finish orbit and the crash, and the scene's brain that shows the rig.
#pragma once
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Camera;
class CameraBrain;
class CameraOffset;
class FieldVisitor;
class GameObject;
class Transform;
class TweenAnimation;
class VirtualCamera;
} // namespace engine

class CameraShake;

// The cameras' scene data. The bicycle's settings visit it in their own place, so these fields stay in the
// bicycle's scene entry.
struct BicycleCameraSettings {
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

    void Visit(engine::FieldVisitor& v);
};

// Owned by the BicycleController rather than a component of its own: a component would move these fields
// out of the bicycle's entry in the player template and in every level.
class BicycleCameras {
public:
    explicit BicycleCameras(const BicycleCameraSettings& settings) : s_(settings) {}

    // The scene's brain; it drives the main camera once the rig takes over.
    void FindBrain();
    // Riding: the first-person camera draws; the rig and the brain wait, the shake is off.
    void Ride();
    // After the finish: the rig on its finish offset orbits the stopped bicycle.
    void ShowFinish();
    void PlayFinishOrbit();
    // After a crash: the rig, freed from the bicycle and raised, looks at the rider's body.
    void ShowCrash();

    // First-person field of view towards its finger-down or finger-up value.
    void UpdateFieldOfView(bool fingerDown);
    // The first-person camera dips and comes back on a long landing.
    void DipOnLanding();

    // The first-person shake: steady while fast on the ground, stronger on rough ground.
    bool hasShake() const;
    void SetShaking(bool on);
    void ShakeHarder();
    void ShakeSofter();

    // The rig's object (listed for the revival to switch off), or null.
    engine::GameObject* rotatingCamObject() const;

private:
    // The brain's camera object renders through the brain; its other components stay on.
    void SetBrainActive(bool on);
    void SetFirstPersonCamActive(bool on);

    const BicycleCameraSettings& s_;
    engine::Ref<engine::CameraBrain> brain_; // the scene's, found at start
};
