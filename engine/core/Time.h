// Frame time. All values are seconds.
//
// deltaTime is the real frame time (capped at 1/3 s) times timeScale, and 0 while the
// time scale is 0. Inside fixedUpdate and physics event handlers it is the fixed step.
// Headless runs use a fixed real frame time of 1/60 s, so they are exact and repeatable.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    static inline float deltaTime = 0;          ///< scaled frame time
    static inline float unscaledDeltaTime = 0;  ///< real frame time
    static inline float smoothDeltaTime = 0;    ///< scaled, smoothed over recent frames
    static inline float timeScale = 1;          ///< 1 normal, 0 paused
    static inline float fixedDeltaTime = 0.02f; ///< physics step, scaled seconds
    static inline double time = 0;              ///< scaled seconds since start
    static inline double unscaledTime = 0;      ///< real seconds since start
    static inline int64_t frameCount = 0;
    static inline int targetFrameRate = -1; ///< requested frames per second; -1 platform default
    static inline bool inFixedStep = false;

    /// While held, the game's time stands still whatever timeScale says: deltaTime is 0, so
    /// physics, scheduled calls, scaled waits and everything moved by deltaTime wait, and a
    /// clock that counts real time through deltaTime / timeScale stops too. Real time and
    /// real-time waits go on. A screen over the game holds it (a full-screen ad, the break
    /// before one); holds nest, and each hold is ended by one release. timeScale keeps the
    /// game's own value, which applies again once the last hold ends.
    static inline int holds = 0;
    static bool held() { return holds > 0; }
    static void hold() { ++holds; }
    static void release() {
        if (holds > 0) --holds;
    }

    static constexpr float kMaxFrameTime = 1.0f / 3.0f;
    static void reset();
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
