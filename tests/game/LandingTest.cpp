// The landing gear and its button, the brake button and the landing zone.
#include "TestField.h"

using namespace gametest;
using engine::Vec3;

namespace {

// Checks how height, water, gear state and the landing zone drive the aircraft's buttons, clips,
// sounds and mission end. Tests load a field, usually freeze the aircraft, move it with placeAt
// and let game time pass before reading object switches and sound counts. Layout settings such as
// zoneAt must be made before the load. The waits matter: many checks sit just before or just after
// a delay such as the gear lock.
class LandingTest : public FieldTest {
protected:
    bool gearButtonOut() { return object("landingGear").activeSelf(); }
    bool brakeButtonOut() { return object("brakeObj").activeSelf(); }
    /// In the air at `height`, held still.
    void hover(float h, int planeNumber = 0) {
        load(planeNumber);
        // The water probe gets its first look during this wait, so rayCast::isWater is current
        // before the height is set.
        seconds(0.6f);
        freeze();
        placeAt({0, h, 0});
    }
};

struct PressCase {
    float apart;
    bool secondAccepted;
};

class GearPresses : public LandingTest, public ::testing::WithParamInterface<PressCase> {};

// A gear change locks the button for 6.5 s.
TEST_P(GearPresses, AreLockedOutForSixAndAHalfSeconds) {
    const PressCase& c = GetParam();
    hover(20);
    ASSERT_TRUE(heli().isLandingGear);
    heli().landingDownGear();
    EXPECT_FALSE(heli().isLandingGear);
    EXPECT_EQ(oneShots("landing_in"), 1);
    EXPECT_TRUE(object("landingGearUnpressed").activeSelf());
    EXPECT_TRUE(object("landingGearUnpressed_txt").activeSelf());
    EXPECT_FALSE(object("landingGearPressed").activeSelf());
    EXPECT_TRUE(heli().gearAnim->isPlaying("GearRaise"));

    seconds(c.apart);
    heli().landingDownGear();
    // The first press left the flag false, so it turns true only if the second press counts. A
    // press 6 s later is ignored without a sound; one 7 s later lowers the gear.
    EXPECT_EQ(heli().isLandingGear, c.secondAccepted);
    EXPECT_EQ(oneShots("landing_out"), c.secondAccepted ? 1 : 0);
    if (c.secondAccepted) {
        EXPECT_TRUE(heli().gearAnim->isPlaying("ladingGear"));
        EXPECT_FALSE(object("landingGearUnpressed").activeSelf());
        EXPECT_TRUE(object("landingGearPressed").activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Landing, GearPresses, ::testing::Values(PressCase{6, false}, PressCase{7, true}));

TEST_F(LandingTest, AircraftOneToFivePlayTheirOneClipBackwardToLower) {
    hover(20, 3);
    heli().landingDownGear();
    engine::AnimationState& s = (*heli().gearAnim2)["aircraft_landing_Gear"];
    EXPECT_TRUE(s.playing);
    EXPECT_FLOAT_EQ(s.speed, 1);
    // Outlasts the 6.5 s lock, or the second press would be ignored.
    seconds(7);
    heli().landingDownGear();
    EXPECT_TRUE(s.playing);
    EXPECT_FLOAT_EQ(s.speed, -1);
    // No time has passed since the press, so this is the clip's starting point: it must begin near
    // its end, since playing backward from 0 would show nothing.
    EXPECT_GT(s.time, 1.9f);
}

TEST_F(LandingTest, AFlyingStartRaisesTheGearAtOnceAndReadiesTheButton) {
    fieldLayout().flyingStart = true;
    load();
    frames(1);
    EXPECT_FALSE(heli().isLandingGear);
    EXPECT_FLOAT_EQ((*heli().gearAnim)["GearRaise"].speed, 50);
    EXPECT_TRUE(gearButtonOut());
    EXPECT_TRUE(fieldOf<bool>(heli(), "gear_anim"));
    EXPECT_FLOAT_EQ(heli().speed, 0.4f);
    // At speed 50 this wait covers 10 s of clip time.
    seconds(0.2f);
    EXPECT_FALSE(object("gear").activeSelf()); // the raise clip has already run
}

TEST_F(LandingTest, TheGearButtonIsOutOnlyBetweenThreeAndForty) {
    hover(20);
    seconds(0.2f);
    EXPECT_TRUE(gearButtonOut());
    EXPECT_TRUE(heli().anim_Gear_btn->isPlaying("landing_gear_btn"));
    seconds(1);
    EXPECT_TRUE(heli().anim_Gear_btn->isPlaying("landing_gear_btn_blink"));

    // Climbing through 40 sends it back (its clip backward, hidden a second later).
    placeAt({0, 45, 0});
    seconds(0.2f);
    EXPECT_FLOAT_EQ((*heli().anim_Gear_btn)["landing_gear_btn"].speed, -1);
    EXPECT_TRUE(gearButtonOut());
    seconds(1);
    EXPECT_FALSE(gearButtonOut());

    // Down through 40 it comes out again, and below 3 it goes.
    placeAt({0, 30, 0});
    seconds(0.2f);
    EXPECT_TRUE(gearButtonOut());
    placeAt({0, 2.5f, 0});
    // Leaves time to notice the height and then for the second-long backward clip, after which the
    // button is switched off.
    seconds(1.3f);
    EXPECT_FALSE(gearButtonOut());
}

TEST_F(LandingTest, ALockedGearKeepsItsButtonInUntilTheLockEnds) {
    hover(20);
    seconds(0.2f);
    heli().landingDownGear();
    placeAt({0, 45, 0});
    seconds(1.3f);
    EXPECT_FALSE(gearButtonOut());
    placeAt({0, 20, 0});
    // 3.3 s after the press the height allows the button but the lock does not. The next wait
    // brings it to 7.3 s, past 6.5.
    seconds(2);
    EXPECT_FALSE(gearButtonOut()); // the gear is still moving
    seconds(4);
    EXPECT_TRUE(gearButtonOut()); // the lock's end shows it
}

TEST_F(LandingTest, TheBrakeButtonShowsOnTheGroundWithTheGearDown) {
    hover(2);
    seconds(0.2f);
    EXPECT_TRUE(brakeButtonOut());
    EXPECT_TRUE(heli().anim_Brake_btn->isPlaying("brake_anim"));
    placeAt({0, 10, 0});
    seconds(0.2f);
    EXPECT_TRUE(brakeButtonOut()); // its clip runs backward first
    EXPECT_FLOAT_EQ((*heli().anim_Brake_btn)["brake_anim"].speed, -1);
    seconds(0.7f);
    EXPECT_FALSE(brakeButtonOut());

    // With the gear up there is no brake, and raising the gear hides it at once.
    placeAt({0, 2, 0});
    seconds(0.2f);
    ASSERT_TRUE(brakeButtonOut());
    // Unlike leaving the ground, this plays no backward clip first: the button is gone within the
    // same call.
    heli().landingDownGear();
    EXPECT_FALSE(brakeButtonOut());
    seconds(1);
    EXPECT_FALSE(brakeButtonOut());
}

TEST_F(LandingTest, OverWaterAtTheBottomTheBrakeButtonIsNeitherShownNorHidden) {
    hover(2);
    seconds(0.2f);
    ASSERT_TRUE(brakeButtonOut());
    placeAt({600, 2, 0});
    seconds(0.6f); // the water probe has looked
    ASSERT_TRUE(rayCast::isWater);
    EXPECT_TRUE(brakeButtonOut());
    // Switched off by hand to test the other half: over water the button is not brought back
    // either.
    object("brakeObj").setActive(false);
    seconds(0.5f);
    EXPECT_FALSE(brakeButtonOut());
}

struct StopCase {
    const char* name;
    bool gearDown;
};

class StopInZone : public LandingTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopInZone, CompletesTheLandingGearUpOrDown) {
    fieldLayout().zoneAt = Vec3{0, 2, 300};
    load();
    seconds(0.6f);
    if (!GetParam().gearDown) heli().landingDownGear();
    placeAt({0, 2.2f, 300});
    seconds(0.1f);
    // The flag reads true while a landing can still be taken and turns false once a stop in the
    // zone is noticed. The sound and the camera change follow a moment later.
    EXPECT_FALSE(heli().islanded_Success);
    EXPECT_EQ(oneShots("LandedSuccessfully"), 0);
    seconds(0.2f);
    EXPECT_EQ(oneShots("LandedSuccessfully"), 1);
    EXPECT_FALSE(heli().mCameraObj->enabled());
    EXPECT_FALSE(heli().cockpitCamera->enabled());
    EXPECT_TRUE(heli().missionCompleteCamera->enabled());
    // Detached, the camera no longer moves with the aircraft.
    EXPECT_EQ(heli().missionCompleteCamera->transform().parent(), nullptr);
    EXPECT_FALSE(Game_Manager::isComplete);
    seconds(1.2f);
    EXPECT_TRUE(heli().mov_status);
    EXPECT_TRUE(object("completeDialogue").activeSelf());
    EXPECT_EQ(engine::Prefs::getInt(keys::level_Unlocked), 2);
    // Completed once: staying in the zone does not start it again.
    seconds(2);
    EXPECT_EQ(oneShots("LandedSuccessfully"), 1);
}

INSTANTIATE_TEST_SUITE_P(Landing, StopInZone,
                         ::testing::Values(StopCase{"gearDown", true}, StopCase{"gearUp", false}),
                         [](const auto& i) { return std::string(i.param.name); });

struct HintCase {
    float speed;
    bool crashed;
    bool gearDown;
    bool landingMade;
    bool hint;
};

class ZoneHint : public LandingTest, public ::testing::WithParamInterface<HintCase> {};

// The hint belongs to an approach: in the zone too fast, gear down, the landing still to
// make, not crashed. Leaving the zone takes it away.
TEST_P(ZoneHint, ShowsOnAFastApproachAndGoesWithTheZone) {
    const HintCase& c = GetParam();
    fieldLayout().zoneAt = Vec3{0, 2, 300};
    load();
    seconds(0.6f);
    freeze();
    if (!c.gearDown) heli().isLandingGear = false;
    heli().islanded_Success = !c.landingMade;
    heli().speed = c.speed;
    crash().planeCrash = c.crashed;
    placeAt({0, 2, 300});
    seconds(0.1f);
    EXPECT_EQ(object("landingtext").activeSelf(), c.hint);
    placeAt({0, 2, 0});
    seconds(0.5f);
    EXPECT_FALSE(object("landingtext").activeSelf()) << "out of the zone";
}

INSTANTIATE_TEST_SUITE_P(
    Landing, ZoneHint,
    ::testing::Values(HintCase{0.74f, false, true, false, false}, HintCase{0.75f, false, true, false, true},
                      HintCase{1.2f, false, true, false, true}, HintCase{1.2f, true, true, false, false},
                      HintCase{1.2f, false, false, false, false}, HintCase{1.2f, false, true, true, false}));

// Up on a fast approach, the hint goes when the wheels have done their job or are raised
// again: the landing made, the gear up for a go-around.
TEST_F(LandingTest, TheHintGoesWhenTheApproachEndsInTheZone) {
    fieldLayout().zoneAt = Vec3{0, 2, 300};
    load();
    seconds(0.6f);
    freeze();
    heli().speed = 1.2f;
    placeAt({0, 2, 300});
    seconds(0.1f);
    ASSERT_TRUE(object("landingtext").activeSelf());
    heli().isLandingGear = false;
    seconds(0.1f);
    EXPECT_FALSE(object("landingtext").activeSelf()) << "gear up";
    heli().isLandingGear = true;
    seconds(0.1f);
    ASSERT_TRUE(object("landingtext").activeSelf());
    heli().islanded_Success = false;
    seconds(0.1f);
    EXPECT_FALSE(object("landingtext").activeSelf()) << "landing made";
}

class ZoneEntry : public LandingTest, public ::testing::WithParamInterface<bool> {};

// Rolling into the zone with the gear down smokes the tyres and screeches.
TEST_P(ZoneEntry, SmokesTheTyresOnlyWithTheGearDown) {
    const bool gearDown = GetParam();
    fieldLayout().zoneAt = Vec3{0, 2, 300};
    load();
    seconds(0.6f);
    freeze();
    if (!gearDown) heli().landingDownGear();
    // Fast enough not to count as stopped, yet below the 0.75 that brings up the hint.
    heli().speed = 0.5f;
    placeAt({0, 2.2f, 300});
    seconds(0.5f);
    EXPECT_EQ(object("leftTyresSmoke").get<engine::ParticleSystem>()->playCount(), gearDown ? 1 : 0);
    EXPECT_EQ(object("leftTyresSmoke").get<engine::AudioSource>()->playCount(), gearDown ? 1 : 0);
    EXPECT_TRUE(heli().islanded_Success); // still rolling: no landing yet
}

INSTANTIATE_TEST_SUITE_P(Landing, ZoneEntry, ::testing::Bool());

TEST_F(LandingTest, ALandingDuringTheReviveOfferIsDroppedUntilTheReviveRearmsIt) {
    fieldLayout().zoneAt = Vec3{0, 2, 300};
    load();
    seconds(0.6f);
    Game_Manager::isFailed = true; // armed: the offer is up
    frames(1);
    ASSERT_TRUE(object("reviveDlg").activeSelf());
    placeAt({0, 2, 300});
    seconds(0.5f);
    // The stop is noticed and uses up the flag, but with the offer up no sound or completion
    // follows. Without a re-arm, later stops would be ignored too.
    EXPECT_FALSE(heli().islanded_Success);
    EXPECT_EQ(oneShots("LandedSuccessfully"), 0);
    seconds(2);
    EXPECT_FALSE(Game_Manager::isComplete);

    revive().playVideo();
    // The aircraft is held, stopped and put back in the zone after the revive, so that only the
    // re-arm is still awaited. It comes between 4.5 and 5.5 s after playVideo, and the waiting
    // aircraft then lands without entering again.
    freeze();
    heli().speed = 0;
    placeAt({0, 2, 300});
    seconds(4.5f);
    EXPECT_EQ(oneShots("LandedSuccessfully"), 0);
    seconds(1); // makiFalse: the landing counts again
    EXPECT_EQ(oneShots("LandedSuccessfully"), 1);
    EXPECT_EQ(oneShots("LandedSuccessfully"), 1);
}

} // namespace
