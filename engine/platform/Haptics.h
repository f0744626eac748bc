// Short vibrations on the moments a player should feel: a crash, the gear locking down,
// the touchdown and a marker collected. The platform that can vibrate installs a hook
// (the browser page: navigator.vibrate); elsewhere nothing vibrates. The player can switch
// them off (the controls panel's VIBRATION setting). What was sent is kept for tests and
// scripts as the class-level fields Haptics.pulses and Haptics.last.
#pragma once

#include "engine/core/ClassState.h"
#include "engine/core/Fields.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Haptics {
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        int32_t pulses = 0;
        std::string last;
        bool enabled_ = true;
    };
    static inline ClassState<State> state;

    enum class Pulse { Crash, GearLocked, Touchdown, Marker };
    /// How long each one lasts, in milliseconds: the crash long, the rest a tap.
    static int durationMs(Pulse p);
    static const char* name(Pulse p);

    /// One vibration, when they are on (sent to the hook when there is one).
    static void pulse(Pulse p);
    static void setEnabled(bool on) { enabled_ = on; }
    static bool enabled() { return enabled_; }
    /// The platform's vibrator; unset where the device has none.
    static inline std::function<void(int ms)> hook;
    static bool available() { return static_cast<bool>(hook); }

    /// Vibrations sent so far, and the name of the last ("crash", "gear", "touchdown",
    /// "marker"; "" before the first).
    static inline int32_t& pulses = state.pulses;
    static inline std::string& last = state.last;
    static void staticFields(Fields& f);
    /// A new game: none sent yet, and on (the hook stays: it is the device's).
    static void reset();

private:
    static inline bool& enabled_ = state.enabled_;
};

} // namespace engine
