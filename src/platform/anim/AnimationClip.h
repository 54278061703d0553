// AnimationClip: keyframed local position, rotation and scale of named nodes, and their sampling.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class FieldVisitor;

enum class TrackProperty { LocalPosition, LocalRotation, LocalScale };
// Linear runs straight between keys; Smooth passes through them on a curve with eased tangents.
enum class Interpolation { Linear, Smooth };

struct Keyframe {
    float time = 0;
    Vector3 value{0, 0, 0}; // rotations as Euler degrees
    void Visit(FieldVisitor& v);
};

struct AnimationTrack {
    std::string node; // "child/grandchild" below the animator's object; "" is the object itself
    TrackProperty property = TrackProperty::LocalPosition;
    std::vector<Keyframe> keys; // by ascending time
    void Visit(FieldVisitor& v);
};

// One named state of an animator: a clip and how it plays.
struct AnimatorState {
    std::string name;
    bool loop = false;
    Interpolation interpolation = Interpolation::Linear;
    float speed = 1;
    std::vector<AnimationTrack> tracks;
    void Visit(FieldVisitor& v);

    // Time of the last key of any track.
    float Length() const;
};

// Values of a track at time (clamped to its keys).
Vector3 SampleVector(const std::vector<Keyframe>& keys, float time, Interpolation interpolation);
Quaternion SampleRotation(const std::vector<Keyframe>& keys, float time, Interpolation interpolation);

} // namespace engine
