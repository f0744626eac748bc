// The cockpit panel's seven round gauges, read from the flight: airspeed, attitude (a
// horizon bar that banks and rises and falls with the nose), height above the ground,
// turn rate, heading, climb rate and throttle, with a lamp beside the throttle gauge for
// the gear (green down, red up). Height and climb come from the flight read-outs, so the
// ground is measured once a frame. The needles are turned only while the cockpit view is
// on; outside it nobody sees them.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Render.h"

class FlightReadouts;
class HeliController;

class CockpitGauges : public engine::Behaviour {
    ENGINE_COMPONENT(CockpitGauges)
public:
    // ---- fields, in declaration order ----
    engine::Handle<HeliController> heli;
    engine::Handle<FlightReadouts> readouts;
    /// The needles move only while this camera is on.
    engine::Handle<engine::Camera> cockpitCamera;
    /// Each gauge's needle; the attitude gauge's is its horizon bar.
    engine::ObjectRef airspeedNeedle, attitudeBar, altitudeNeedle, turnNeedle, headingNeedle, climbNeedle,
        rpmNeedle;
    engine::Handle<engine::MeshRenderer> gearLamp;
    /// Full-scale readings: the speed read-out's number, height, climb rate either way
    /// (units a second), turn rate either way (degrees a second).
    float topSpeed = 250;
    float topHeight = 150;
    float topClimb = 10;
    float topTurn = 30;
    /// Each needle's angle, degrees clockwise from twelve o'clock as the pilot sees it
    /// (the climb needle reads level at nine o'clock, the turn needle at twelve).
    float airspeedAngle = 0, bankAngle = 0, altitudeAngle = 0, turnAngle = 0, headingAngle = 0,
          climbAngle = 0, rpmAngle = 0;
    /// How far the horizon bar sits below the dial's centre (nose up), dial units.
    float horizonDrop = 0;
    bool gearDown = true;

    // ---- hooks ----
    void lateUpdate() override;

    void fields(engine::Fields& f) override;

private:
    void read(const HeliController& h);
    void turnNeedles();

    bool wasOn_ = false;
    bool lampSet_ = false;
    bool lampDown_ = true;
    float lastHeading_ = 0;
};
