// CameraState: lens and blend fields, blend curves and state interpolation.
#include "platform/camera/CameraState.h"

#include <algorithm>

#include "platform/serial/FieldVisitor.h"

namespace engine {

void LensSettings::Visit(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    if (v.reading() && !v.failed() && (fieldOfView <= 0 || fieldOfView >= 180)) v.Fail("fieldOfView", "must be within (0, 180)");
}

void CameraBlendDefinition::Visit(FieldVisitor& v) {
    v.Enum("style", style,
           {{BlendStyle::Cut, "Cut"}, {BlendStyle::Linear, "Linear"}, {BlendStyle::EaseInOut, "EaseInOut"},
            {BlendStyle::EaseIn, "EaseIn"}, {BlendStyle::EaseOut, "EaseOut"}});
    v("time", time);
    if (v.reading() && !v.failed() && time < 0) v.Fail("time", "must not be negative");
}

float CameraBlendDefinition::Weight(float t) const {
    if (style == BlendStyle::Cut || time <= 0) return 1;
    float x = std::clamp(t / time, 0.0f, 1.0f);
    switch (style) {
    case BlendStyle::Linear: return x;
    case BlendStyle::EaseIn: return x * x;
    case BlendStyle::EaseOut: return 1 - (1 - x) * (1 - x);
    case BlendStyle::EaseInOut: return x * x * (3 - 2 * x);
    case BlendStyle::Cut: break;
    }
    return 1;
}

CameraState Lerp(const CameraState& a, const CameraState& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    CameraState s;
    s.position = a.position + (b.position - a.position) * t;
    s.rotation = glm::slerp(glm::normalize(a.rotation), glm::normalize(b.rotation), t);
    s.lens.fieldOfView = a.lens.fieldOfView + (b.lens.fieldOfView - a.lens.fieldOfView) * t;
    s.lens.nearClipPlane = a.lens.nearClipPlane + (b.lens.nearClipPlane - a.lens.nearClipPlane) * t;
    s.lens.farClipPlane = a.lens.farClipPlane + (b.lens.farClipPlane - a.lens.farClipPlane) * t;
    return s;
}

} // namespace engine
