// Tween: stepping, loops and controls of one tween, and the handle that reaches it.
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/tween/TweenCore.h"

namespace engine {

namespace detail {

// Moves one tween through time and gives callers a handle to set it up and steer it. Advance uses
// up the delay, captures the start once, moves position and lets ApplyAt turn it into a loop pass
// and an eased value for Apply; OnUpdate follows, and Finish at the end. Callbacks may stop or
// kill the tween they belong to, so the flags are read again after them, and Invoke logs what they
// throw instead of passing it on. A handle without a core ignores commands and answers queries
// with defaults.
void TweenCore::Invoke(const std::function<void()>& fn, const char* which) {
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("tween", std::string(which) + " of tween '" + id + "' threw: " + e.what());
    } catch (...) {
        Log::Error("tween", std::string(which) + " of tween '" + id + "' threw an unknown exception");
    }
}

void TweenCore::EnsureStarted() {
    if (started) return;
    // Set before Capture and OnStart, so a Complete() made inside OnStart does not start the tween
    // again. Rewind leaves it set: a restarted tween reuses its captured values and skips OnStart.
    started = true;
    Capture();
    Invoke(onStart, "OnStart");
}

void TweenCore::ApplyAt(double pos, bool atEnd) {
    int pass = 0;
    float t = 0;
    // At the very end pos / d names a pass that does not exist: with duration 2 and 3 loops, pos 6
    // would give pass 3 at t = 0, a jump back to the start. The end is therefore pass 2 at t = 1.
    if (atEnd) {
        pass = Infinite() ? 0 : loops - 1;
        t = 1;
    } else if (duration > 0) {
        double d = duration;
        pass = static_cast<int>(std::floor(pos / d));
        t = static_cast<float>((pos - pass * d) / d);
        if (!Infinite() && pass >= loops) { // float drift right at the end
            pass = loops - 1;
            t = 1;
        }
    }
    // Odd Yoyo passes run the curve in reverse: with duration 2, pos 2.5 is pass 1 at t = 0.25,
    // eased at 0.75.
    bool mirrored = loopType == LoopType::Yoyo && (pass % 2 == 1);
    float e = EvaluateEase(ease, mirrored ? 1 - t : t);
    float base = loopType == LoopType::Incremental ? static_cast<float>(pass) : 0.0f;
    Apply(base, e);
}

void TweenCore::Advance(float dt) {
    if (killed || !playing) return;
    if (!backwards && delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed < delay) return;
        // With delay 0.5, 0.4 already waited and dt 0.3, the tween gets 0.2.
        dt = delayElapsed - delay; // the rest of this frame counts towards the tween
        delayElapsed = delay;
    }
    EnsureStarted();
    if (killed || !playing) return; // OnStart may have stopped it
    const double full = FullDuration();
    if (backwards)
        position = std::max(0.0, position - dt);
    else
        position = Infinite() ? position + dt : std::min(full, position + dt);
    const bool atEnd = !backwards && !Infinite() && position >= full;
    ApplyAt(position, atEnd);
    complete = false;
    Invoke(onUpdate, "OnUpdate");
    if (killed) return;
    if (atEnd)
        Finish();
    else if (backwards && position <= 0)
        playing = false; // back at the start: stays, paused
}

void TweenCore::Finish() {
    // Both flags are set before OnComplete runs, so that a Restart() made in the callback is not
    // overwritten afterwards.
    complete = true;
    playing = false;
    Invoke(onComplete, "OnComplete");
    if (autoKill && complete) killed = true; // OnComplete may have restarted it
}

void TweenCore::CompleteNow() {
    if (killed || Infinite() || TargetDead()) return;
    EnsureStarted();
    if (killed) return;
    position = FullDuration();
    delayElapsed = delay;
    backwards = false;
    ApplyAt(position, true);
    Invoke(onUpdate, "OnUpdate");
    if (!killed) Finish();
}

// A plain kill applies no further value and does not call OnComplete. With completeFirst, a tween
// that CompleteNow turns down, such as an endless one, is still killed.
void TweenCore::KillNow(bool completeFirst) {
    if (killed) return;
    if (completeFirst) CompleteNow();
    killed = true;
    playing = false;
}

void TweenCore::Rewind() {
    if (killed) return;
    playing = false;
    backwards = false;
    complete = false;
    delayElapsed = 0;
    position = 0;
    // Before the first start nothing has been captured, so there is no start value to apply.
    if (started && !TargetDead()) ApplyAt(0, false);
}

void TweenCore::Restart() {
    if (killed) return;
    Rewind();
    playing = true;
}

void TweenCore::PlayDirection(bool backwardsDirection) {
    if (killed) return;
    backwards = backwardsDirection;
    // Already at the end it is heading for: nothing to play.
    if (backwards && position <= 0) return;
    if (!backwards && complete) return;
    playing = true;
}

} // namespace detail

// ---- handle ----------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    if (core_) core_->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Advance compares this with delayElapsed on each forward step, so raising it on a running
    // tween makes it wait again.
    if (core_) core_->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (core_) {
        core_->loops = loops == 0 ? 1 : loops;
        core_->loopType = type;
        if (core_->duration <= 0 && core_->loops < 0) core_->loops = 1; // an endless zero-length tween never ends
    }
    return *this;
}
Tween& Tween::SetUpdate(TimeMode mode) {
    if (core_) core_->timeMode = mode;
    return *this;
}
Tween& Tween::SetId(std::string id) {
    if (core_) core_->id = std::move(id);
    return *this;
}
Tween& Tween::SetTarget(const void* key) {
    if (core_) {
        core_->target = key;
        // A plain key has no lifetime to watch, so the token of an earlier Object target is
        // dropped.
        core_->targetAlive.reset();
    }
    return *this;
}
Tween& Tween::SetTarget(const Object& target) {
    if (core_) {
        core_->target = &target;
        core_->targetAlive = target.AliveToken();
    }
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    if (core_) core_->relative = relative;
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    if (core_) core_->autoKill = autoKill;
    return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
    if (core_) core_->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (core_) core_->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (core_) core_->onComplete = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (core_) core_->KillNow(complete);
}
void Tween::Complete() {
    if (core_) core_->CompleteNow();
}
void Tween::Rewind() {
    if (core_) core_->Rewind();
}
void Tween::Restart() {
    if (core_) core_->Restart();
}
void Tween::Pause() {
    if (core_ && !core_->killed) core_->playing = false;
}
void Tween::Play() {
    if (core_) core_->PlayDirection(core_->backwards);
}
void Tween::PlayForward() {
    if (core_) core_->PlayDirection(false);
}
void Tween::PlayBackwards() {
    if (core_) core_->PlayDirection(true);
}
void Tween::TogglePause() {
    if (IsPlaying())
        Pause();
    else
        Play();
}

bool Tween::IsActive() const { return core_ && !core_->killed; }
bool Tween::IsPlaying() const { return IsActive() && core_->playing; }
// Stays true after a finished tween is auto-killed, when IsActive is already false.
bool Tween::IsComplete() const { return core_ && core_->complete; }
bool Tween::IsBackwards() const { return core_ && core_->backwards; }
float Tween::Elapsed() const { return core_ ? static_cast<float>(core_->position) : 0.0f; }
float Tween::Duration() const { return core_ ? core_->duration : 0.0f; }
int Tween::loops() const { return core_ ? core_->loops : 0; }
int Tween::CompletedLoops() const {
    // A zero-length tween has no duration to divide by, so it counts one loop once complete.
    // Otherwise duration 2 at position 5 gives 2.
    if (!core_ || core_->duration <= 0) return core_ && core_->complete ? 1 : 0;
    int n = static_cast<int>(std::floor(core_->position / core_->duration));
    return core_->Infinite() ? n : std::min(n, core_->loops);
}
const std::string& Tween::id() const {
    // Static, so the reference returned for a handle without a core stays valid after the call.
    static const std::string kNone;
    return core_ ? core_->id : kNone;
}
const void* Tween::target() const { return core_ ? core_->target : nullptr; }

} // namespace engine
