// Transform: pose math and hierarchy edits; world values are derived from the parent chain.
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace engine {

namespace {
// Stores each pose relative to its parent and works out world values by walking up the parent
// chain on every call, so no cached value can go stale. World setters convert through the parent
// and store the local result. Pose changes take a stamp from one shared counter, which version()
// compares along the chain. Hierarchy edits keep an object listed either in its parent's children_
// or, without a parent, in its scene's roots_.
uint64_t g_versionCounter = 1;
}

// A shared counter makes each new stamp the highest so far. With separate counters, a child going
// from 2 to 3 under a parent at 10 would leave the maximum in version() at 10 and hide the change.
void Transform::Touch() { localVersion_ = ++g_versionCounter; }

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // Keeps the quaternion at unit length, so rounding errors from repeated products do not build
    // up.
    localRotation_ = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
}

uint64_t Transform::version() const {
    uint64_t v = localVersion_;
    for (const Transform* p = parent_; p; p = p->parent_)
        v = std::max(v, p->localVersion_);
    return v;
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
// Multiplies axis by axis and ignores rotation, so it is only approximate under a rotated parent
// with uneven scale. A parent of (2,1,1) and a child of (3,1,1) give (6,1,1).
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(const Vector3& p) {
    // Uses the inverse of the parent's matrix, which exists only if no scale up the chain is zero.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}
void Transform::SetRotation(const Quaternion& q) {
    // Takes the parent's rotation out first: under a parent turned 90 degrees, a world turn of 120
    // degrees about the same axis is stored as 30.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    Touch();
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Matrix4 Transform::localToWorldMatrix() const {
    Matrix4 local = math::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}
Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// The fourth component of 1 brings in the translation; the vector versions pass 0 to leave it out.
Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1));
}
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0)); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return Vector3(worldToLocalMatrix() * Vector4(v, 0));
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
    // Self uses rotation without scale, so a delta of length 1 moves one world unit even on a
    // scaled object.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}
void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    Quaternion e = math::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * e);
    else
        SetRotation(e * rotation());
}
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = math::AngleAxis(degrees, axis);
    // Swings the offset from the point, then turns the object by the same amount. From (2,0,0),
    // half a turn about the up axis through the origin ends at (-2,0,0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}
void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(dir) > 1e-6f) SetRotation(math::LookRotation(dir, up));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

// Counts the transform itself as its own child, which is how SetParent also refuses to parent an
// object to itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* at = this;
    size_t start = 0;
    // For "arm/hand" the first round looks up "arm" among the direct children and the second looks
    // up "hand" under it. The first sibling with a matching name is taken, with no return to later
    // ones. A trailing slash asks for a child with an empty name.
    while (at && start <= path.size()) {
        size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        at = next;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return const_cast<Transform*>(at);
}

std::vector<GameObject*>* Transform::RootList(GameObject& go) { return go.scene() ? &go.scene()->roots_ : nullptr; }

// Afterwards the object is in neither list, so a caller that keeps it must add it to one.
void Transform::DetachFromParent() {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else if (auto* roots = RootList(gameObject())) {
        roots->erase(std::remove(roots->begin(), roots->end(), &gameObject()), roots->end());
    }
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("core", "SetParent: " + gameObject().Path() + " cannot become a child of its own descendant");
        return;
    }
    // Read before the parent changes, because these values are derived from the current chain.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    DetachFromParent();
    parent_ = newParent;
    GameObject& go = gameObject();
    if (newParent) {
        newParent->children_.push_back(this);
        // A subtree belongs to the same scene as its parent.
        if (newParent->gameObject().scene() != go.scene()) go.SetSceneRecursive(newParent->gameObject().scene());
    } else if (auto* roots = RootList(go)) {
        roots->push_back(&go);
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3(1);
        // A world scale of 6 under a parent scale of 2 is stored as 3; a parent scale near zero
        // skips the division.
        auto safeDiv = [](float a, float b) { return std::abs(b) < 1e-8f ? a : a / b; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    // Needed even when the local pose is untouched, since a new parent changes the world pose.
    localVersion_ = ++g_versionCounter;
    // The new parent may differ in active state, so the subtree may have to switch on or off.
    if (auto* w = World::CurrentOrNull()) w->OnActiveChanged(go);
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = parent_ ? &parent_->children_ : nullptr;
    if (list) return static_cast<int>(std::find(list->begin(), list->end(), this) - list->begin());
    if (auto* roots = RootList(gameObject()))
        return static_cast<int>(std::find(roots->begin(), roots->end(), &gameObject()) - roots->begin());
    return 0;
}

template <class T> static void MoveTo(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts positions after the item has been removed: in a list of three, moving the
    // first item to 1 puts it between the other two. Large values clamp to the end, which
    // SetAsLastSibling relies on.
    size_t at = std::min(static_cast<size_t>(std::max(index, 0)), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
}

void Transform::SetSiblingIndex(int index) {
    if (parent_)
        MoveTo(parent_->children_, this, index);
    else if (auto* roots = RootList(gameObject()))
        MoveTo(*roots, &gameObject(), index);
}

} // namespace engine
