// CanvasExtensions: world points onto a screen canvas, and keeping markers inside a rectangle.
#pragma once
#include "platform/core/Math.h"

namespace engine {
class Camera;
class Canvas;
class RectTransform;
} // namespace engine

namespace Keldrin::Tools {

class CanvasExtensions {
public:
    // The point relative to the canvas centre, in canvas units; the main camera when none is given.
    static engine::Vector2 WorldToCanvas(const engine::Canvas& canvas, const engine::Vector3& world_position,
                                         const engine::Camera* camera = nullptr);
    // x within [margin.x − w/2, w/2 − margin.x], y within [margin.y − h/2, h/2 − margin.y].
    static engine::Vector2 ClampInsideRectagle(engine::Vector2 pos, const engine::RectTransform& container,
                                               engine::Vector2 margin);
};

} // namespace Keldrin::Tools
