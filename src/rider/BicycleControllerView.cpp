// BicycleControllerView: the bicycle's render-side work: first-person camera, its lens and dip, effects, the brain's
// camera.
#include <algorithm>

#include "flow/GlobalPrefs.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"
#include "rider/BicycleController.h"

using namespace engine;
using Keldrin::Tools::GlobalPrefs;

namespace {
constexpr float kLandingDip = 0.1f; // first-person camera dip on a long landing
}

void BicycleController::VisitEffects(FieldVisitor& v) {
    v("dustVfx", dustVfx);
    v("bonusVfx", bonusVfx);
}

void BicycleController::VisitFirstPersonCam(FieldVisitor& v) { v("firstPersonCam", firstPersonCam); }

// Switches the camera's whole object, unlike SetBrainActive, which switches components and leaves
// their object active. With no camera assigned it does nothing.
void BicycleController::SetFirstPersonCamActive(bool on) {
    if (firstPersonCam) firstPersonCam->gameObject().SetActive(on);
}

void BicycleController::SetBrainActive(bool on) {
    if (!brain) return;
    brain->SetEnabled(on);
    // The Camera is looked up on the brain's own object and follows the brain's state; a brain
    // without one is still switched.
    if (auto* cam = brain->GetComponent<Camera>()) cam->SetEnabled(on);
}

void BicycleController::HandleFOV() {
    if (!firstPersonCam) return;
    float target = isDown ? firstPersonMaxFOV : firstPersonCamFOV;
    // Each frame closes the fraction t of the remaining gap, so the change slows as it nears the
    // target. With speed 5 and a 0.02 s frame, t is 0.1 and a view of 60 heading for 80 becomes
    // 62. The upper clamp keeps a long frame from overshooting.
    float t = std::clamp(transitionSpeedForFOV * Time::deltaTime(), 0.0f, 1.0f);
    firstPersonCam->fieldOfView += (target - firstPersonCam->fieldOfView) * t;
}

// Down by the dip over 0.1 s and back, 0.2 s in all.
void BicycleController::DipFirstPersonCam() {
    if (!firstPersonCam) return;
    // Relative, so the dip starts from the camera's present height: 1.6 goes to 1.5 and returns.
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
