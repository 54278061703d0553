// Pool: making, handing out and taking back copies, and keeping its lists free of dead objects.
#include "platform/pool/Pool.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/serial/SceneFile.h"

namespace engine {

// Reuses copies of one template instead of building a new one for each request. A copy sits in
// out_ while handed out and in idle_ while waiting: Take() moves it to out_, calling Make() when
// no idle copy will do, and Despawn() moves it back. Copies can be destroyed elsewhere, so Prune()
// drops dead entries before the lists are counted or drawn from.
Pool::Pool(PrefabRef prefab) : prefab_(std::move(prefab)), label_("template '" + prefab_.name + "'") {}

// The path is saved now because Make() needs the label after the source is gone.
Pool::Pool(GameObject& source) : source_(&source), label_("copies of " + source.Path()) {}

void Pool::Prune() const {
    auto dead = [](const Ref<GameObject>& r) { return !r; };
    std::erase_if(idle_, dead);
    std::erase_if(out_, dead);
}

size_t Pool::idleCount() const {
    Prune();
    return idle_.size();
}

size_t Pool::activeCount() const {
    Prune();
    return out_.size();
}

bool Pool::Owns(const GameObject& copy) const {
    auto same = [&copy](const Ref<GameObject>& r) { return r.Get() == &copy; };
    return std::any_of(out_.begin(), out_.end(), same) || std::any_of(idle_.begin(), idle_.end(), same);
}

GameObject* Pool::Spawn(Transform* parent) { return Take(parent, nullptr, nullptr); }

GameObject* Pool::Spawn(const Vector3& position, const Quaternion& rotation, Transform* parent) {
    return Take(parent, &position, &rotation);
}

GameObject* Pool::Make(Transform* parent, const Vector3* position, const Quaternion* rotation) {
    GameObject* copy = nullptr;
    if (!prefab_.empty()) {
        copy = position ? Instantiate(prefab_, *position, *rotation, parent) : Instantiate(prefab_, parent);
    } else if (GameObject* src = source_.Get()) {
        copy = position ? Instantiate(*src, *position, *rotation, parent) : Instantiate(*src, parent);
    } else {
        Log::Error("pool", "cannot spawn " + label_ + ": the template object was destroyed");
        return nullptr;
    }
    if (!copy) return nullptr; // Instantiate logged why
    // Only a copy made without a pose shows the template's own position and rotation, so haveRest_
    // is set just then; a posed copy supplies the scale alone.
    if (!haveRest_ && !position) {
        haveRest_ = true;
        restPosition_ = copy->transform().localPosition();
        restRotation_ = copy->transform().localRotation();
        restScale_ = copy->transform().localScale();
    } else if (!haveRest_) {
        restScale_ = copy->transform().localScale();
    }
    return copy;
}

GameObject* Pool::Take(Transform* parent, const Vector3* position, const Quaternion* rotation) {
    Prune();
    GameObject* copy = nullptr;
    while (!idle_.empty() && !copy) {
        // The newest idle copy is tried first. It needs no null check because Prune() has just
        // removed the dead ones.
        GameObject* candidate = idle_.back().Get();
        idle_.pop_back();
        // One switched on from outside is in use already: leave it to its user.
        if (candidate->activeSelf())
            out_.emplace_back(candidate);
        else
            copy = candidate;
    }
    if (copy) {
        Transform& t = copy->transform();
        // The parent is set first because the local values below are relative to it.
        t.SetParent(parent, false);
        if (position) {
            t.SetPositionAndRotation(*position, *rotation);
        } else {
            t.SetLocalPosition(restPosition_);
            t.SetLocalRotation(restRotation_);
        }
        t.SetLocalScale(restScale_);
    } else if (!(copy = Make(parent, position, rotation))) {
        return nullptr;
    }
    // Listed before it is switched on, so code that runs on activation can already despawn it.
    out_.emplace_back(copy);
    copy->SetActive(true);
    return copy;
}

bool Pool::Despawn(GameObject& copy) {
    Prune();
    if (std::any_of(idle_.begin(), idle_.end(), [&copy](const auto& r) { return r.Get() == &copy; })) return true;
    auto it = std::find_if(out_.begin(), out_.end(), [&copy](const auto& r) { return r.Get() == &copy; });
    if (it == out_.end()) return false;
    out_.erase(it);
    // Switched off before it joins idle_, so a Spawn() made during deactivation cannot hand out
    // this same copy.
    copy.SetActive(false);
    idle_.emplace_back(&copy);
    return true;
}

void Pool::Prewarm(int count, Transform* parent) {
    for (int i = 0; i < count; ++i) {
        GameObject* copy = Make(parent, nullptr, nullptr);
        // A template that failed once would most likely fail again, so stop instead of repeating
        // the error.
        if (!copy) return;
        // Must be inactive before it is listed, since Take() treats an active idle copy as in use.
        copy->SetActive(false);
        idle_.emplace_back(copy);
    }
}

void Pool::Clear() {
    Prune();
    // Copies in out_ are untouched and can still be despawned into this pool later.
    for (auto& r : idle_)
        if (GameObject* o = r.Get()) Destroy(*o);
    idle_.clear();
}

} // namespace engine
