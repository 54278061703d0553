// TweenCore: the state and stepping of one tween, and the typed value tweens built on it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/tween/Tween.h"

namespace engine::detail {

struct TweenCore {
    virtual ~TweenCore() = default;

    // Settings.
    float duration = 0;
    float delay = 0;
    Ease ease = kDefaultEase;
    int loops = 1; // < 0: forever
    LoopType loopType = LoopType::Restart;
    TimeMode timeMode = TimeMode::Game;
    bool relative = false;
    bool autoKill = true;
    std::string id;
    const void* target = nullptr;
    std::shared_ptr<bool> targetAlive; // set when the target is an Object
    std::function<void()> onStart, onUpdate, onComplete;

    // State.
    double position = 0; // seconds into the loops
    float delayElapsed = 0;
    bool started = false; // start value captured, OnStart called
    bool playing = true;
    bool backwards = false;
    bool complete = false;
    bool killed = false;

    bool TargetDead() const { return targetAlive && !*targetAlive; }
    bool Infinite() const { return loops < 0; }
    double FullDuration() const { return static_cast<double>(duration) * (loops < 0 ? 1 : loops); }

    // One pass of the service with this tween's clock delta.
    void Advance(float dt);
    void CompleteNow();
    void KillNow(bool completeFirst);
    void Rewind();
    void Restart();
    void PlayDirection(bool backwardsDirection);

    // The value side: read the start when the tween starts, write the value for a progress.
    // base is the number of passes already added (Incremental), e the eased progress.
    virtual void Capture() {}
    virtual void Apply(float /*base*/, float /*e*/) {}

private:
    void EnsureStarted();
    void ApplyAt(double pos, bool atEnd);
    void Finish();
    void Invoke(const std::function<void()>& fn, const char* which);
};

// Arithmetic the value tweens need, for floats, GLM vectors and colours.
template <class T> inline T Sum(const T& a, const T& b) { return a + b; }
template <class T> inline T Diff(const T& a, const T& b) { return a - b; }
template <class T> inline T Scaled(const T& a, float k) { return a * k; }
template <> inline Color Sum(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
template <> inline Color Diff(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
template <> inline Color Scaled(const Color& a, float k) { return {a.r * k, a.g * k, a.b * k, a.a * k}; }

// A value read through a getter (or given) and written through a setter.
template <class T> struct ValueCore final : TweenCore {
    std::function<T()> get;
    std::function<void(const T&)> set;
    T start{}, end{}, change{};
    bool hasStart = false; // start given, not read

    void Capture() override {
        if (!hasStart && get) start = get();
        if (relative) end = Sum(start, end);
        change = Diff(end, start);
    }
    void Apply(float base, float e) override {
        if (set) set(Sum(start, Scaled(change, base + e)));
    }
};

} // namespace engine::detail
