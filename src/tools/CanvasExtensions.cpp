// CanvasExtensions: viewport coordinates scaled to the canvas rectangle, centred.
#include "tools/CanvasExtensions.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Keldrin::Tools {

using namespace engine;

Vector2 CanvasExtensions::WorldToCanvas(const Canvas& canvas, const Vector3& world_position, const Camera* camera) {
    if (!camera) camera = Camera::main();
    if (!camera) return {0, 0};
    Vector3 v = camera->WorldToViewportPoint(world_position);
    auto* rect = canvas.GetComponent<RectTransform>();
    Vector2 size = rect ? rect->size() : Vector2(0, 0);
    return {v.x * size.x - size.x * 0.5f, v.y * size.y - size.y * 0.5f};
}

Vector2 CanvasExtensions::ClampInsideRectagle(Vector2 pos, const RectTransform& container, Vector2 margin) {
    Vector2 s = container.size();
    // When the margins overlap, the lower bound wins (the marker sits at the near edge).
    pos.x = std::max(margin.x - s.x / 2, std::min(pos.x, s.x / 2 - margin.x));
    pos.y = std::max(margin.y - s.y / 2, std::min(pos.y, s.y / 2 - margin.y));
    return pos;
}

} // namespace Keldrin::Tools
