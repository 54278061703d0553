// CameraOffset: moves a virtual camera's output by an offset in its own axes (the finish camera's pull-back).
#pragma once
#include "platform/camera/CameraExtension.h"

namespace engine {

class CameraOffset : public CameraExtension {
    SPOKES_COMPONENT(CameraOffset)
public:
    Vector3 offset{0, 0, 0};
    void Visit(FieldVisitor& v) override;
    void PostPipeline(VirtualCamera& camera, CameraState& state, float deltaTime) override;
};

} // namespace engine
