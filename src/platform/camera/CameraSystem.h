// CameraSystem: the virtual cameras and brains of a world; after late update it runs every brain.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace engine {

class VirtualCamera;
class CameraBrain;

class CameraSystem : public EngineSystem {
public:
    void OnAfterLateUpdate() override;

    void Add(VirtualCamera* c);
    void Remove(VirtualCamera* c);
    void Add(CameraBrain* b);
    void Remove(CameraBrain* b);
    uint64_t NextActivation() { return ++activations_; }

    // The enabled virtual camera with the highest priority; ties go to the latest enabled.
    VirtualCamera* Best() const;
    const std::vector<VirtualCamera*>& virtualCameras() const { return cameras_; }

private:
    std::vector<VirtualCamera*> cameras_;
    std::vector<CameraBrain*> brains_;
    std::vector<CameraBrain*> stepping_; // this frame's copy, kept so a frame allocates nothing
    uint64_t activations_ = 0;
};

} // namespace engine
