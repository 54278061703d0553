// HelperFunctions: the transform and look-rotation helpers.
#include "tools/HelperFunctions.h"

#include "platform/audio/AudioSource.h"

namespace Keldrin::Tools {

using engine::math::Identity;

// Offers stateless helpers that edit transforms, build look rotations, test layer masks and play
// one-off sounds. Overloads taking a Transform or GameObject reduce the target to a world position
// and pass it to the Vector3 form, so the direction is worked out in one place. Most edits act in
// world space, unless the name or an isLocal flag says local.
void HelperFunctions::LocalReset(Transform& t, bool resetScale) {
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalRotation(Identity());
    if (resetScale) t.SetLocalScale({1, 1, 1});
}

// Position and rotation are reset in world space, but scale is reset locally, so an object under a
// parent scaled by 2 still appears at double size.
void HelperFunctions::Reset(Transform& t, bool resetScale) {
    t.SetPosition({0, 0, 0});
    t.SetRotation(Identity());
    if (resetScale) t.SetLocalScale({1, 1, 1});
}

void HelperFunctions::ResetLocalPos(Transform& t) { t.SetLocalPosition({0, 0, 0}); }
void HelperFunctions::ResetLocalRot(Transform& t) { t.SetLocalRotation(Identity()); }
void HelperFunctions::ResetPos(Transform& t) { t.SetPosition({0, 0, 0}); }
void HelperFunctions::ResetRot(Transform& t) { t.SetRotation(Identity()); }
void HelperFunctions::ResetScale(Transform& t) { t.SetLocalScale({1, 1, 1}); }

// Reads the whole world position, changes one component and writes it back, which leaves the other
// two as they were.
void HelperFunctions::SetX(Transform& t, float value) {
    Vector3 p = t.position();
    p.x = value;
    t.SetPosition(p);
}
void HelperFunctions::SetY(Transform& t, float value) {
    Vector3 p = t.position();
    p.y = value;
    t.SetPosition(p);
}
void HelperFunctions::SetZ(Transform& t, float value) {
    Vector3 p = t.position();
    p.z = value;
    t.SetPosition(p);
}
// Moves along the world axis, not the object's own: x at 2 with a value of -0.5 ends at 1.5,
// whichever way the object is turned.
void HelperFunctions::AddX(Transform& t, float value) { SetX(t, t.position().x + value); }
void HelperFunctions::AddY(Transform& t, float value) { SetY(t, t.position().y + value); }
void HelperFunctions::AddZ(Transform& t, float value) { SetZ(t, t.position().z + value); }

HelperFunctions::Quaternion HelperFunctions::GetLookAtRotation(const Transform& self, const Vector3& target) {
    // The direction is target minus self: from (1,0,0) to (4,0,0) it is (3,0,0), so forward points
    // along +x. The two positions should differ, as a zero vector gives no direction.
    return engine::math::LookRotation(target - self.position(), engine::math::kUp);
}
HelperFunctions::Quaternion HelperFunctions::GetLookAtRotation(const Transform& self, const Transform& target) {
    return GetLookAtRotation(self, target.position());
}
HelperFunctions::Quaternion HelperFunctions::GetLookAtRotation(const Transform& self, const GameObject& target) {
    return GetLookAtRotation(self, target.transform().position());
}

HelperFunctions::Quaternion HelperFunctions::GetLookAwayFromRotation(const Transform& self, const Vector3& target) {
    // The operands are swapped compared with GetLookAtRotation: the same two points give (-3,0,0),
    // so forward points along -x.
    return engine::math::LookRotation(self.position() - target, engine::math::kUp);
}
HelperFunctions::Quaternion HelperFunctions::GetLookAwayFromRotation(const Transform& self, const Transform& target) {
    return GetLookAwayFromRotation(self, target.position());
}
HelperFunctions::Quaternion HelperFunctions::GetLookAwayFromRotation(const Transform& self, const GameObject& target) {
    return GetLookAwayFromRotation(self, target.transform().position());
}

void HelperFunctions::LookAwayFrom(Transform& self, const Vector3& target) {
    self.SetRotation(GetLookAwayFromRotation(self, target));
}
void HelperFunctions::LookAwayFrom(Transform& self, const Transform& target) {
    self.SetRotation(GetLookAwayFromRotation(self, target));
}
void HelperFunctions::LookAwayFrom(Transform& self, const GameObject& target) {
    self.SetRotation(GetLookAwayFromRotation(self, target));
}

// With isLocal the parent-relative numbers are copied, so two objects under different parents can
// end up at different world positions.
void HelperFunctions::CopyPositionFrom(Transform& trans, const Transform& values, bool isLocal) {
    if (isLocal)
        trans.SetLocalPosition(values.localPosition());
    else
        trans.SetPosition(values.position());
}
void HelperFunctions::CopyRotationFrom(Transform& trans, const Transform& values, bool isLocal) {
    if (isLocal)
        trans.SetLocalEulerAngles(values.localEulerAngles());
    else
        trans.SetEulerAngles(values.eulerAngles());
}
// Scale is left untouched; only position and rotation are copied, both in the space that isLocal
// selects.
void HelperFunctions::CopyTransformValuesFrom(Transform& trans, const Transform& values, bool isLocal) {
    CopyPositionFrom(trans, values, isLocal);
    CopyRotationFrom(trans, values, isLocal);
}

// Masking with 31 keeps the low five bits, so layer 33 tests bit 1 and layer -1 tests bit 31.
bool HelperFunctions::ContainsMask(int mask, int layerNumber) { return engine::math::InMask(mask, layerNumber & 31); }

// The colour is taken by value, so the caller's own colour stays unchanged.
engine::Color HelperFunctions::WithAlpha(engine::Color color, float alpha) {
    color.a = alpha;
    return color;
}

engine::AudioSource* HelperFunctions::PlayClipAtPoint(const engine::AudioClipPtr& audioClip, const Vector3& position,
                                                      float volume, float pitch, float pan) {
    // Tested before anything is created, so a missing clip leaves no empty object in the scene.
    if (!audioClip) return nullptr;
    GameObject& go = GameObject::Create("One-shot audio");
    go.transform().SetPosition(position);
    auto& source = go.AddComponent<engine::AudioSource>();
    source.clip = audioClip;
    source.volume = volume;
    source.pitch = pitch;
    source.panStereo = pan;
    source.Play();
    engine::Destroy(go, static_cast<float>(audioClip->length()));
    // The source belongs to the temporary object, so callers must not keep this pointer beyond the
    // object's scheduled destruction.
    return &source;
}

engine::AudioSource* HelperFunctions::Play(const engine::AudioClipPtr& audioClip) {
    return PlayClipAtPoint(audioClip, {0, 0, 0}, 1, 1, 0);
}

} // namespace Keldrin::Tools
