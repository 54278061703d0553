// Look-at helpers: a billboard turning to the camera, a smooth look at a target, and an orbiting camera.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Camera;
}

namespace Keldrin::Tools {

// Turns about the vertical axis to face the main camera.
class LookAtCamera : public engine::Behaviour {
    SPOKES_COMPONENT(LookAtCamera)
public:
    bool alignUp = false;
    float height = 1;
    bool detachOnStart = false;
    bool useSmothRotation = true;
    engine::Ref<engine::Transform> parent;
    bool justY = false;
    engine::Ref<engine::Camera> cameraMain;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Align(bool useSmooth);
};

class TargetLookAt : public engine::Behaviour {
    SPOKES_COMPONENT(TargetLookAt)
public:
    engine::Ref<engine::Transform> target;
    float smooth = 5;
    float offsetHeight = 0;
    bool limitDistance = false;
    float minDistanceToLook = 0;

    void Visit(engine::FieldVisitor& v) override;
    void Update() override;
};

// Orbits its object around a point, optionally looking at it.
class RotateCameraAround : public engine::Behaviour {
    SPOKES_COMPONENT(RotateCameraAround)
public:
    engine::Ref<engine::Transform> objectLookAt;
    float speed = 10; // degrees per second
    bool canLook = false;
    bool useTargetUp = false;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
};

} // namespace Keldrin::Tools
