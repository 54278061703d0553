// TweenAnimation: builds its tween from the scene-data fields and forwards the play controls.
#include "platform/tween/TweenAnimation.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"

namespace engine {

namespace {
// Builds one tween from the fields loaded from scene data, keeps its handle and passes the play
// calls on to it. Awake or the first control reaches tween(), which runs Create once; from then on
// changing a field no longer affects the tween. Transform kinds go straight to the tween service,
// while colour, fade, fill and float kinds need accessors from a binder. The binder list is shared
// by all animations, so a binder must be added before the first animation that needs it is built.
std::vector<std::pair<int, TweenAnimation::Binder>>& Binders() {
    static std::vector<std::pair<int, TweenAnimation::Binder>> binders;
    return binders;
}
// Counts up from 1 and is not stepped back on removal, so a stale handle does not match a later
// binder.
int g_nextBinder = 1;
} // namespace

int TweenAnimation::AddBinder(Binder binder) {
    Binders().emplace_back(g_nextBinder, std::move(binder));
    return g_nextBinder++;
}

void TweenAnimation::RemoveBinder(int handle) {
    // An unknown handle removes nothing. Tweens already built hold their own copies of the
    // accessors and keep using them.
    std::erase_if(Binders(), [handle](const auto& b) { return b.first == handle; });
}

void TweenAnimation::Visit(FieldVisitor& v) {
    v.Enum("animationType", animationType,
           {{Type::Move, "Move"},
            {Type::LocalMove, "LocalMove"},
            {Type::Rotate, "Rotate"},
            {Type::LocalRotate, "LocalRotate"},
            {Type::Scale, "Scale"},
            {Type::Color, "Color"},
            {Type::Fade, "Fade"},
            {Type::Fill, "Fill"},
            {Type::Float, "Float"}});
    v("target", target)("endValue", endValue)("endFloat", endFloat)("endColor", endColor)("property", property);
    v("duration", duration)("delay", delay);
    VisitEase(v, "ease", ease);
    v("loops", loops);
    v.Enum("loopType", loopType,
           {{LoopType::Restart, "Restart"}, {LoopType::Yoyo, "Yoyo"}, {LoopType::Incremental, "Incremental"}});
    v.Enum("rotateMode", rotateMode, {{RotateMode::Fast, "Fast"}, {RotateMode::FastBeyond360, "FastBeyond360"}});
    v("relative", relative);
    v.Enum("timeMode", timeMode, {{TimeMode::Game, "Game"}, {TimeMode::Real, "Real"}});
    v("id", id)("autoPlay", autoPlay)("autoKill", autoKill);
}

void TweenAnimation::Awake() {
    // Built even when autoPlay is off; the tween then waits, paused, for a control.
    Tween t = tween();
    if (t && autoPlay) t.PlayForward();
}

// Uses tween_ directly, because tween() could build a tween just to kill it.
void TweenAnimation::OnDestroy() { tween_.Kill(false); }

Tween TweenAnimation::tween() {
    // The flag is set before Create runs, so a failed build is not tried again and its warning is
    // logged once. A tween killed on completion is not rebuilt either.
    if (!created_ && IsAlive()) {
        created_ = true;
        tween_ = Create();
        if (tween_) tween_.Pause(); // Awake decides whether it plays
    }
    return tween_;
}

Tween TweenAnimation::Create() {
    GameObject* go = target ? target.Get() : &gameObject();
    Transform& t = go->transform();
    TweenSystem& tw = Tweens();
    Tween made;
    switch (animationType) {
    case Type::Move:
        made = tw.Move(t, endValue, duration);
        break;
    case Type::LocalMove:
        made = tw.LocalMove(t, endValue, duration);
        break;
    case Type::Rotate:
        made = tw.Rotate(t, endValue, duration, rotateMode);
        break;
    case Type::LocalRotate:
        made = tw.LocalRotate(t, endValue, duration, rotateMode);
        break;
    case Type::Scale:
        made = tw.Scale(t, endValue, duration);
        break;
    case Type::Color:
    case Type::Fade:
    case Type::Fill:
    case Type::Float: {
        TweenBinding b;
        bool bound = false;
        // Binders are asked in the order they were added, which decides between two that accept
        // the same kind.
        for (auto& [handle, binder] : Binders())
            if ((bound = binder(*go, animationType, property, b))) break;
        bool isColor = animationType == Type::Color;
        // A true answer is not enough: Color needs both colour accessors, the other kinds both
        // float ones. A Fade binder that fills only getFloat ends in the warning.
        if (!bound || (isColor ? !(b.getColor && b.setColor) : !(b.getFloat && b.setFloat))) {
            Log::Warning("tween", gameObject().Path() + " [TweenAnimation]: nothing on " + go->Path() +
                                      " can be animated this way" + (property.empty() ? "" : " ('" + property + "')"));
            return {};
        }
        if (isColor) {
            made = tw.ColorTo(b.getColor, b.setColor, endColor, duration);
        } else {
            // The lambda outlives b, so it keeps its own copy of the setter.
            auto set = b.setFloat;
            made = tw.To<float>(
                b.getFloat, [set](const float& x) { set(x); }, endFloat, duration);
        }
        // To and ColorTo are given no target here, so without this the accessors could still be
        // called after their component has died.
        if (b.owner) made.SetTarget(*b.owner);
        break;
    }
    }
    // Capture reads relative when the tween starts, so the settings go in before any step. With
    // relative on, a start of 5 and an end value of 10 finish at 15.
    return made.SetEase(ease)
        .SetDelay(delay)
        .SetLoops(loops, loopType)
        .SetRelative(relative)
        .SetUpdate(timeMode)
        .SetId(id)
        .SetAutoKill(autoKill);
}

void TweenAnimation::Play() { tween().Play(); }
void TweenAnimation::PlayForward() { tween().PlayForward(); }
void TweenAnimation::PlayBackwards() { tween().PlayBackwards(); }
void TweenAnimation::Pause() { tween().Pause(); }
void TweenAnimation::Rewind() { tween().Rewind(); }
void TweenAnimation::Restart() { tween().Restart(); }
void TweenAnimation::Complete() { tween().Complete(); }

template <class F> void TweenAnimation::ForMatching(const std::string& animationId, F fn) {
    // Looks only at this object's components. An empty animationId matches animations without an
    // id, unlike the by-id calls of TweenSystem, which refuse it.
    std::vector<TweenAnimation*> all;
    gameObject().GetComponents<TweenAnimation>(all);
    for (TweenAnimation* a : all)
        if (a->id == animationId) fn(*a);
}

void TweenAnimation::PlayById(const std::string& animationId) {
    // Going through the component also builds a tween that does not exist yet, which
    // TweenSystem::PlayById could not find.
    ForMatching(animationId, [](TweenAnimation& a) { a.Play(); });
}
void TweenAnimation::PlayForwardById(const std::string& animationId) {
    ForMatching(animationId, [](TweenAnimation& a) { a.PlayForward(); });
}
void TweenAnimation::RewindById(const std::string& animationId) {
    ForMatching(animationId, [](TweenAnimation& a) { a.Rewind(); });
}
void TweenAnimation::CompleteById(const std::string& animationId) {
    ForMatching(animationId, [](TweenAnimation& a) { a.Complete(); });
}

} // namespace engine
