// ScreenLabel: keeps a 3D text label (a rider's name, a zone's "x5") readable on a phone screen: sized in
// pixels, faded with distance, turned to the camera, off the interface and the screen's edges, a few at a time.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace engine {

class Camera;
class TextMesh;

class ScreenLabel : public Behaviour {
    SPOKES_COMPONENT(ScreenLabel)
public:
    // Height of a line in pixels of a 1920-pixel-tall screen (scaled to the real one): the near limit
    // keeps a far label readable, the far one keeps a near label from filling the view.
    float minHeight = 42;
    float maxHeight = 60;
    // Full strength up to fadeStart (world units from the camera), gone from fadeEnd.
    float fadeStart = 25;
    float fadeEnd = 60;
    // The nearest maxShown labels of a group show, as far as they fit.
    std::string group;
    int maxShown = 4;
    bool faceCamera = true;

    void Visit(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The last layout's outcome, in screen pixels (origin bottom left).
    bool shown() const { return shown_; }
    float pixelHeight() const { return pixelHeight_; }
    Rect screenRect() const { return rect_; }
    float fade() const { return fade_; }

private:
    friend class ScreenLabelSystem;
    TextMesh* text() const;
    void Show(float fade);
    void Hide();
    void Restore();

    Vector3 baseScale_{1, 1, 1};
    float baseAlpha_ = 1;
    bool shown_ = true, pending_ = false;
    float pendingFade_ = 1;
    float pixelHeight_ = 0, fade_ = 1;
    Rect rect_;
};

// Lays every label out once a frame, after the cameras have settled and before anything is drawn.
class ScreenLabelSystem : public EngineSystem {
public:
    int Order() const override { return 100; } // after the camera brains
    void OnAfterLateUpdate() override;
    void Add(ScreenLabel* l);
    void Remove(ScreenLabel* l);
    // Screen rectangles the labels keep clear of: the interface's visible widgets, this frame.
    void InterfaceRects(int screenWidth, int screenHeight, std::vector<Rect>& out, bool& covered);

private:
    struct Candidate {
        ScreenLabel* label;
        float distance, depth;
        Vector2 at;
        size_t order;
    };
    std::vector<ScreenLabel*> labels_;
    // Kept from frame to frame: a steady frame allocates nothing.
    std::vector<Candidate> near_;
    std::vector<Rect> keepOut_, placed_;
    std::vector<std::pair<const std::string*, int>> counts_;
    std::vector<class Graphic*> graphics_;
    std::vector<Transform*> walk_;
    std::vector<Camera*> cameras_;
};

} // namespace engine
