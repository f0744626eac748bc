// Waiting routines as C++20 coroutines. A behaviour starts one with startCoroutine();
// it runs at once up to its first co_await, then resumes in the scheduled-calls phase of
// the frame once its wait is over. Routines die with their behaviour, and stop when the
// behaviour's object is switched off.
//
//   engine::Routine Game_Manager::fadeOut() {
//       co_await engine::waitForSeconds(0.5f);          // scaled time: stops while paused
//       co_await engine::waitForSecondsRealtime(3.0f);  // real time: runs while paused
//       co_await engine::nextFrame();
//   }
#pragma once

#include "engine/core/Coroutine.h"
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, Scaled, Realtime };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;
        Routine get_return_object() {
            return Routine{co::coroutine_handle<promise_type>::from_promise(*this)};
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    /// Give up ownership (the world keeps the frame from then on).
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_{};
};

struct WaitAwaiter {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

/// Wait in scaled seconds; does not advance while the time scale is 0.
inline WaitAwaiter waitForSeconds(float s) {
    return {WaitKind::Scaled, s};
}
/// Wait in real seconds; advances while paused.
inline WaitAwaiter waitForSecondsRealtime(float s) {
    return {WaitKind::Realtime, s};
}
inline WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame, 0};
}

/// Names a running routine so that it can be stopped.
struct RoutineId {
    unsigned value = 0;
    explicit operator bool() const { return value != 0; }
};

} // namespace engine
