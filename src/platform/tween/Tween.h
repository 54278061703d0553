// Tween: a handle to one interpolation run by the tween service, with its settings and controls.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/tween/Ease.h"

namespace engine {

class Object;

// After each pass: Restart jumps back to the start, Yoyo runs the pass mirrored,
// Incremental continues from where the previous pass ended.
enum class LoopType { Restart, Yoyo, Incremental };
// Game time stretches with the time scale and stops at 0; real time runs on.
enum class TimeMode { Game, Real };
// Fast takes the shortest way to the end rotation; FastBeyond360 turns through the Euler
// angles as given, so 0 to 720 is two full turns.
enum class RotateMode { Fast, FastBeyond360 };

namespace detail {
struct TweenCore;
}

// Copies share one tween. A handle outlives its tween safely: once the tween is killed
// (or completed with auto-kill) every control is a no-op and IsActive() is false.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    // Settings; chain them right after creating the tween.
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // loops < 0 repeats forever; 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetUpdate(TimeMode mode);
    Tween& SetId(std::string id);
    // Any pointer works as a key for KillTweensOf; an Object also stops the tween when it dies.
    Tween& SetTarget(const void* key);
    Tween& SetTarget(const Object& target);
    // The end value is an offset from the value at start.
    Tween& SetRelative(bool relative = true);
    // On (the default) the tween is killed when it completes; off keeps it for rewinding
    // and playing backwards.
    Tween& SetAutoKill(bool autoKill);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);

    // Controls.
    void Kill(bool complete = false);
    // Jumps to the end and calls OnComplete; no effect on a tween that loops forever.
    void Complete();
    // Back to the start value (and before the delay), paused.
    void Rewind();
    // From the start again, playing forwards.
    void Restart();
    void Pause();
    // Resumes in the current direction.
    void Play();
    void PlayForward();
    void PlayBackwards();
    void TogglePause();

    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    bool IsBackwards() const;
    // Seconds into the loops, delay excluded.
    float Elapsed() const;
    float Duration() const;
    int loops() const;
    int CompletedLoops() const;
    const std::string& id() const;
    const void* target() const;

    explicit operator bool() const { return IsActive(); }
    bool operator==(const Tween& other) const { return core_ == other.core_; }
    detail::TweenCore* core() const { return core_.get(); }

private:
    std::shared_ptr<detail::TweenCore> core_;
};

} // namespace engine
