#include "aircraft/CockpitGauges.h"

#include "aircraft/FlightReadouts.h"
#include "aircraft/HeliController.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace {

using engine::Vec3;

// The needles sweep this far (degrees) at full scale.
constexpr float kSpeedSweep = 300;
constexpr float kHeightSweep = 270;
constexpr float kClimbSweep = 160;
constexpr float kTurnSweep = 60;
constexpr float kRpmSweep = 270;
// Pitch that moves the horizon bar to the dial's rim, degrees, and the rim's distance.
constexpr float kFullPitch = 25;
constexpr float kHorizonTravel = 0.05f;
// The needles stand just proud of the dial face.
constexpr float kProud = -0.02f;

const engine::Color kGearDownLamp = engine::Color::rgb(60, 230, 90);
const engine::Color kGearUpLamp = engine::Color::rgb(235, 60, 45);

// A needle's turn about the dial's axis for a reading clockwise from twelve o'clock: the
// dial faces the pilot, so its own turns run the other way, from six o'clock.
Vec3 needleTurn(float clockwise) {
    return {0, 180 - clockwise, 0};
}

float scaled(float value, float full, float sweep) {
    return std::clamp(value / full, -1.0f, 1.0f) * sweep;
}

void turn(const engine::ObjectRef& needle, float clockwise) {
    if (needle) needle->transform().setLocalEulerAngles(needleTurn(clockwise));
}

} // namespace

void CockpitGauges::lateUpdate() {
    const bool on = cockpitCamera && cockpitCamera->enabled();
    const bool entering = on && !wasOn_;
    wasOn_ = on;
    const HeliController* h = heli.get();
    if (!on || !h) return;
    if (entering) lastHeading_ = h->rot.y;
    read(*h);
    turnNeedles();
}

void CockpitGauges::read(const HeliController& h) {
    const float dt = engine::Time::deltaTime;
    // Paused: the needles hold where they are.
    if (dt > 0) {
        const float rate = engine::DeltaAngle(lastHeading_, h.rot.y) / dt;
        turnAngle = scaled(rate, topTurn, kTurnSweep);
        lastHeading_ = h.rot.y;
    }
    // The same number as the speed read-out on the flight screen.
    airspeedAngle = std::clamp(h.displayV / 1.5f / topSpeed, 0.0f, 1.2f) * kSpeedSweep;
    const float noseUp = -engine::DeltaAngle(0, h.rot.x);
    bankAngle = engine::DeltaAngle(0, h.rot.z);
    horizonDrop = scaled(noseUp, kFullPitch, kHorizonTravel);
    headingAngle = engine::DeltaAngle(0, h.rot.y);
    if (headingAngle < 0) headingAngle += 360;
    if (const FlightReadouts* r = readouts.get()) {
        altitudeAngle = std::min(r->heightAboveGround / topHeight, 1.25f) * kHeightSweep;
        climbAngle = -90 + scaled(r->verticalSpeed, topClimb, kClimbSweep);
    }
    const float throttle = h.Throttle ? h.Throttle->value : 0.0f;
    rpmAngle = -kRpmSweep / 2 + std::clamp(throttle, 0.0f, 1.0f) * kRpmSweep;
    gearDown = h.isLandingGear;
}

void CockpitGauges::turnNeedles() {
    turn(airspeedNeedle, airspeedAngle);
    turn(altitudeNeedle, altitudeAngle);
    turn(turnNeedle, turnAngle);
    turn(headingNeedle, headingAngle);
    turn(climbNeedle, climbAngle);
    turn(rpmNeedle, rpmAngle);
    if (attitudeBar) {
        // Banking left tilts the horizon clockwise in the pilot's eyes; the nose going up
        // lowers it, across the bar whichever way it leans.
        const Vec3 t = needleTurn(bankAngle + 180);
        engine::Transform& bar = attitudeBar->transform();
        bar.setLocalEulerAngles(t);
        const float a = t.y * engine::kDeg2Rad;
        bar.localPosition = {horizonDrop * std::sin(a), kProud, horizonDrop * std::cos(a)};
    }
    if (gearLamp && (!lampSet_ || lampDown_ != gearDown)) {
        lampSet_ = true;
        lampDown_ = gearDown;
        gearLamp->color = gearDown ? kGearDownLamp : kGearUpLamp;
    }
}

void CockpitGauges::fields(engine::Fields& f) {
    f("heli", heli);
    f("readouts", readouts);
    f("cockpitCamera", cockpitCamera);
    f("airspeedNeedle", airspeedNeedle);
    f("attitudeBar", attitudeBar);
    f("altitudeNeedle", altitudeNeedle);
    f("turnNeedle", turnNeedle);
    f("headingNeedle", headingNeedle);
    f("climbNeedle", climbNeedle);
    f("rpmNeedle", rpmNeedle);
    f("gearLamp", gearLamp);
    f("topSpeed", topSpeed);
    f("topHeight", topHeight);
    f("topClimb", topClimb);
    f("topTurn", topTurn);
    f("airspeedAngle", airspeedAngle);
    f("bankAngle", bankAngle);
    f("altitudeAngle", altitudeAngle);
    f("turnAngle", turnAngle);
    f("headingAngle", headingAngle);
    f("climbAngle", climbAngle);
    f("rpmAngle", rpmAngle);
    f("horizonDrop", horizonDrop);
    f("gearDown", gearDown);
}
