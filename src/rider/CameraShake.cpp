// CameraShake: the first-person view's shake.
#include "rider/CameraShake.h"

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"

using namespace engine;

// Each frame Update eases the node's local position toward originalPosition, offset by a fresh
// random point while canShake is set. The other methods only change the values it reads.
void CameraShake::Visit(FieldVisitor& v) {
    v("shakeIntensity", shakeIntensity);
    v("smoothness", smoothness);
    v("originalPosition", originalPosition);
    v("canShake", canShake);
}

void CameraShake::Update() {
    Vector3 target = originalPosition;
    if (canShake) target += Random::InsideUnitSphere() * shakeIntensity;
    // At smoothness 1.75 and a 0.02 s frame the node covers 3.5 % of the gap, so it drifts back to
    // rest after StopShake instead of snapping.
    transform().SetLocalPosition(math::Lerp(transform().localPosition(), target, smoothness * Time::deltaTime()));
}

void CameraShake::StartShake() { canShake = true; }
void CameraShake::StopShake() { canShake = false; }

void CameraShake::IntensifyShake() {
    canShake = true;
    shakeIntensity = 0.35f;
    smoothness = 1.75f;
}

// Leaves canShake as it is: a running shake goes on, only weaker.
void CameraShake::DeIntensifyShake() {
    shakeIntensity = 0.2f;
    smoothness = 1;
}
