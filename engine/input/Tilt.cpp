#include "engine/input/Tilt.h"

#include "engine/input/Input.h"
#include "engine/input/Joystick.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

float axisFrom(float offset, const TiltMapping& m) {
    const float dz = std::max(0.0f, m.deadZone);
    const float full = std::max(0.5f, m.fullTilt);
    const float past = std::fabs(offset) - dz;
    if (past <= 0) return 0;
    return std::copysign(std::min(1.0f, past / full), offset);
}

} // namespace

TiltAngles tiltAngles(float beta, float gamma, float screenAngle) {
    // World up in the device's frame (x right, y up the portrait screen, z out of it),
    // for the orientation's rotations about z (alpha, which steering ignores), x (beta)
    // and y (gamma) in that order.
    const float b = beta * kDeg, g = gamma * kDeg;
    const float ux = -std::sin(g) * std::cos(b), uy = std::sin(b), uz = std::cos(g) * std::cos(b);
    // Into the screen's frame: the screen turned by its angle against the device.
    const float a = screenAngle * kDeg;
    const float sx = ux * std::cos(a) - uy * std::sin(a);
    const float sy = ux * std::sin(a) + uy * std::cos(a);
    TiltAngles t;
    // The right edge down: world up leans toward the screen's left.
    t.bank = std::asin(std::clamp(-sx, -1.0f, 1.0f)) / kDeg;
    t.pitch = std::atan2(sy, uz) / kDeg;
    return t;
}

Vec2 tiltAxes(TiltAngles now, TiltAngles level, const TiltMapping& m) {
    // Tipping the top edge away (less pitch than level) is the stick pushed forward.
    return {axisFrom(DeltaAngle(level.bank, now.bank), m), axisFrom(DeltaAngle(now.pitch, level.pitch), m)};
}

void TiltInput::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!on && writing_) {
        TouchInput::setAxis("Horizontal", 0);
        TouchInput::setAxis("Vertical", 0);
        writing_ = false;
        axes_ = {};
    }
}

void TiltInput::reading(float beta, float gamma, float screenAngle) {
    if (!std::isfinite(beta) || !std::isfinite(gamma) || !std::isfinite(screenAngle)) return;
    current_ = tiltAngles(beta, gamma, screenAngle);
    raw_[0] = beta;
    raw_[1] = gamma;
    raw_[2] = screenAngle;
    hasReading_ = true;
    if (levelPending_) {
        level_ = current_;
        levelPending_ = false;
    }
}

void TiltInput::recentre() {
    if (hasReading_) {
        level_ = current_;
        levelPending_ = false;
    } else {
        levelPending_ = true;
    }
}

void TiltInput::frame() {
    if (!enabled_ || !hasReading_) return;
    // A finger on the stick steers alone; it centres the axes when it lets go.
    if (Joystick::anyHeld()) {
        writing_ = false;
        axes_ = {};
        return;
    }
    axes_ = tiltAxes(current_, level_, mapping_);
    TouchInput::setAxis("Horizontal", axes_.x);
    TouchInput::setAxis("Vertical", axes_.y);
    writing_ = true;
}

void TiltInput::reset() {
    state.reset();
}

} // namespace engine
