// CameraState: lens and blend fields, blend curves and state interpolation.
#include "platform/camera/CameraState.h"

#include "platform/serial/FieldVisitor.h"

namespace engine {

// Loads and checks lens and blend settings, and computes the in-between camera states of a blend.
// The range checks run only while reading and only if nothing has failed yet. CameraBrain passes
// the elapsed seconds to Weight and the result to Lerp, where 0 is the outgoing state and 1 the
// incoming one.
void LensSettings::Visit(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    if (v.reading() && !v.failed() && (fieldOfView <= 0 || fieldOfView >= 180))
        v.Fail("fieldOfView", "must be within (0, 180)");
}

void CameraBlendDefinition::Visit(FieldVisitor& v) {
    v.Enum("style", style,
           {{BlendStyle::Cut, "Cut"},
            {BlendStyle::Linear, "Linear"},
            {BlendStyle::EaseInOut, "EaseInOut"},
            {BlendStyle::EaseIn, "EaseIn"},
            {BlendStyle::EaseOut, "EaseOut"}});
    v("time", time);
    if (v.reading() && !v.failed() && time < 0) v.Fail("time", "must not be negative");
}

float CameraBlendDefinition::Weight(float t) const {
    if (style == BlendStyle::Cut || time <= 0) return 1;
    float x = math::Clamp01(t / time);
    switch (style) {
    case BlendStyle::Linear:
        return x;
    case BlendStyle::EaseIn:
        return x * x;
    case BlendStyle::EaseOut:
        return 1 - (1 - x) * (1 - x);
    case BlendStyle::EaseInOut:
        return x * x * (3 - 2 * x);
    case BlendStyle::Cut:
        break;
    }
    return 1;
}

CameraState Lerp(const CameraState& a, const CameraState& b, float t) {
    CameraState s;
    s.position = math::Lerp(a.position, b.position, t);
    // Slerp expects unit quaternions, so drift in either input is removed first.
    s.rotation = math::Slerp(glm::normalize(a.rotation), glm::normalize(b.rotation), t);
    s.lens.fieldOfView = math::Lerp(a.lens.fieldOfView, b.lens.fieldOfView, t);
    s.lens.nearClipPlane = math::Lerp(a.lens.nearClipPlane, b.lens.nearClipPlane, t);
    s.lens.farClipPlane = math::Lerp(a.lens.farClipPlane, b.lens.farClipPlane, t);
    return s;
}

} // namespace engine
