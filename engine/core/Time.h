// Frame time. All values are seconds.
//
// deltaTime is the real frame time (capped at 1/3 s) times timeScale, and 0 while the
// time scale is 0. Inside fixedUpdate and physics event handlers it is the fixed step.
// Headless runs use a fixed real frame time of 1/60 s, so they are exact and repeatable.
#pragma once

#include "engine/core/ClassState.h"

#include <cstdint>

namespace engine {

struct Time {
    /// The clock's fields with their defaults; a new game starts from fresh ones.
    struct State {
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float smoothDeltaTime = 0;
        float timeScale = 1;
        float fixedDeltaTime = 0.02f;
        double time = 0;
        double unscaledTime = 0;
        int64_t frameCount = 0;
        int targetFrameRate = -1;
        bool inFixedStep = false;
        int holds = 0;
    };
    static inline ClassState<State> state;

    static inline float& deltaTime = state.deltaTime;                 ///< scaled frame time
    static inline float& unscaledDeltaTime = state.unscaledDeltaTime; ///< real frame time
    static inline float& smoothDeltaTime = state.smoothDeltaTime;     ///< scaled, smoothed over recent frames
    static inline float& timeScale = state.timeScale;                 ///< 1 normal, 0 paused
    static inline float& fixedDeltaTime = state.fixedDeltaTime;       ///< physics step, scaled seconds
    static inline double& time = state.time;                          ///< scaled seconds since start
    static inline double& unscaledTime = state.unscaledTime;          ///< real seconds since start
    static inline int64_t& frameCount = state.frameCount;
    /// Requested frames per second; -1 platform default.
    static inline int& targetFrameRate = state.targetFrameRate;
    static inline bool& inFixedStep = state.inFixedStep;

    /// While held, the game's time stands still whatever timeScale says: deltaTime is 0, so
    /// physics, scheduled calls, scaled waits and everything moved by deltaTime wait, and a
    /// clock that counts real time through deltaTime / timeScale stops too. Real time and
    /// real-time waits go on. A screen over the game holds it (a full-screen ad, the break
    /// before one); holds nest, and each hold is ended by one release. timeScale keeps the
    /// game's own value, which applies again once the last hold ends.
    static inline int& holds = state.holds;
    static bool held() { return holds > 0; }
    static void hold() { ++holds; }
    static void release() {
        if (holds > 0) --holds;
    }

    static constexpr float kMaxFrameTime = 1.0f / 3.0f;
    /// Every field back to its default (a new game does this).
    static void reset() { state.reset(); }
};

/// Holds the game's time for as long as it lives (in a waiting routine: until it ends or is
/// stopped).
class TimeHold {
public:
    TimeHold() { Time::hold(); }
    ~TimeHold() { Time::release(); }
    TimeHold(const TimeHold&) = delete;
    TimeHold& operator=(const TimeHold&) = delete;
};

} // namespace engine
