// CameraShake: shakes the first-person view node around its rest position at speed and on rough ground.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class CameraShake : public engine::Behaviour {
    SPOKES_COMPONENT(CameraShake)
public:
    float shakeIntensity = 0.5f; // radius of the random offset
    float smoothness = 1;        // 1/s, how fast the node follows its target
    engine::Vector3 originalPosition{0, 0, 0};
    bool canShake = false;

    void Visit(engine::FieldVisitor& v) override;
    void Update() override;

    void StartShake();
    void StopShake();
    void IntensifyShake();
    void DeIntensifyShake();
};
