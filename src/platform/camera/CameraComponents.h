// CameraComponents: registers the camera-rig components with the scene-file registry.
#pragma once

namespace engine {

class ComponentRegistry;
// VirtualCamera, CameraBrain, CameraOffset, CameraCollider.
void RegisterCameraComponents(ComponentRegistry& registry);

} // namespace engine
