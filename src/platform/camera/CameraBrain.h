// CameraBrain: on the main camera, shows the live virtual camera and blends when the live one changes.
#pragma once
#include "platform/camera/CameraState.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {

class VirtualCamera;

class CameraBrain : public Behaviour {
    SPOKES_COMPONENT(CameraBrain)
public:
    CameraBlendDefinition defaultBlend;
    bool ignoreTimeScale = false; // blends and damping in real time instead of game time

    void Visit(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // One frame: pick the live camera, update it (and the one blending out), move the camera.
    void Step(float deltaTime);

    VirtualCamera* activeVirtualCamera() const { return active_.Get(); }
    bool isBlending() const { return blending_; }
    const CameraState& output() const { return output_; }

private:
    Ref<VirtualCamera> active_, outgoing_;
    CameraState output_, from_;
    bool hasOutput_ = false, blending_ = false;
    float blendElapsed_ = 0;
};

} // namespace engine
