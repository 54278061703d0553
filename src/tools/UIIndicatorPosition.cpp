// UIIndicatorPosition: within 60 degrees of the view the marker sits on the target; from 60 to 80 it
// blends towards the target swung round in front of the camera.
#include "tools/UIIndicatorPosition.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tools/CanvasExtensions.h"
#include "tools/VectorExtensions.h"

namespace Keldrin::Tools {

namespace em = engine::math;

// Places a screen marker for a world point each frame. Start fills in the references, Update
// checks them, and ClampToWindow turns the target's position into a canvas position held inside
// the container.
void UIIndicatorPosition::Visit(engine::FieldVisitor& v) {
    v("referencePosition", referencePosition)("container", container)("canvas", canvas);
}

void UIIndicatorPosition::Start() {
    // The main camera is looked up once, so a later change of main camera is not followed.
    _camera.Reset(engine::Camera::main());
    // A canvas or container set in the scene wins over the one found among the parents.
    if (!canvas) canvas.Reset(GetComponentInParent<engine::Canvas>());
    if (!container) container.Reset(GetComponentInParent<engine::RectTransform>());
    rectTransform.Reset(GetComponent<engine::RectTransform>());
}

void UIIndicatorPosition::Update() {
    // The container is not required here, because ClampToWindow falls back to the marker's own
    // rectangle.
    if (!canvas || !referencePosition || !rectTransform || !_camera) return;
    rectTransform->SetAnchoredPosition(ClampToWindow());
}

engine::Vector2 UIIndicatorPosition::ClampToWindow() const {
    const engine::Camera* camera = _camera.Get();
    const engine::Vector3 p = referencePosition->position();
    const engine::Vector3 c = camera->transform().position();
    const engine::Vector3 f = camera->transform().forward();
    const engine::Vector3 v = p - c;
    const engine::Vector3 dir = em::Normalize(v);
    const float yaw = VectorExtensions::AngleFormOtherDirection(f, dir).y;
    // Weight of the swing, the same to the left and right: 0 up to 60 degrees, 0.5 at 70, 1 from
    // 80 on.
    const float t = std::clamp(std::abs(yaw) - 60.0f, 0.0f, 20.0f) / 20.0f;
    // Turning about the up axis changes only the heading, so r keeps the length and height of v.
    const engine::Vector3 r = em::AngleAxis(-yaw, em::kUp) * v;
    const engine::Vector3 q = p + t * r;
    const engine::Vector2 s = CanvasExtensions::WorldToCanvas(*canvas.Get(), q, camera);
    const engine::RectTransform& box = container ? *container.Get() : *rectTransform.Get();
    return CanvasExtensions::ClampInsideRectagle(s, box, rectTransform->size());
}

} // namespace Keldrin::Tools
