// BicycleCameras: which of the bicycle's cameras draws when, and what each does meanwhile.
#include "rider/BicycleCameras.h"

#include <algorithm>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraCollider.h"
#include "platform/camera/CameraOffset.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/tween/TweenSystem.h"
#include "rider/CameraShake.h"

using namespace engine;

namespace {
// Switches between the first-person camera and the third-person rig, which the scene's brain
// shows. Riding draws the first-person camera alone; ShowFinish and ShowCrash turn it off and turn
// on the brain and the rig, each with its own framing. The settings are held by reference and
// belong to the caller, so they must outlive this object. References are checked before use,
// except for the shake, where the caller asks hasShake first.
constexpr float kLandingDip = 0.1f; // first-person camera dip on a long landing
// The death camera keeps its distance from the thrown body, so it never ends up looking straight down on it
// and the bicycle lying beside it stays in the picture.
constexpr float kDeathCamMinDistance = 5.0f; // along the ground
constexpr float kDeathCamFollowDamping = 0.35f;
} // namespace

void BicycleCameraSettings::Visit(FieldVisitor& v) {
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
    v("firstPersonCam", firstPersonCam);
    v("firstPersonCamFOV", firstPersonCamFOV);
    v("firstPersonMaxFOV", firstPersonMaxFOV);
    v("transitionSpeedForFOV", transitionSpeedForFOV);
}

// Has to run before Ride: without a brain SetBrainActive does nothing, and the brain's camera
// would stay as it was.
void BicycleCameras::FindBrain() { brain_.Reset(World::Current().FindObjectOfType<CameraBrain>(true)); }

void BicycleCameras::Ride() {
    if (s_.rotatingCam) s_.rotatingCam->gameObject().SetActive(false);
    SetBrainActive(false);
    SetFirstPersonCamActive(true);
    if (s_.camShake) s_.camShake->StopShake();
}

void BicycleCameras::ShowFinish() {
    SetFirstPersonCamActive(false);
    SetBrainActive(true);
    if (s_.rotatingCam) s_.rotatingCam->gameObject().SetActive(true);
    if (s_.camOffset) {
        // The offset is set before the component is switched on, so it starts with the finish
        // framing.
        s_.camOffset->offset = s_.endCamOffset;
        s_.camOffset->SetEnabled(true);
    }
}

void BicycleCameras::PlayFinishOrbit() {
    if (s_.camFinishAnim) s_.camFinishAnim->PlayById(s_.camFinishAnimName);
    if (s_.rotatingCam) s_.rotatingCam->lens.fieldOfView = s_.endCamFOV;
}

void BicycleCameras::ShowCrash() {
    SetFirstPersonCamActive(false);
    SetBrainActive(true);
    if (!s_.rotatingCam) return;
    s_.rotatingCam->gameObject().SetActive(true);
    Transform& cam = s_.rotatingCam->transform();
    // The rig leaves the bicycle because BicycleController::Die switches the bicycle's object off
    // shortly afterwards.
    cam.SetParent(nullptr, true);
    cam.SetPosition(cam.position() + math::kUp * std::max(1.0f, s_.deathCamHeight));
    s_.rotatingCam->SetLookAt(s_.deathCamTarget.Get());
    s_.rotatingCam->lens.fieldOfView = s_.deathCamFOV;
    if (Transform* target = s_.deathCamTarget.Get()) {
        // Keeps the camera's side of the body but moves it out to the least distance. An offset of
        // (0.6, 2, 0.8) is 1 long on the ground, so it is stretched to 5 and becomes (3, 2, 4).
        // Directly above the body there is no side to keep, and the camera goes behind the target
        // instead.
        Vector3 offset = cam.position() - target->position();
        Vector3 along(offset.x, 0, offset.z);
        const float flat = glm::length(along);
        along = flat > 1e-3f ? along / flat : -target->forward();
        offset = along * std::max(flat, kDeathCamMinDistance) + math::kUp * std::max(offset.y, 1.0f);
        s_.rotatingCam->SetFollow(target);
        // In world axes, so a tumbling body does not swing the camera around with it.
        s_.rotatingCam->followSpace = FollowSpace::World;
        s_.rotatingCam->followOffset = offset;
        s_.rotatingCam->followDamping = kDeathCamFollowDamping;
        // Placed there at once, so the damped follow starts at its goal instead of drifting out to
        // it.
        cam.SetPosition(target->position() + offset);
    }
    if (auto* avoid = s_.rotatingCam->GetComponent<CameraCollider>()) avoid->SetEnabled(true);
}

void BicycleCameras::UpdateFieldOfView(bool fingerDown) {
    Camera* cam = s_.firstPersonCam.Get();
    if (!cam) return;
    float target = fingerDown ? s_.firstPersonMaxFOV : s_.firstPersonCamFOV;
    // Covers a share of the remaining gap each frame: at speed 5 and 0.02 s that is a tenth, so
    // 105 towards 110 gives 105.5, then 105.95.
    cam->fieldOfView = math::Lerp(cam->fieldOfView, target, s_.transitionSpeedForFOV * Time::deltaTime());
}

// Down by the dip over 0.1 s and back, 0.2 s in all.
void BicycleCameras::DipOnLanding() {
    if (!s_.firstPersonCam) return;
    // Relative, so the dip counts from the camera's present height and the second loop brings it
    // back there.
    Tweens()
        .LocalMoveAxis(s_.firstPersonCam->transform(), 1, -kLandingDip, 0.1f)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo);
}

bool BicycleCameras::hasShake() const { return static_cast<bool>(s_.camShake); }
// This and the two calls below use camShake unchecked; HandleCameraShake in the controller asks
// hasShake before it calls them.
void BicycleCameras::SetShaking(bool on) { s_.camShake->canShake = on; }
void BicycleCameras::ShakeHarder() { s_.camShake->IntensifyShake(); }
void BicycleCameras::ShakeSofter() { s_.camShake->DeIntensifyShake(); }

GameObject* BicycleCameras::rotatingCamObject() const {
    return s_.rotatingCam ? &s_.rotatingCam->gameObject() : nullptr;
}

void BicycleCameras::SetBrainActive(bool on) {
    if (!brain_) return;
    brain_->SetEnabled(on);
    if (auto* cam = brain_->GetComponent<Camera>()) cam->SetEnabled(on);
}

void BicycleCameras::SetFirstPersonCamActive(bool on) {
    if (s_.firstPersonCam) s_.firstPersonCam->gameObject().SetActive(on);
}
