// CameraExtension: a step after a virtual camera's body and aim (offset, obstacle avoidance).
#pragma once
#include "platform/camera/CameraState.h"
#include "platform/core/Component.h"

namespace engine {

class VirtualCamera;

// Lives on the virtual camera's object; runs while enabled, in component order.
class CameraExtension : public Behaviour {
public:
    virtual void PostPipeline(VirtualCamera& camera, CameraState& state, float deltaTime) = 0;
};

} // namespace engine
