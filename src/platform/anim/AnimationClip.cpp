// AnimationClip: key lookup and interpolation of tracks, and their scene-data fields.
#include "platform/anim/AnimationClip.h"

#include <algorithm>

#include "platform/serial/FieldVisitor.h"

namespace engine {

void Keyframe::Visit(FieldVisitor& v) { v("time", time)("value", value); }

void AnimationTrack::Visit(FieldVisitor& v) {
    v("node", node);
    v.Enum("property", property,
           {{TrackProperty::LocalPosition, "LocalPosition"},
            {TrackProperty::LocalRotation, "LocalRotation"},
            {TrackProperty::LocalScale, "LocalScale"}});
    v("keys", keys);
    // Authored out of order is still meant in time order.
    if (v.reading())
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimatorState::Visit(FieldVisitor& v) {
    v("name", name)("loop", loop);
    v.Enum("interpolation", interpolation, {{Interpolation::Linear, "Linear"}, {Interpolation::Smooth, "Smooth"}});
    v("speed", speed)("tracks", tracks);
}

float AnimatorState::Length() const {
    float len = 0;
    for (auto& t : tracks)
        if (!t.keys.empty()) len = std::max(len, t.keys.back().time);
    return len;
}

namespace {

// Index i of the span [keys[i], keys[i+1]] holding time, and the fraction within it.
// Returns false when time is outside the keys (then i is the key to hold).
bool Span(const std::vector<Keyframe>& keys, float time, size_t& i, float& f) {
    if (time <= keys.front().time) {
        i = 0;
        return false;
    }
    if (time >= keys.back().time) {
        i = keys.size() - 1;
        return false;
    }
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    i = static_cast<size_t>(it - keys.begin()) - 1;
    float span = keys[i + 1].time - keys[i].time;
    f = span > 0 ? (time - keys[i].time) / span : 1.0f;
    return true;
}

// Tangent at key k from its neighbours, per unit of time (Catmull-Rom style, flat at the ends).
Vector3 Tangent(const std::vector<Keyframe>& keys, size_t k) {
    if (k == 0 || k + 1 >= keys.size()) return Vector3(0);
    float dt = keys[k + 1].time - keys[k - 1].time;
    return dt > 0 ? (keys[k + 1].value - keys[k - 1].value) / dt : Vector3(0);
}

} // namespace

Vector3 SampleVector(const std::vector<Keyframe>& keys, float time, Interpolation interpolation) {
    if (keys.empty()) return Vector3(0);
    size_t i = 0;
    float f = 0;
    if (!Span(keys, time, i, f)) return keys[i].value;
    const Vector3 &p0 = keys[i].value, &p1 = keys[i + 1].value;
    if (interpolation == Interpolation::Linear) return p0 + (p1 - p0) * f;
    // Cubic Hermite through the two keys.
    float span = keys[i + 1].time - keys[i].time;
    Vector3 m0 = Tangent(keys, i) * span, m1 = Tangent(keys, i + 1) * span;
    float f2 = f * f, f3 = f2 * f;
    return (2 * f3 - 3 * f2 + 1) * p0 + (f3 - 2 * f2 + f) * m0 + (-2 * f3 + 3 * f2) * p1 + (f3 - f2) * m1;
}

Quaternion SampleRotation(const std::vector<Keyframe>& keys, float time, Interpolation interpolation) {
    if (keys.empty()) return math::Identity();
    size_t i = 0;
    float f = 0;
    if (!Span(keys, time, i, f)) return math::Euler(keys[i].value);
    if (interpolation == Interpolation::Smooth) f = f * f * (3 - 2 * f);
    return glm::normalize(glm::slerp(math::Euler(keys[i].value), math::Euler(keys[i + 1].value), f));
}

} // namespace engine
