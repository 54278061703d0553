// Canvas: the root of a screen-space interface, scaled from its reference resolution to the window.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Camera;
class RectTransform;

class Canvas : public Behaviour {
    SPOKES_COMPONENT(Canvas)
public:
    // Portrait phone layout units.
    Vector2 referenceResolution{1080, 1920};
    // 0 scales by width, 1 by height, between: a blend of the two (in log space).
    float matchWidthOrHeight = 0.5f;
    // Canvases draw in increasing order, over the 3D view.
    int sortingOrder = 0;

    void Visit(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Sizes the root to a screen of that many pixels; the ui system calls it every frame.
    void UpdateRoot(int screenWidth, int screenHeight);
    // Screen pixels per canvas unit.
    float scaleFactor() const { return scaleFactor_; }
    // Canvas size in canvas units.
    Vector2 size() const;
    RectTransform& rectTransform() const;

    // Screen pixels (origin bottom left) to canvas units relative to the canvas centre.
    Vector2 ScreenToCanvas(Vector2 screen) const;
    // Viewport (0..1 across the view) to canvas units relative to the canvas centre.
    Vector2 ViewportToCanvas(Vector2 viewport) const;
    // A world point as the camera (the main camera when null) sees it, relative to the canvas centre.
    Vector2 WorldToCanvas(const Vector3& world, const Camera* camera = nullptr) const;

    uint64_t order() const { return order_; }

private:
    float scaleFactor_ = 1;
    uint64_t order_ = 0;
};

// Scale of a reference resolution to a screen, as the canvas applies it.
float CanvasScaleFor(Vector2 reference, float match, int screenWidth, int screenHeight);

} // namespace engine
