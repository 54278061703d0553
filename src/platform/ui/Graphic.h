// Graphic: the base of everything the interface draws (images, text); colour and raycast target.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

namespace engine {

class RectTransform;

// What a graphic knows about the frame it is built for.
struct UiBuildContext {
    float scaleFactor = 1; // screen pixels per canvas unit (text rasterises at real size)
};

class Graphic : public Behaviour {
public:
    static constexpr const char* kTypeName = "Graphic";

    Color color = Color::White();
    // Whether the pointer can hit this graphic (and be stopped by it).
    bool raycastTarget = true;

    void VisitGraphic(FieldVisitor& v);
    RectTransform& rectTransform() const;
    // Fills the mesh in the rectangle's own space.
    virtual void Populate(UiMeshBuilder& mesh, const UiBuildContext& ctx) = 0;
    // Whether a world point hits it; rectangles by default.
    virtual bool Raycast(Vector2 worldPoint) const;

    // Multiplies the colour while a control shows its pressed or disabled state.
    void SetStateTint(Color tint) { stateTint_ = tint; }
    Color stateTint() const { return stateTint_; }
    Color effectiveColor() const;

    void Awake() override;

private:
    Color stateTint_ = Color::White();
};

inline Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

} // namespace engine
