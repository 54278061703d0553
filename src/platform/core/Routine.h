// Routine: C++20 coroutines that wait for frames, game or real seconds, predicates or fixed steps.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

class Behaviour;

// What a suspended routine waits for; the world's routine runner checks it every frame.
struct RoutineWait {
    enum class Kind { None, NextFrame, GameSeconds, RealSeconds, Until, FixedStep, Child };
    Kind kind = Kind::None;
    double seconds = 0;          // duration, turned into a deadline when the wait begins
    std::function<bool()> until; // Until: resume when true
    uint64_t child = 0;          // Child: resume when that routine has ended
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    // The runner takes ownership of the frame.
    Handle Release() {
        auto h = handle_;
        handle_ = nullptr;
        return h;
    }
    bool valid() const { return static_cast<bool>(handle_); }

    // co_await another routine: it starts at once on the same behaviour and this one waits for it.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
} // namespace detail

// Resumes in the next frame's routine pass.
inline detail::WaitAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame}}; }
// Game seconds: stretch with slow motion, stop while the time scale is 0.
inline detail::WaitAwaiter WaitForSeconds(double s) { return {{RoutineWait::Kind::GameSeconds, s}}; }
// Real seconds: run on while the game is slowed or paused.
inline detail::WaitAwaiter WaitForRealSeconds(double s) { return {{RoutineWait::Kind::RealSeconds, s}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
    return {{RoutineWait::Kind::Until, 0, std::move(pred)}};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> pred) {
    return {{RoutineWait::Kind::Until, 0, [p = std::move(pred)] { return !p(); }}};
}
// Resumes right after the next fixed step (physics has moved).
inline detail::WaitAwaiter WaitForFixedStep() { return {{RoutineWait::Kind::FixedStep}}; }

} // namespace engine
