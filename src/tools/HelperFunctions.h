// HelperFunctions: transform resets and edits, look rotations, component lookups, masks and colours.
#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace engine {
class AudioSource;
}

namespace Keldrin::Tools {

class HelperFunctions {
public:
    using Transform = engine::Transform;
    using GameObject = engine::GameObject;
    using Vector3 = engine::Vector3;
    using Quaternion = engine::Quaternion;

    static void LocalReset(Transform& transform, bool resetScale);
    static void Reset(Transform& transform, bool resetScale);
    static void ResetLocalPos(Transform& transform);
    static void ResetLocalRot(Transform& transform);
    static void ResetPos(Transform& transform);
    static void ResetRot(Transform& transform);
    static void ResetScale(Transform& transform);

    // One component of the world position.
    static void SetX(Transform& transform, float value);
    static void SetY(Transform& transform, float value);
    static void SetZ(Transform& transform, float value);
    static void AddX(Transform& transform, float value);
    static void AddY(Transform& transform, float value);
    static void AddZ(Transform& transform, float value);

    // Forward from self towards the target, world up.
    static Quaternion GetLookAtRotation(const Transform& self, const Vector3& target);
    static Quaternion GetLookAtRotation(const Transform& self, const Transform& target);
    static Quaternion GetLookAtRotation(const Transform& self, const GameObject& target);
    // Forward from the target towards self.
    static Quaternion GetLookAwayFromRotation(const Transform& self, const Vector3& target);
    static Quaternion GetLookAwayFromRotation(const Transform& self, const Transform& target);
    static Quaternion GetLookAwayFromRotation(const Transform& self, const GameObject& target);
    static void LookAwayFrom(Transform& self, const Vector3& target);
    static void LookAwayFrom(Transform& self, const Transform& target);
    static void LookAwayFrom(Transform& self, const GameObject& target);

    static void CopyPositionFrom(Transform& trans, const Transform& values, bool isLocal);
    static void CopyRotationFrom(Transform& trans, const Transform& values, bool isLocal);
    static void CopyTransformValuesFrom(Transform& trans, const Transform& values, bool isLocal);

    template <class T> static T& AddComponent(engine::Component& component) {
        return component.gameObject().AddComponent<T>();
    }
    template <class T> static T& GetOrAddComponent(GameObject& object) {
        if (T* existing = object.GetComponent<T>()) return *existing;
        return object.AddComponent<T>();
    }
    template <class T> static T& GetOrAddComponent(engine::Component& component) {
        return GetOrAddComponent<T>(component.gameObject());
    }
    template <class T> static bool HasComponent(const GameObject& object) {
        return object.GetComponent<T>() != nullptr;
    }
    template <class T> static bool HasComponent(const engine::Component& component) {
        return HasComponent<T>(component.gameObject());
    }

    // The layer number is taken modulo 32, as a shift of a 32-bit mask does.
    static bool ContainsMask(int mask, int layerNumber);
    static engine::Color WithAlpha(engine::Color color, float alpha);

    // A temporary "One-shot audio" object at position that plays the clip and is destroyed after
    // the clip's length; returns its source (nullptr for no clip).
    static engine::AudioSource* PlayClipAtPoint(const engine::AudioClipPtr& audioClip, const Vector3& position,
                                                float volume = 1, float pitch = 1, float pan = 0);
    static engine::AudioSource* Play(const engine::AudioClipPtr& audioClip);
};

} // namespace Keldrin::Tools
