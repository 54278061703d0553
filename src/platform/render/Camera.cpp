// Camera: projection and view maths, point conversions, registration and scene-data fields.
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

// Builds the view and projection matrices, converts points between world, viewport and screen, and
// keeps the camera listed with RenderSystem while it is enabled. Viewport coordinates run from 0
// to 1 across the picture, and screen ones multiply them by the pixel size of the target texture
// or, without one, of the application's screen. The z of a converted point is its depth along the
// view. Awake() makes a named target from the fields Visit() reads, so they must be filled in
// first.
void Camera::Visit(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
    v.Enum("clearFlags", clearFlags,
           {{CameraClearFlags::Skybox, "Skybox"},
            {CameraClearFlags::SolidColor, "SolidColor"},
            {CameraClearFlags::Depth, "Depth"},
            {CameraClearFlags::Nothing, "Nothing"}});
    v("backgroundColor", backgroundColor);
    v("depth", depth);
    v("cullingMask", cullingMask);
    v("targetTexture", targetTextureName);
    v("targetWidth", targetWidth);
    v("targetHeight", targetHeight);
    // The range checks apply to reading only, and an earlier failure is left to stand. The chain
    // reports just the first broken rule.
    if (!v.reading() || v.failed()) return;
    if (fieldOfView <= 0 || fieldOfView >= 180)
        v.Fail("fieldOfView", "must be within (0, 180) degrees");
    else if (nearClipPlane <= 0)
        v.Fail("nearClipPlane", "must be positive");
    else if (farClipPlane <= nearClipPlane)
        v.Fail("farClipPlane", "must be greater than nearClipPlane");
    else if (!targetTextureName.empty() &&
             (targetWidth <= 0 || targetHeight <= 0 || targetWidth > 4096 || targetHeight > 4096))
        v.Fail("targetWidth", "target size must be within 1..4096");
}

void Camera::Awake() {
    // A target already given through SetTargetTexture() is kept.
    if (!targetTextureName.empty() && !target_)
        target_ = RenderTexture::Named(targetTextureName, targetWidth, targetHeight);
}

void Camera::OnEnable() {
    auto& rs = World::Current().GetSystem<RenderSystem>();
    // Taken anew on each enable, so a camera switched off and on again gets a higher number than
    // before.
    order_ = rs.nextCameraOrder_++;
    rs.Add(this);
}

void Camera::OnDisable() {
    if (auto* w = World::CurrentOrNull())
        if (auto* rs = w->FindSystem<RenderSystem>()) rs->Remove(this);
}

Camera* Camera::main() {
    auto* w = World::CurrentOrNull();
    auto* rs = w ? w->FindSystem<RenderSystem>() : nullptr;
    if (!rs) return nullptr;
    for (Camera* c : rs->cameras())
        if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

void Camera::SetTargetTexture(std::shared_ptr<RenderTexture> target) {
    target_ = std::move(target);
    // The name follows the target, so Visit() writes out the current one; a null target clears
    // both.
    targetTextureName = target_ ? target_->name() : "";
}

int Camera::pixelWidth() const {
    if (target_) return target_->width();
    // Until a screen size is known, 540 by 960 stands in, giving an aspect of 0.5625.
    return Application::ScreenWidth() > 0 ? Application::ScreenWidth() : 540;
}
int Camera::pixelHeight() const {
    if (target_) return target_->height();
    return Application::ScreenHeight() > 0 ? Application::ScreenHeight() : 960;
}
float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(pixelHeight(), 1));
}

Matrix4 Camera::worldToCameraMatrix() const {
    // The object's scale is left out, so a scaled parent does not stretch the view or its depths.
    return glm::inverse(math::TRS(transform().position(), transform().rotation(), Vector3(1)));
}

Matrix4 Camera::projectionMatrix() const {
    // Code can set the planes without the checks in Visit(), so near is kept above zero and far
    // beyond near; equal planes would divide by zero in the matrix.
    float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        // orthographicSize is half the height: 5 at aspect 0.5625 shows 10 units high and 5.625
        // wide.
        float h = orthographicSize, w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(std::clamp(fieldOfView, 0.01f, 179.0f) * math::kDeg2Rad, aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 view = worldToCameraMatrix() * Vector4(world, 1);
    Vector4 clip = projectionMatrix() * view;
    // w reaches zero for a point level with a perspective camera, so a tiny value replaces it in
    // the divisions. Points behind have a negative z, which callers should test before using x and
    // y.
    float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
    Vector3 local;
    if (orthographic) {
        local = {(vp.x * 2 - 1) * orthographicSize * aspect(), (vp.y * 2 - 1) * orthographicSize, vp.z};
    } else {
        // Half the view height at depth 1. At 90 degrees it is 1, so the top edge (y = 1) at depth
        // 10 lies 10 units above the axis.
        float t = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
        local = {(vp.x * 2 - 1) * t * aspect() * vp.z, (vp.y * 2 - 1) * t * vp.z, vp.z};
    }
    return transform().position() + transform().rotation() * local;
}

Ray Camera::ViewportPointToRay(const Vector2& vp) const {
    Vector3 nearPoint = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
    // Orthographic rays all run parallel to the view; perspective ones fan out from the camera's
    // position. Both start on the near plane.
    if (orthographic) return {nearPoint, transform().forward()};
    Vector3 d = nearPoint - transform().position();
    return {nearPoint, glm::normalize(d)};
}

Ray Camera::ScreenPointToRay(const Vector2& s) const {
    // Undoes the scaling in WorldToScreenPoint(): on 540 by 960, (270, 960) becomes (0.5, 1), the
    // middle of the top edge.
    return ViewportPointToRay({s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight())});
}

} // namespace engine
