// Canvas: root sizing and the screen, viewport and world mappings onto the canvas.
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace engine {

// Fits a canvas to the screen and converts points to its units. UpdateRoot puts the root at the
// screen's centre in pixels and scales it by CanvasScaleFor, and the conversions rely on that
// placement. Blending happens on logarithms: 2160x1920 against 1080x1920 at match 0.5 gives the
// square root of 2, about 1.41. Sizes of zero or less give 1, which keeps the logarithm and later
// divisions valid.
float CanvasScaleFor(Vector2 reference, float match, int w, int h) {
    if (w <= 0 || h <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    float lw = std::log2(static_cast<float>(w) / reference.x);
    float lh = std::log2(static_cast<float>(h) / reference.y);
    float m = std::clamp(match, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

void Canvas::Visit(FieldVisitor& v) {
    v("referenceResolution", referenceResolution)("matchWidthOrHeight", matchWidthOrHeight)("sortingOrder",
                                                                                            sortingOrder);
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    static uint64_t next = 1;
    // Each enable takes a new number, so a canvas switched off and on again counts as the newest.
    order_ = next++;
    World::Current().GetSystem<UiSystem>().Add(this);
    // Sized right away, so size() and the conversions work before the next frame's update.
    UpdateRoot(Application::ScreenWidth(), Application::ScreenHeight());
}

void Canvas::OnDisable() {
    if (auto* ui = World::Current().FindSystem<UiSystem>()) ui->Remove(this);
}

RectTransform& Canvas::rectTransform() const { return *GetComponent<RectTransform>(); }

void Canvas::UpdateRoot(int w, int h) {
    // With no screen size yet the reference stands in, which gives scale 1.
    if (w <= 0 || h <= 0) w = static_cast<int>(referenceResolution.x), h = static_cast<int>(referenceResolution.y);
    scaleFactor_ = CanvasScaleFor(referenceResolution, matchWidthOrHeight, w, h);
    auto& rt = rectTransform();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = {static_cast<float>(w) / scaleFactor_, static_cast<float>(h) / scaleFactor_};
    Transform& t = transform();
    Vector3 pos{w * 0.5f, h * 0.5f, 0};
    Vector3 scale{scaleFactor_, scaleFactor_, 1};
    // Canvases belong at a scene root; under a parent only the position is forced.
    if (t.parent()) {
        // Written only when different, since this runs every frame.
        if (t.position() != pos) t.SetPosition(pos);
    } else if (t.localPosition() != pos) {
        t.SetLocalPosition(pos);
    }
    if (t.localScale() != scale) t.SetLocalScale(scale);
    if (t.localRotation() != math::Identity()) t.SetLocalRotation(math::Identity());
    rt.Sync();
}

Vector2 Canvas::size() const { return rectTransform().sizeDelta; }

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const {
    Vector3 p = transform().position();
    // At scale 1 on a 1080x1920 screen, the corner (0, 0) becomes (-540, -960).
    return (screen - Vector2(p.x, p.y)) / scaleFactor_;
}

Vector2 Canvas::ViewportToCanvas(Vector2 vp) const {
    Vector2 s = size();
    return {vp.x * s.x - s.x * 0.5f, vp.y * s.y - s.y * 0.5f};
}

Vector2 Canvas::WorldToCanvas(const Vector3& world, const Camera* camera) const {
    if (!camera) camera = Camera::main();
    if (!camera) return {0, 0};
    Vector3 vp = camera->WorldToViewportPoint(world);
    // Depth is dropped, so the result does not tell whether the point lies in front of the camera.
    return ViewportToCanvas({vp.x, vp.y});
}

} // namespace engine
