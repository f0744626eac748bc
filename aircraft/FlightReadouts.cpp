/*
 * Measures the aircraft's height with a downward ray, takes its climb rate from the change in
 * world height between frames, and writes both as text. start() stores the height that the first
 * rate is measured from. Measuring goes on while the dials are hidden, because the cockpit gauges
 * take their height and climb from here.
 */
#include "aircraft/FlightReadouts.h"

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The aircraft's origin sits this high over the runway on its wheels.
constexpr float kRestHeight = 2;
// How quickly the climb read-out follows the measured rate (per second).
constexpr float kClimbSmoothing = 4;

} // namespace

void FlightReadouts::start() {
    // Without this the first rate would be measured from 0, so an aircraft starting at 100 would
    // seem to climb 100 units in one frame.
    if (aircraft) lastY_ = aircraft->transform().position().y;
}

void FlightReadouts::lateUpdate() {
    const bool cockpit = cockpitCamera && cockpitCamera->enabled();
    engine::show(altimeter, !cockpit);
    engine::show(variometer, !cockpit);
    if (!aircraft) return;
    const engine::Vec3 at = aircraft->transform().position();
    const float dt = engine::Time::deltaTime;
    // Paused: hold the last readings.
    if (dt <= 0) return;

    // A ray that hits nothing falls back to world height; with no physics world the last height
    // stays.
    if (engine::PhysicsWorld* physics = engine::PhysicsWorld::current()) {
        engine::RaycastHit hit;
        if (physics->raycast(at, {0, -1, 0}, hit, 1e6f, false, aircraft.get()))
            heightAboveGround = std::max(0.0f, hit.distance - kRestHeight);
        else
            heightAboveGround = std::max(0.0f, at.y - kRestHeight);
    }
    const float rate = (at.y - lastY_) / dt;
    lastY_ = at.y;
    // At 60 frames a second this closes about 1/15 of the gap per frame; the cap at 1 stops a
    // frame longer than 0.25 s from overshooting.
    verticalSpeed += (rate - verticalSpeed) * std::min(1.0f, kClimbSmoothing * dt);

    // The texts change only when the shown numbers do.
    char buf[16];
    const auto height = static_cast<int32_t>(std::lround(heightAboveGround));
    if (height != shownHeight_ && heightText) {
        shownHeight_ = height;
        std::snprintf(buf, sizeof buf, "%03d", static_cast<int>(height));
        heightText->text = buf;
    }
    // Compared in whole tenths, so -0.04 rounds to 0 and reads +0.0 rather than -0.0.
    const auto climb = static_cast<int32_t>(std::lround(verticalSpeed * 10));
    if (climb != shownClimb_ && climbText) {
        shownClimb_ = climb;
        std::snprintf(buf, sizeof buf, "%+.1f", static_cast<double>(climb) / 10.0);
        climbText->text = buf;
    }
}

void FlightReadouts::fields(engine::Fields& f) {
    f("aircraft", aircraft);
    f("cockpitCamera", cockpitCamera);
    f("altimeter", altimeter);
    f("variometer", variometer);
    f("heightText", heightText);
    f("climbText", climbText);
    f("heightAboveGround", heightAboveGround);
    f("verticalSpeed", verticalSpeed);
}
