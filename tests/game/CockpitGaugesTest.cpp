// The cockpit panel's needles are the objects the pilot sees: each one's turn about its
// dial follows the reading, and only while the cockpit view is on.
#include "Level1Fixture.h"

#include "aircraft/CockpitGauges.h"
#include "aircraft/FlightReadouts.h"
#include "engine/core/Math.h"

#include <cmath>

using namespace gametest;

namespace {

class CockpitGaugesTest : public MissionTest {
protected:
    CockpitGauges& gauges() { return *heli().gameObject().get<CockpitGauges>(); }
    // The needle's reading, clockwise from twelve o'clock as the pilot sees it.
    static float reading(const engine::ObjectRef& needle) {
        float r = engine::DeltaAngle(0, 180 - needle->transform().localEulerAngles().y);
        return r < 0 ? r + 360 : r;
    }
    // How far a needle's reading is off the one expected, degrees either way.
    static float off(const engine::ObjectRef& needle, float expected) {
        return std::abs(engine::DeltaAngle(expected, reading(needle)));
    }
};

TEST_F(CockpitGaugesTest, NeedlesTurnWithHeightSpeedAndHeadingOnlyInTheCockpit) {
    load();
    seconds(1);
    CockpitGauges& g = gauges();
    ASSERT_TRUE(g.altitudeNeedle && g.airspeedNeedle && g.headingNeedle && g.attitudeBar);
    const float parkedHeight = reading(g.altitudeNeedle);

    // Outside the cockpit nothing turns, whatever the aircraft does.
    setHeight(62); // wheels 60 over the runway
    heli().rot.y = 90;
    seconds(0.5f);
    EXPECT_FLOAT_EQ(reading(g.altitudeNeedle), parkedHeight);

    heli().switchCamera();
    frames(1);
    const auto* readouts = heli().gameObject().get<FlightReadouts>();
    ASSERT_NE(readouts, nullptr);
    EXPECT_GT(readouts->heightAboveGround, 50.0f);
    EXPECT_LT(off(g.altitudeNeedle, readouts->heightAboveGround / 150 * 270), 0.5f);
    EXPECT_LT(off(g.headingNeedle, 90), 0.5f);
    EXPECT_LT(off(g.airspeedNeedle, heli().displayV / 1.5f / 250 * 300), 0.5f);

    // A heading further round and more speed turn their needles on.
    heli().rot.y = 200;
    heli().speed = 0.8f;
    frames(2);
    EXPECT_LT(off(g.headingNeedle, 200), 0.5f);
    EXPECT_GT(reading(g.airspeedNeedle), 100.0f);
    EXPECT_LT(off(g.airspeedNeedle, heli().displayV / 1.5f / 250 * 300), 0.5f);
}

} // namespace
