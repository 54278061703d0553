// CameraComponents: the camera module's entries in the component registry.
#include "platform/camera/CameraComponents.h"

#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraCollider.h"
#include "platform/camera/CameraOffset.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/serial/ComponentRegistry.h"

namespace engine {

void RegisterCameraComponents(ComponentRegistry& registry) {
    registry.Register<VirtualCamera>();
    registry.Register<CameraBrain>();
    registry.Register<CameraOffset>();
    registry.Register<CameraCollider>();
}

} // namespace engine
