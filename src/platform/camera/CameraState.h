// CameraState: a camera pose and lens, what virtual cameras produce and the brain blends.
#pragma once
#include "platform/core/Math.h"

namespace engine {

struct LensSettings {
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    void Visit(class FieldVisitor& v);
};

struct CameraState {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    LensSettings lens;
};

enum class BlendStyle { Cut, Linear, EaseInOut, EaseIn, EaseOut };

struct CameraBlendDefinition {
    BlendStyle style = BlendStyle::EaseInOut;
    float time = 2; // seconds
    void Visit(class FieldVisitor& v);
    // Blend weight of the incoming camera after t seconds.
    float Weight(float t) const;
};

// Interpolates pose and lens; t = 0 gives a, 1 gives b.
CameraState Lerp(const CameraState& a, const CameraState& b, float t);

} // namespace engine
