// Steering by tilting the device, a choice beside the on-screen stick. The device reports
// its orientation (the deviceorientation event's beta and gamma, with the screen's angle);
// this turns it into how the screen is held, bank (the right edge down, positive) and
// pitch (the top edge tipped back toward the player, positive), and those, measured from
// a level the player sets (the way the phone was held when the mission started, or at a
// RECENTRE), into the axes "Horizontal" (right positive) and "Vertical" (nose down
// positive: the top edge tipped away) the stick drives. A dead zone around level reads 0;
// past it the axes grow to 1 over the full tilt, which the sensitivity setting picks. The
// invert-pitch setting applies as to every source of "Vertical" (TouchInput::setInverted).
#pragma once

#include "engine/core/ClassState.h"
#include "engine/core/Math.h"

namespace engine {

/// How the screen is held, in degrees.
struct TiltAngles {
    float bank = 0;  ///< the right edge down: positive, -90..90
    float pitch = 0; ///< the top edge toward the player from lying flat: 0 flat face up, 90 upright
};

/// The screen's bank and pitch from the device's orientation: `beta` (about the device's
/// x axis, -180..180) and `gamma` (about its y axis, -90..90), as deviceorientation gives
/// them in the device's natural (portrait) frame, and the screen's angle (0, 90, 180, 270:
/// screen.orientation.angle, 90 for landscape with the device's top on the left).
TiltAngles tiltAngles(float beta, float gamma, float screenAngle);

struct TiltMapping {
    float deadZone = 3;  ///< degrees around level that read 0
    float fullTilt = 20; ///< degrees past the dead zone to full deflection
};

/// The axes for `now` held against `level`: x "Horizontal", y "Vertical", each -1..1.
Vec2 tiltAxes(TiltAngles now, TiltAngles level, const TiltMapping& m);

/// Whether the device lets the game read its tilt.
enum class TiltAccess {
    None,    ///< no tilt sensor here (a desktop): the stick only
    Open,    ///< readable, no question asked (or the player allowed it)
    Ask,     ///< the browser asks the player first, on a tap (iPhones' Safari)
    Asking,  ///< asked, no answer yet
    Refused, ///< the player said no: the stick only
};

class TiltInput {
public:
    /// Set by the platform (the browser page); None elsewhere.
    static void setAccess(TiltAccess a) { access_ = a; }
    static TiltAccess access() { return access_; }
    /// The device can tilt: its platform says so, or it has sent a reading.
    static bool available() { return hasReading_ || (access_ != TiltAccess::None); }
    /// The player's choice: tilt steers (true) or the stick alone (false). Turning it off
    /// centres the axes it was holding.
    static void setEnabled(bool on);
    static bool enabled() { return enabled_; }
    static void setMapping(const TiltMapping& m) { mapping_ = m; }
    static const TiltMapping& mapping() { return mapping_; }
    /// A reading from the device (see tiltAngles()). Non-finite values are ignored.
    static void reading(float beta, float gamma, float screenAngle);
    /// True once the device has sent a reading.
    static bool hasReading() { return hasReading_; }
    static TiltAngles current() { return current_; }
    /// The last reading as the device gave it (false before the first): a fresh game on the
    /// same device is given it again, since the device does not repeat a reading until it moves.
    static bool lastReading(float& beta, float& gamma, float& screenAngle) {
        beta = raw_[0];
        gamma = raw_[1];
        screenAngle = raw_[2];
        return hasReading_;
    }
    static TiltAngles level() { return level_; }
    /// The way the device is held now is level; with no reading yet, the first one is.
    static void recentre();
    /// Once a frame, after the events: while enabled and read, writes "Horizontal" and
    /// "Vertical", unless the on-screen stick is held, which then steers alone.
    static void frame();
    /// The axes the last frame wrote (0 when it wrote none).
    static Vec2 axes() { return axes_; }
    /// Forget the readings and the level (a new game); the choice is off again. The
    /// access stays: it is the device's.
    static void reset();

private:
    static inline TiltAccess access_ = TiltAccess::None;
    /// What a new game forgets, with its defaults (the access is not among them).
    struct State {
        bool enabled_ = false;
        bool hasReading_ = false;
        float raw_[3] = {}; ///< the last reading as given
        bool levelPending_ = true;
        bool writing_ = false;
        TiltAngles current_{};
        TiltAngles level_{};
        TiltMapping mapping_{};
        Vec2 axes_{};
    };
    static inline ClassState<State> state;
    static inline bool& enabled_ = state.enabled_;
    static inline bool& hasReading_ = state.hasReading_;
    static inline float (&raw_)[3] = state.raw_;
    static inline bool& levelPending_ = state.levelPending_;
    static inline bool& writing_ = state.writing_;
    static inline TiltAngles& current_ = state.current_;
    static inline TiltAngles& level_ = state.level_;
    static inline TiltMapping& mapping_ = state.mapping_;
    static inline Vec2& axes_ = state.axes_;
};

} // namespace engine
