// The flight controller in scene "Level1": speed easing, boost and brake, the stick,
// stall and water, floor and ceiling, the held attitude, the read-out.
#include "Level1Fixture.h"

#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

using namespace gametest;
using engine::Vec3;

namespace {

// Flies the aircraft in a loaded scene and reads back its speed, attitude, height, read-out and
// body state. A test loads, usually lets 0.6 s pass so that the start-up steps are over, then sets
// the throttle, holds a stick axis or writes a controller field, and runs frames. Speed eases
// toward throttle times speedBoost, and much else hangs on it: at zero the stick is dead, and slow
// flight above 2.3 hands the body to gravity. Tests that need normal flight therefore build up
// speed first.
class FlightTest : public MissionTest {};

// A boost choice with the speed and the read-out it must settle at. The text follows the speed:
// 187 at 1.0, and 187 * 1.35 = 252.45 shows as 252.
struct SettleCase {
    const char* name;
    bool boost;
    float speed;
    const char* readout;
};

class SpeedSettles : public MissionTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SpeedSettles, AtThrottleTimesBoostWithItsReadout) {
    const SettleCase& c = GetParam();
    load();
    seconds(0.6f); // the flight screen is up, so the boost button's look counts
    // At full throttle the target speed equals the boost factor, so one expected value serves for
    // both speed and speedBoost.
    setThrottle(1);
    if (c.boost) heli().boostButton();
    // The gap to the target shrinks at 0.2 per second, so after 60 s about exp(-12), or 0.000006,
    // of it is left, well inside the tolerance.
    seconds(60);
    EXPECT_NEAR(heli().speed, c.speed, 1e-3);
    EXPECT_NEAR(heli().speedBoost, c.speed, 1e-3);
    EXPECT_EQ(heli().speedText->get<engine::Text>()->text, c.readout);
    // The needle points at 108 - 0.5 * speed * 280 degrees.
    const float z = heli().uiNeedle->transform().localEulerAngles().z;
    // At speed 1.35 the needle stands at 108 - 189 = -81 degrees, which may be read back as 279;
    // DeltaAngle treats the two as equal.
    EXPECT_NEAR(engine::DeltaAngle(z, 108.0f - 140.0f * c.speed), 0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Flight, SpeedSettles,
                         ::testing::Values(SettleCase{"boost", true, 1.35f, "252"},
                                           SettleCase{"plain", false, 1.0f, "187"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(FlightTest, SpeedStartsAtZeroAndTheReadoutAt000) {
    load();
    frames(1);
    // The scene is built showing "000" and the needle at rest: scribble over both, so what
    // is read below is what the flight writes each frame from its speed.
    engine::Text& readout = *heli().speedText->get<engine::Text>();
    readout.text = "---";
    heli().uiNeedle->transform().setLocalEulerAngles({0, 0, 30});
    seconds(1);
    EXPECT_FLOAT_EQ(heli().speed, 0);
    EXPECT_EQ(readout.text, "000");
    EXPECT_NEAR(engine::DeltaAngle(heli().uiNeedle->transform().localEulerAngles().z, 108), 0, 0.2);
}

TEST_F(FlightTest, BoostButtonSwapsItsLooksBothWays) {
    load();
    seconds(0.6f);
    heli().boostButton();
    // The button sets the factor at once, in both directions, unlike the released brake, after
    // which it eases back.
    EXPECT_FLOAT_EQ(heli().speedBoost, 1.35f);
    EXPECT_FALSE(heli().x1Btn->activeSelf());
    EXPECT_TRUE(heli().xxBtn->activeSelf());
    heli().boostButton();
    EXPECT_FLOAT_EQ(heli().speedBoost, 1.0f);
    EXPECT_TRUE(heli().x1Btn->activeSelf());
    EXPECT_FALSE(heli().xxBtn->activeSelf());
}

TEST_F(FlightTest, BrakeHoldsBoostAtZeroAndReleaseEasesItBack) {
    load();
    seconds(0.6f);
    setThrottle(1);
    seconds(20);
    const float cruising = heli().speed;
    // The brake checks are relative to this speed. After 20 s it should be about 1 - exp(-4) =
    // 0.98.
    ASSERT_GT(cruising, 0.9f);

    // One call is enough: the brake holds until notpressed().
    heli().pressed();
    seconds(0.5f);
    EXPECT_FLOAT_EQ(heli().speedBoost, 0);
    EXPECT_TRUE(heli().btnHold->activeSelf());
    // Toward 0 at rate dt, on top of the throttle easing toward 0 × boost at rate 0.2 dt.
    EXPECT_NEAR(heli().speed, cruising * std::exp(-1.2f * 0.5f), 0.03);
    seconds(5);
    EXPECT_LT(heli().speed, 0.05f);

    heli().notpressed();
    frames(1);
    EXPECT_FALSE(heli().btnHold->activeSelf());
    seconds(6);
    // Boost off: it eases back toward 1.0 at 0.8 per second.
    EXPECT_NEAR(heli().speedBoost, 1.0f - std::exp(-0.8f * 6), 0.02);
    seconds(10);
    EXPECT_NEAR(heli().speedBoost, 1.0f, 1e-3);
}

TEST_F(FlightTest, TheStickDoesNothingAtSpeedZero) {
    load();
    seconds(0.6f);
    const Vec3 before = heli().rot;
    engine::TouchInput::holdAxis("Vertical", 1);
    engine::TouchInput::holdAxis("Horizontal", 1);
    seconds(2);
    // The stored input must stay at zero as well as the attitude, or a stick held at rest would
    // turn the aircraft as soon as it moved.
    EXPECT_EQ(heli().joyPos, engine::Vec2(0, 0));
    EXPECT_EQ(heli().rot, before);
}

TEST_F(FlightTest, BankingTurnsTheHeading) {
    load();
    seconds(0.6f);
    setThrottle(1);
    seconds(15);
    const float heading = heli().rot.y;
    engine::TouchInput::holdAxis("Horizontal", 1);
    seconds(5);
    // Pushed toward 1 at dt / 1.2 and relaxed toward the centred stick at dt.
    EXPECT_NEAR(heli().joyPos.x, 1.0f / 2.2f, 0.01f);
    // Positive bank input: right wing down (negative z), heading to the right.
    EXPECT_LT(engine::DeltaAngle(0, heli().rot.z), -5);
    EXPECT_GT(engine::DeltaAngle(heading, heli().rot.y), 20);
}

// Where an aircraft with no throttle stands and whether it must fall. The height limit is
// exclusive: 2.31 falls and 2.3 does not. Water makes it fall below the limit too.
struct StallCase {
    const char* name;
    float height;
    bool water;
    bool falls;
};

class Stall : public MissionTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(Stall, SlowInTheAirOrOnWaterFallsForGood) {
    const StallCase& c = GetParam();
    load();
    seconds(0.3f); // the body has been taken
    // Set right before the single frame under test, since the water probe writes this static as
    // the scene runs.
    rayCast::isWater = c.water;
    setHeight(c.height);
    frames(1);
    EXPECT_EQ(heli().isGravity, c.falls);
    ASSERT_TRUE(heli().rig);
    // Falling means both that the body stops being kinematic and that it uses gravity; a kinematic
    // body would not respond to gravity.
    EXPECT_EQ(heli().rig->isKinematic(), !c.falls);
    EXPECT_EQ(heli().rig->useGravity(), c.falls);
    if (!c.falls) return;
    // Throttle up again: gravity stays on.
    setThrottle(1);
    seconds(3);
    EXPECT_GT(heli().speed, 0.1f);
    EXPECT_TRUE(heli().isGravity);
    EXPECT_FALSE(heli().rig->isKinematic());
}

INSTANTIATE_TEST_SUITE_P(Flight, Stall,
                         ::testing::Values(StallCase{"justAbove", 2.31f, false, true},
                                           StallCase{"atLimit", 2.3f, false, false},
                                           StallCase{"onRunway", 2.0f, false, false},
                                           StallCase{"onWater", 2.0f, true, true},
                                           StallCase{"high", 60.0f, false, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(FlightTest, FallingAircraftLosesHeight) {
    load();
    seconds(0.3f);
    setHeight(40);
    seconds(1);
    EXPECT_TRUE(heli().isGravity);
    // Free fall at 9.81 covers about 4.9 in a second, so 40 would drop to about 35; the limit of
    // 37 leaves some slack.
    EXPECT_LT(height(), 37);
}

// The floor at 2 needs both conditions, gear down and land below. Each of the other rows breaks
// one of them.
struct FloorCase {
    const char* name;
    bool gearDown;
    bool water;
    bool held;
};

class Floor : public MissionTest, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(Floor, GearDownOnLandNeverGoesBelowTwo) {
    const FloorCase& c = GetParam();
    load();
    seconds(0.6f);
    setThrottle(1);
    seconds(15); // fast enough for the full pitch gain
    heli().isLandingGear = c.gearDown;
    engine::TouchInput::holdAxis("Vertical", 1); // nose down, into the ground
    float lowest = height();
    for (int i = 0; i < 180; ++i) {
        // Held each frame: the water probe under the aircraft reads the runway.
        rayCast::isWater = c.water;
        frames(1);
        // The minimum is kept frame by frame, so a dip that is corrected a frame later still
        // counts.
        lowest = std::min(lowest, height());
    }
    if (c.held) {
        EXPECT_FLOAT_EQ(lowest, 2.0f);
    } else {
        // Well under 2, so that passing means the floor was absent and not just missed by
        // rounding.
        EXPECT_LT(lowest, 1.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Flight, Floor,
                         ::testing::Values(FloorCase{"gearDownLand", true, false, true},
                                           FloorCase{"gearUpLand", false, false, false},
                                           FloorCase{"gearDownWater", true, true, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(FlightTest, CeilingPinsJustBelow150) {
    load();
    seconds(0.6f);
    setThrottle(1);
    // Without this run-up the aircraft would be slow in the air, and gravity would take it instead
    // of letting it climb.
    seconds(15);
    setHeight(149.5f);
    engine::TouchInput::holdAxis("Vertical", -1); // nose up, into the ceiling
    float highest = height();
    for (int i = 0; i < 600; ++i) {
        frames(1);
        highest = std::max(highest, height());
    }
    // The highest point shows that no frame went over, and the last height shows that the aircraft
    // stays pinned there and does not bounce off.
    EXPECT_FLOAT_EQ(highest, 150.0f - 0.001f);
    EXPECT_FLOAT_EQ(height(), 150.0f - 0.001f);
}

TEST_F(FlightTest, HeldLevelWhileRotationIsNotAllowed) {
    load();
    seconds(0.6f);
    setThrottle(1);
    seconds(15);
    engine::TouchInput::holdAxis("Horizontal", 1);
    heli().allowRotation = false;
    seconds(1);
    const Vec3 held = heli().transform().localEulerAngles();
    EXPECT_NEAR(held.x, 0, 1e-3);
    // The held attitude is level on heading 140, the same heading that afterBoatRescue() restores.
    EXPECT_NEAR(held.y, 140, 1e-3);
    EXPECT_NEAR(held.z, 0, 1e-3);
    const Vec3 underneath = heli().rot;
    seconds(1);
    EXPECT_NE(heli().rot, underneath); // still easing underneath

    heli().allowRotation = true;
    // One frame is enough, because the transform takes over rot directly and does not ease toward
    // it.
    frames(1);
    const Vec3 now = heli().transform().localEulerAngles();
    EXPECT_NEAR(engine::DeltaAngle(now.y, heli().rot.y), 0, 1e-2);
    EXPECT_NEAR(engine::DeltaAngle(now.z, heli().rot.z), 0, 1e-2);
}

TEST_F(FlightTest, BirdHitJoltsTheBankInputOnce) {
    load();
    seconds(0.6f);
    HeliController::isPlane_hitted = true;
    frames(1);
    EXPECT_FALSE(HeliController::isPlane_hitted);
    // No stick is held and the speed is zero, so the input was 0 before and the 0.1 is the jolt
    // alone.
    EXPECT_FLOAT_EQ(heli().joyPos.x, 0.1f);
}

TEST_F(FlightTest, FrozenOrFailedAircraftKeepsItsPose) {
    load();
    seconds(0.6f);
    setThrottle(1);
    seconds(5);
    // After 5 s at full throttle the speed is only near 0.63 and still rising, so an aircraft that
    // was not frozen would show a change within the next second.
    heli().mov_status = true;
    const Vec3 at = heli().transform().position();
    const float speed = heli().speed;
    seconds(1);
    EXPECT_EQ(heli().transform().position(), at);
    EXPECT_EQ(heli().speed, speed);
}

TEST_F(FlightTest, CockpitViewSwitchesCamerasAndSounds) {
    load();
    seconds(0.6f);
    auto* cockpitCam = heli().cockpitCamera.get();
    heli().switchCamera();
    EXPECT_FALSE(heli().mCameraObj->enabled());
    EXPECT_TRUE(cockpitCam->enabled());
    // The view decides which of the two sounds is heard: plane_fly in the cockpit, engineAudio
    // outside. Exactly one of them is muted at a time.
    EXPECT_TRUE(heli().engineAudio->mute);
    EXPECT_FALSE(heli().plane_fly->mute);
    heli().switchCamera();
    EXPECT_TRUE(heli().mCameraObj->enabled());
    EXPECT_FALSE(cockpitCam->enabled());
    EXPECT_FALSE(heli().engineAudio->mute);
    EXPECT_TRUE(heli().plane_fly->mute);
    EXPECT_EQ(audio().countOneShots("buttonClickSound"), 2);
}

TEST_F(FlightTest, EngineIsUnmutedAfterTheStartDelay) {
    load();
    seconds(0.2f);
    EXPECT_TRUE(heli().engineAudio->mute);
    seconds(0.2f);
    EXPECT_FALSE(heli().engineAudio->mute);
    EXPECT_TRUE(heli().engineAudio->isPlaying());
}

TEST_F(FlightTest, SpeedLinesNeedHeightSpeedAndTheFlag) {
    load();
    seconds(0.6f);
    setThrottle(1);
    // Speed is built up first and stays up, so that the height and then the flag are the only
    // things that change between the checks.
    seconds(15);
    ASSERT_TRUE(heli().natureLine);
    engine::GameObject& lines = *heli().natureLine;
    EXPECT_FALSE(lines.activeSelf()); // on the runway
    setHeight(30);
    frames(1);
    EXPECT_TRUE(lines.activeSelf());
    heli().isNatureLines = false;
    frames(1);
    EXPECT_FALSE(lines.activeSelf());
}

TEST_F(FlightTest, LowSpeedWarningLightsSlowAndHigh) {
    load();
    seconds(0.6f);
    engine::GameObject* red = world().findWithTag("redmeter");
    ASSERT_NE(red, nullptr);
    frames(1);
    EXPECT_FALSE(red->get<engine::Image>()->enabled()) << "slow, but on the ground";
    setHeight(5.5f);
    frames(1);
    EXPECT_TRUE(red->get<engine::Image>()->enabled());
    // Written directly so that height stays nearly the same: the light goes out because of the
    // speed, while the aircraft is still high.
    heli().speed = 0.5f;
    frames(1);
    EXPECT_FALSE(red->get<engine::Image>()->enabled());
}

TEST_F(FlightTest, AfterBoatRescuePutsTheAircraftBackStopped) {
    load();
    seconds(0.6f);
    setThrottle(1);
    seconds(5);
    // Cockpit view and the freeze are both switched on beforehand, so that the checks below prove
    // the rescue undoes them.
    heli().switchCamera();
    heli().mov_status = true;
    heli().afterBoatRescue();
    // Through the route parent the world height comes back within a rounding step.
    const Vec3 p = heli().transform().position();
    EXPECT_FLOAT_EQ(p.x, -1125.0f);
    EXPECT_NEAR(p.y, 2.03f, 1e-5);
    EXPECT_FLOAT_EQ(p.z, -827.9f);
    EXPECT_EQ(heli().rot, Vec3(0, 140, 0));
    EXPECT_FLOAT_EQ(heli().speed, 0);
    EXPECT_FLOAT_EQ(throttle().value, 0);
    EXPECT_FALSE(heli().mov_status);
    EXPECT_TRUE(heli().mCameraObj->enabled());
    EXPECT_FALSE(heli().cockpitCamera->enabled());
}

// In a long-flight scene (build index above 4) the speed follows the throttle four
// times more slowly until take-off.
class LongFlight : public MissionTest {
protected:
    // Puts a parked Level1 into entry 5 of the scene list, so that the same aircraft can be loaded
    // under a build index above 4.
    std::vector<engine::SceneEntry> sceneList() override {
        auto list = MissionTest::sceneList();
        list[5].build = app::buildLevel1Parked;
        return list;
    }
};

TEST_F(LongFlight, SpeedEasesFourTimesSlowerBeforeTakeOff) {
    float reached[2];
    for (int k = 0; k < 2; ++k) {
        // The framework has already called SetUp() and will call TearDown() at the end, so tearing
        // down first keeps the calls paired and gives each run a fresh world.
        TearDown();
        SetUp();
        load(0, k == 0 ? 2 : 5);
        seconds(0.6f);
        setThrottle(1);
        // The ratio shows only early on. At rates 0.2 and 0.05, 0.1 s gives 0.0198 / 0.00499 =
        // 3.97, but later both speeds near the same target and the ratio sinks toward 1.
        frames(6);
        reached[k] = heli().speed;
    }
    EXPECT_NEAR(reached[0] / reached[1], 4.0f, 0.1f);
}

} // namespace
