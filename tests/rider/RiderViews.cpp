// The render-side test builders: cameras and labels.
#include "RiderScene.h"

#include "platform/camera/CameraBrain.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"

using namespace engine;

namespace rider_test {

// Sets up cameras and labels for the rider tests and reads back the values those tests compare,
// such as a field of view, a label's text or the names of the cameras now drawing.
Camera& AddFirstPersonCamera(GameObject& on, float fov) {
    auto& cam = on.AddComponent<Camera>();
    cam.fieldOfView = fov;
    return cam;
}

void UseFirstPersonCamera(BicycleController& bike, Camera& camera) {
    bike.settings.cameras.firstPersonCam.Reset(&camera);
}

float FieldOfView(Camera& camera) { return camera.fieldOfView; }

GameObject& AddMainCamera() {
    GameObject& go = GameObject::Create("Main Camera");
    go.SetTag("MainCamera");
    go.AddComponent<Camera>();
    go.AddComponent<CameraBrain>();
    return go;
}

std::vector<std::string> DrawingCameras() {
    std::vector<Camera*> cameras;
    World::Current().FindObjectsOfType(cameras);
    std::vector<std::string> names;
    // Only enabled cameras count as drawing, and names keep the order of the search, so tests that
    // compare whole lists also catch an extra camera.
    for (Camera* cam : cameras)
        if (cam->enabled()) names.push_back(cam->gameObject().name());
    return names;
}

TextMesh& AddLabel(GameObject& on) { return on.AddComponent<TextMesh>(); }
const std::string& LabelText(TextMesh& label) { return label.text; }

} // namespace rider_test
