// LookAt: rotations from engine::math; angles in degrees.
#include "tools/LookAt.h"

#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/serial/FieldVisitor.h"

namespace Keldrin::Tools {

namespace em = engine::math;

// Turns objects towards the camera or a target, or carries them around a centre. The billboard
// aligns on the fixed step and snaps once on enable, while the other two work per frame and scale
// their motion by the frame time. Each looks up its reference on every update and does nothing
// that depends on it when it is missing.
void LookAtCamera::Visit(engine::FieldVisitor& v) {
    v("alignUp", alignUp)("height", height)("detachOnStart", detachOnStart)("useSmothRotation", useSmothRotation);
    v("parent", parent)("justY", justY)("cameraMain", cameraMain);
}

void LookAtCamera::Start() {
    if (detachOnStart) {
        // The parent is remembered before detaching, because Align still needs it to follow when
        // alignUp is set.
        parent.Reset(transform().parent());
        transform().SetParent(nullptr, true);
    }
    cameraMain.Reset(engine::Camera::main());
}

void LookAtCamera::OnEnable() {
    cameraMain.Reset(engine::Camera::main());
    Align(false);
}

void LookAtCamera::FixedUpdate() { Align(useSmothRotation); }

void LookAtCamera::Align(bool useSmooth) {
    engine::Transform& self = transform();
    // Moved first, so the direction to the camera below is measured from the new position.
    if (alignUp && parent) self.SetPosition(parent->position() + em::kUp * height);
    engine::Camera* camera = cameraMain.Get();
    if (!camera) return;
    engine::Vector3 toCamera = camera->transform().position() - self.position();
    // Dropping the height difference keeps the billboard upright: an offset of (3,5,4) becomes
    // (3,0,4), normalized to (0.6,0,0.8).
    toCamera.y = 0;
    const engine::Quaternion q = em::LookRotation(em::Normalize(toCamera));
    if (useSmooth) {
        // Turns by a fraction of the remaining angle: a fixed step of 0.02 s gives 0.08, so the
        // turn slows as it nears the camera.
        self.SetRotation(em::Slerp(self.rotation(), q, engine::Time::fixedDeltaTime() * 4));
        const engine::Vector3 e = self.eulerAngles();
        self.SetEulerAngles({justY ? 0 : e.x, e.y, 0});
    } else {
        const engine::Vector3 e = em::ToEuler(q);
        self.SetEulerAngles({justY ? 0 : e.x, e.y, 0});
    }
}

void TargetLookAt::Visit(engine::FieldVisitor& v) {
    v("target", target)("smooth", smooth)("offsetHeight", offsetHeight)("limitDistance", limitDistance);
    v("minDistanceToLook", minDistanceToLook);
}

void TargetLookAt::Update() {
    engine::Transform* aim = target.Get();
    if (!aim) return;
    engine::Transform& self = transform();
    const engine::Vector3 a = aim->position() + em::kUp * offsetHeight - self.position();
    const float d = glm::length(a);
    // At exactly the minimum distance the object already keeps its current rotation.
    if (limitDistance && d <= minDistanceToLook) return;
    const engine::Quaternion q = em::LookRotation(em::Normalize(a), em::kUp);
    // With smooth at 5 and a frame of 0.02 s, the blend towards the target is 0.1.
    self.SetRotation(em::Lerp(self.rotation(), q, smooth * engine::Time::deltaTime()));
}

void RotateCameraAround::Visit(engine::FieldVisitor& v) {
    v("objectLookAt", objectLookAt)("speed", speed)("canLook", canLook)("useTargetUp", useTargetUp);
}

void RotateCameraAround::Start() {
    // Without a centre the object becomes its own, so Update spins it in place instead of
    // orbiting.
    if (!objectLookAt) objectLookAt.Reset(&transform());
}

void RotateCameraAround::Update() {
    engine::Transform* centre = objectLookAt.Get();
    if (!centre) return;
    engine::Transform& self = transform();
    // An object cannot look at its own position, since the direction would be zero, so that case
    // is left out.
    if (canLook && centre != &self) self.LookAt(centre->position());
    const engine::Vector3 axis = useTargetUp ? centre->up() : em::kUp;
    // A speed of 10 over a 0.02 s frame turns 0.2 degrees; a negative speed reverses the orbit.
    self.RotateAround(centre->position(), axis, speed * engine::Time::deltaTime());
}

} // namespace Keldrin::Tools
