// The render-side test builders: cameras and labels.
#include "RiderScene.h"

#include "platform/camera/CameraBrain.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"

using namespace engine;

namespace rider_test {

Camera& AddFirstPersonCamera(GameObject& on, float fov) {
    auto& cam = on.AddComponent<Camera>();
    cam.fieldOfView = fov;
    return cam;
}

void UseFirstPersonCamera(BicycleController& bike, Camera& camera) { bike.firstPersonCam.Reset(&camera); }

float FieldOfView(Camera& camera) { return camera.fieldOfView; }

GameObject& AddMainCamera() {
    GameObject& go = GameObject::Create("Main Camera");
    go.SetTag("MainCamera");
    go.AddComponent<Camera>();
    go.AddComponent<CameraBrain>();
    return go;
}

TextMesh& AddLabel(GameObject& on) { return on.AddComponent<TextMesh>(); }
const std::string& LabelText(TextMesh& label) { return label.text; }

} // namespace rider_test
