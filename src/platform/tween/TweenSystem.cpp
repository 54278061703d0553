// TweenSystem: stepping the tweens, the transform and colour tweens, and control by target or id.
#include "platform/tween/TweenSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace engine {

namespace {

// Rotations: shortest way between quaternions, or straight through the Euler angles.
struct RotationCore final : detail::TweenCore {
    // Looked up again in each Capture and Apply, which do nothing when it gives null.
    Ref<Transform> transform;
    bool local = false;
    RotateMode mode = RotateMode::Fast;
    // When true, Capture works out endQ from endEuler. When false, endQ comes from the caller and
    // endEuler is unused.
    bool hasEuler = true;
    Vector3 endEuler{0, 0, 0};
    Quaternion startQ{1, 0, 0, 0}, endQ{1, 0, 0, 0};
    Vector3 startEuler{0, 0, 0}, changeEuler{0, 0, 0};

    Quaternion Read(Transform& t) const { return local ? t.localRotation() : t.rotation(); }
    void Write(Transform& t, const Quaternion& q) const {
        if (local)
            t.SetLocalRotation(q);
        else
            t.SetRotation(q);
    }

    void Capture() override {
        Transform* t = transform.Get();
        if (!t) return;
        startQ = Read(*t);
        startEuler = math::ToEuler(startQ);
        if (hasEuler) {
            // The offset is added angle by angle: with startEuler.y at 30 and endEuler.y at 90, a
            // relative turn ends at 120 and changeEuler.y is 90; an absolute one ends at 90 and
            // changes by 60.
            Vector3 end = relative ? startEuler + endEuler : endEuler;
            changeEuler = end - startEuler;
            endQ = math::Euler(end);
        } else if (relative) {
            // Multiplying on the right applies the offset about the object's own axes as they
            // stand at the start.
            endQ = startQ * endQ;
        }
    }

    void Apply(float base, float e) override {
        Transform* t = transform.Get();
        if (!t) return;
        // Works on plain angles, because a quaternion cannot tell 720 degrees from 0. From 0 to
        // 720, e = 0.25 gives 180, and the same e with base 1 gives 900.
        if (mode == RotateMode::FastBeyond360 && hasEuler) {
            Write(*t, math::Euler(startEuler + changeEuler * (base + e)));
            return;
        }
        // Covers the current pass only; base is added separately below.
        Quaternion q = glm::slerp(startQ, endQ, e);
        if (base > 0) { // whole passes already turned, for incremental loops
            // The turn that takes startQ to endQ, applied from the left once per finished pass. If
            // a pass turns 90 degrees, base 2 adds 180 on top of q.
            Quaternion step = endQ * glm::inverse(startQ);
            float angle = glm::angle(step);
            // With start and end equal there is no turn to repeat and no meaningful axis.
            if (angle > 1e-6f) q = glm::angleAxis(angle * base, glm::axis(step)) * q;
        }
        // Removes the small length errors that slerp and the product leave, so the transform gets
        // a unit quaternion.
        Write(*t, glm::normalize(q));
    }
};

template <class T>
Tween TransformValue(TweenSystem& sys, Transform& t, std::function<T(Transform&)> get,
                     std::function<void(Transform&, const T&)> set, const T& end, float duration) {
    // The lambdas hold a Ref instead of the reference t, which could dangle. If the transform is
    // gone, the getter gives a default T and the setter writes nothing.
    Ref<Transform> ref(&t);
    Tween tw = sys.To<T>([ref, get] { return ref ? get(*ref.Get()) : T{}; },
                         [ref, set](const T& v) {
                             if (Transform* p = ref.Get()) set(*p, v);
                         },
                         end, duration);
    // The transform becomes both the key for KillTweensOf and the lifetime of the tween.
    return tw.SetTarget(t);
}

Vector3 WithAxis(Vector3 v, int axis, float value) {
    // v is a copy, so the caller's vector stays as it was. An axis of 5 is treated as 2.
    v[std::clamp(axis, 0, 2)] = value;
    return v;
}

} // namespace

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

TweenSystem& Tweens() { return World::Current().GetSystem<TweenSystem>(); }

Tween TweenSystem::Add(std::shared_ptr<detail::TweenCore> core, float duration) {
    // A negative duration becomes 0.
    core->duration = std::max(0.0f, duration);
    // The list and the returned handle share the core: the tween runs on if the caller drops the
    // handle, and a kept handle stays valid after Compact removes the entry. The first step comes
    // with a later pass, which leaves time to chain settings.
    tweens_.push_back(core);
    return Tween(std::move(core));
}

void TweenSystem::OnAfterUpdate() {
    const float gameDt = Time::deltaTime();
    const float realDt = Time::unscaledDeltaTime();
    // A counter and not a flag, because a callback in this pass may start a ForEach walk of its
    // own.
    ++walking_;
    // Tweens added by callbacks during the pass wait for the next one.
    for (size_t i = 0, n = tweens_.size(); i < n; ++i) {
        // Points at the core, not into the vector, so it stays valid when a callback adds a tween
        // and tweens_ reallocates. Compact cannot erase it while walking_ is above 0.
        detail::TweenCore* c = tweens_[i].get();
        // Killed tweens stay in the list until Compact, so each walk has to skip them.
        if (c->killed) continue;
        if (c->TargetDead()) { // its object is gone: stop quietly
            c->killed = true;
            continue;
        }
        try {
            c->Advance(c->timeMode == TimeMode::Real ? realDt : gameDt);
        } catch (const std::exception& e) { // a throwing setter would throw every frame
            Log::Error("tween", "tween '" + c->id + "' stopped: " + e.what());
            // Only this tween stops; the loop goes on with the others, and Compact drops it after
            // the pass.
            c->killed = true;
        }
    }
    --walking_;
    Compact();
}

void TweenSystem::Compact() {
    // If a callback in the update pass calls KillById, walking_ goes from 1 to 2 and back to 1, so
    // the inner Compact returns here. The outer one runs at 0 and erases. Erasing earlier would
    // shift entries under the outer index and leave its saved size too large.
    if (walking_ > 0) return; // an outer walk still indexes the list
    std::erase_if(tweens_, [](const auto& c) { return c->killed; });
}

// ---- transform and colour tweens --------------------------------------------------------------

Tween TweenSystem::Move(Transform& t, const Vector3& end, float duration) {
    return TransformValue<Vector3>(
        *this, t, [](Transform& x) { return x.position(); }, [](Transform& x, const Vector3& v) { x.SetPosition(v); },
        end, duration);
}

Tween TweenSystem::LocalMove(Transform& t, const Vector3& end, float duration) {
    return TransformValue<Vector3>(
        *this, t, [](Transform& x) { return x.localPosition(); },
        [](Transform& x, const Vector3& v) { x.SetLocalPosition(v); }, end, duration);
}

Tween TweenSystem::MoveAxis(Transform& t, int axis, float end, float duration) {
    // The getter indexes the position directly, so the axis must be in range before it is
    // captured.
    axis = std::clamp(axis, 0, 2);
    return TransformValue<float>(
        *this, t, [axis](Transform& x) { return x.position()[axis]; },
        [axis](Transform& x, const float& v) { x.SetPosition(WithAxis(x.position(), axis, v)); }, end, duration);
}

Tween TweenSystem::LocalMoveAxis(Transform& t, int axis, float end, float duration) {
    axis = std::clamp(axis, 0, 2);
    return TransformValue<float>(
        *this, t, [axis](Transform& x) { return x.localPosition()[axis]; },
        [axis](Transform& x, const float& v) { x.SetLocalPosition(WithAxis(x.localPosition(), axis, v)); }, end,
        duration);
}

Tween TweenSystem::Scale(Transform& t, const Vector3& end, float duration) {
    return TransformValue<Vector3>(
        *this, t, [](Transform& x) { return x.localScale(); },
        [](Transform& x, const Vector3& v) { x.SetLocalScale(v); }, end, duration);
}

Tween TweenSystem::Scale(Transform& t, float uniformEnd, float duration) {
    return Scale(t, Vector3(uniformEnd), duration);
}

Tween TweenSystem::Rotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    auto core = std::make_shared<RotationCore>();
    core->transform.Reset(&t);
    core->mode = mode;
    core->endEuler = endEuler;
    // No start rotation is set here; Capture reads it when the tween starts, so turns made before
    // then count.
    return Add(std::move(core), duration).SetTarget(t);
}

Tween TweenSystem::LocalRotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode) {
    auto core = std::make_shared<RotationCore>();
    core->transform.Reset(&t);
    core->local = true;
    core->mode = mode;
    core->endEuler = endEuler;
    return Add(std::move(core), duration).SetTarget(t);
}

Tween TweenSystem::LocalRotateQuaternion(Transform& t, const Quaternion& end, float duration) {
    auto core = std::make_shared<RotationCore>();
    core->transform.Reset(&t);
    core->local = true;
    // Makes Capture keep the given endQ and Apply take the slerp path.
    core->hasEuler = false;
    core->endQ = end;
    return Add(std::move(core), duration).SetTarget(t);
}

Tween TweenSystem::ColorTo(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& end,
                           float duration) {
    // Sets no target. Without a SetTarget by the caller, KillTweensOf cannot find the tween and it
    // does not stop with the object it colours.
    return To<Color>(std::move(getter), std::move(setter), end, duration);
}

Tween TweenSystem::Fade(std::function<Color()> getter, std::function<void(const Color&)> setter, float endAlpha,
                        float duration) {
    // Both lambdas need the getter; sharing it keeps one copy of whatever state it holds.
    auto get = std::make_shared<std::function<Color()>>(std::move(getter));
    return To<float>([get] { return (*get)().a; },
                     [get, setter = std::move(setter)](const float& a) {
                         // The colour is read afresh for each write, so red, green and blue
                         // changed by other code during the fade are kept.
                         Color c = (*get)();
                         c.a = a;
                         setter(c);
                     },
                     endAlpha, duration);
}

Tween TweenSystem::DelayedCall(float seconds, std::function<void()> fn, TimeMode mode) {
    // The plain core has an empty Capture and Apply, so it only counts time: seconds is its
    // duration and fn its completion callback. Even with 0 seconds, fn does not run inside this
    // call.
    auto core = std::make_shared<detail::TweenCore>();
    core->timeMode = mode;
    core->onComplete = std::move(fn);
    return Add(std::move(core), seconds);
}

// ---- control by target and id ------------------------------------------------------------------

template <class Pred, class Act> int TweenSystem::ForEach(Pred pred, Act act) {
    int n = 0;
    ++walking_;
    // Index loop over a snapshot size: the actions may add tweens through callbacks.
    for (size_t i = 0, count = tweens_.size(); i < count; ++i) {
        auto core = tweens_[i]; // kept alive while its callbacks run
        // Also passes over tweens that a callback killed earlier in this same walk; they are not
        // counted.
        if (core->killed || !pred(*core)) continue;
        try {
            act(*core);
        } catch (const std::exception& e) {
            Log::Error("tween", "tween '" + core->id + "' stopped: " + e.what());
            // The remaining matches still get their action.
            core->killed = true;
        }
        // Counts matches, whatever the action did: three matches of which one threw give 3.
        ++n;
    }
    --walking_;
    Compact();
    return n;
}

int TweenSystem::KillTweensOf(const void* target, bool complete) {
    // Tweens without a target store null, so a null key would match all of them.
    if (!target) return 0;
    return ForEach([target](auto& c) { return c.target == target; }, [complete](auto& c) { c.KillNow(complete); });
}
int TweenSystem::CompleteTweensOf(const void* target) {
    if (!target) return 0;
    return ForEach([target](auto& c) { return c.target == target; }, [](auto& c) { c.CompleteNow(); });
}
int TweenSystem::PauseTweensOf(const void* target) {
    if (!target) return 0;
    // Leaves position and direction alone, so PlayTweensOf continues from the same place.
    return ForEach([target](auto& c) { return c.target == target; }, [](auto& c) { c.playing = false; });
}
int TweenSystem::PlayTweensOf(const void* target) {
    if (!target) return 0;
    // Passing the tween's own direction resumes a backwards tween backwards.
    return ForEach([target](auto& c) { return c.target == target; }, [](auto& c) { c.PlayDirection(c.backwards); });
}
bool TweenSystem::IsTweening(const void* target) const {
    // Paused tweens do not count, nor do killed ones still waiting for Compact.
    return target && std::any_of(tweens_.begin(), tweens_.end(),
                                 [target](const auto& c) { return !c->killed && c->playing && c->target == target; });
}

int TweenSystem::KillById(const std::string& id, bool complete) {
    // An empty id would match each tween that was never given one.
    if (id.empty()) return 0;
    return ForEach([&id](auto& c) { return c.id == id; }, [complete](auto& c) { c.KillNow(complete); });
}
int TweenSystem::CompleteById(const std::string& id) {
    if (id.empty()) return 0;
    return ForEach([&id](auto& c) { return c.id == id; }, [](auto& c) { c.CompleteNow(); });
}
int TweenSystem::PlayById(const std::string& id) {
    if (id.empty()) return 0;
    return ForEach([&id](auto& c) { return c.id == id; }, [](auto& c) { c.PlayDirection(c.backwards); });
}
int TweenSystem::PauseById(const std::string& id) {
    if (id.empty()) return 0;
    return ForEach([&id](auto& c) { return c.id == id; }, [](auto& c) { c.playing = false; });
}
int TweenSystem::RewindById(const std::string& id) {
    if (id.empty()) return 0;
    // A finished tween can be rewound only if auto-kill was off, since ForEach skips killed ones.
    return ForEach([&id](auto& c) { return c.id == id; }, [](auto& c) { c.Rewind(); });
}
int TweenSystem::KillAll(bool complete) {
    // Tweens added by callbacks during this call lie beyond the saved count and survive it.
    return ForEach([](auto&) { return true; }, [complete](auto& c) { c.KillNow(complete); });
}

size_t TweenSystem::activeCount() const {
    // The list size would be too high during a walk, when killed tweens are still in it. Paused
    // tweens count here but not in playingCount.
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& c) { return !c->killed; }));
}
size_t TweenSystem::playingCount() const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& c) { return !c->killed && c->playing; }));
}

} // namespace engine
