// TweenSystem: the world's tween service, stepping every tween after the frame's update.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenCore.h"

namespace engine {

class Transform;

// Tweens read their start value when they start (after the delay), not when created; a
// tween created before this frame's pass gets the whole frame's time in that pass.
class TweenSystem final : public EngineSystem {
public:
    TweenSystem();
    ~TweenSystem() override;
    void OnAfterUpdate() override;

    // Any value with a getter and a setter: floats, Vector2/3/4, Color. Image fill, canvas
    // alpha and material properties come in this way, so this module knows none of them.
    template <class T>
    Tween To(std::function<T()> getter, std::function<void(const T&)> setter, const T& end, float duration) {
        auto core = std::make_shared<detail::ValueCore<T>>();
        core->get = std::move(getter);
        core->set = std::move(setter);
        core->end = end;
        return Add(std::move(core), duration);
    }
    // From a given start instead of the current value.
    template <class T>
    Tween FromTo(std::function<void(const T&)> setter, const T& start, const T& end, float duration) {
        auto core = std::make_shared<detail::ValueCore<T>>();
        core->set = std::move(setter);
        core->start = start;
        core->hasStart = true;
        core->end = end;
        return Add(std::move(core), duration);
    }

    // Transform tweens target the transform and stop when it is destroyed.
    Tween Move(Transform& t, const Vector3& end, float duration);
    Tween LocalMove(Transform& t, const Vector3& end, float duration);
    // One axis (0 x, 1 y, 2 z) of the world or local position.
    Tween MoveAxis(Transform& t, int axis, float end, float duration);
    Tween LocalMoveAxis(Transform& t, int axis, float end, float duration);
    Tween Scale(Transform& t, const Vector3& end, float duration);
    Tween Scale(Transform& t, float uniformEnd, float duration);
    // End rotation as Euler degrees.
    Tween Rotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
    Tween LocalRotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
    Tween LocalRotateQuaternion(Transform& t, const Quaternion& end, float duration);

    // Colour and the alpha of a colour.
    Tween ColorTo(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& end,
                  float duration);
    Tween Fade(std::function<Color()> getter, std::function<void(const Color&)> setter, float endAlpha, float duration);

    // Calls fn after seconds, tied to no object. Real time unless told otherwise.
    Tween DelayedCall(float seconds, std::function<void()> fn, TimeMode mode = TimeMode::Real);

    // By target (any key given to SetTarget, or the transform of a transform tween).
    int KillTweensOf(const void* target, bool complete = false);
    int CompleteTweensOf(const void* target);
    int PauseTweensOf(const void* target);
    int PlayTweensOf(const void* target);
    bool IsTweening(const void* target) const;
    // By id.
    int KillById(const std::string& id, bool complete = false);
    int CompleteById(const std::string& id);
    int PlayById(const std::string& id);
    int PauseById(const std::string& id);
    int RewindById(const std::string& id);
    int KillAll(bool complete = false);

    // Tweens not yet killed, playing or not.
    size_t activeCount() const;
    size_t playingCount() const;

    // Starts a tween built outside (a new value kind); it plays from the next pass.
    Tween Add(std::shared_ptr<detail::TweenCore> core, float duration);

private:
    template <class Pred, class Act> int ForEach(Pred pred, Act act);
    void Compact();

    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    int walking_ = 0; // nested walks over tweens_ (callbacks can control tweens mid-walk)
};

// The current world's tween service.
TweenSystem& Tweens();

} // namespace engine
