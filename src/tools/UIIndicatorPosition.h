// UIIndicatorPosition: keeps a screen marker over a world point, pinned inside its container; a point
// off to the side or behind swings round to the matching screen edge.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
} // namespace engine

namespace Keldrin::Tools {

class UIIndicatorPosition : public engine::Behaviour {
    SPOKES_COMPONENT(UIIndicatorPosition)
public:
    engine::Ref<engine::Transform> referencePosition;
    engine::Ref<engine::RectTransform> container;
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<engine::Camera> _camera;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    // The marker's anchored position for the current camera and target.
    engine::Vector2 ClampToWindow() const;
};

} // namespace Keldrin::Tools
