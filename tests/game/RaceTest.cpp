// The rescue-and-race mission of "Level5": from the timed landing through the rescue, the
// fade to the race, the countdown and the rival, to the race's end.
#include "TestField.h"

#include "app/scenes/SceneKit.h"
#include "audio/MyAudioSettings.h"
#include "audio/PlaySound.h"
#include "missions/level5handler.h"

using namespace gametest;
using engine::Vec3;

namespace {

constexpr int kLevel5 = 6;
constexpr Vec3 kZone{0, 2, 300};
constexpr Vec3 kMan{-200, 2, 0};
constexpr Vec3 kCash{-250, 2, 0};
constexpr Vec3 kFinish{-300, 2, 200};
// Where the race puts the aircraft back.
constexpr Vec3 kRaceStart{-1125, 2.03f, -827.9f};

class RaceTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        FieldLayout& f = fieldLayout();
        f.level5 = true;
        f.timed = true;
        f.missionTime = 100;
        f.zoneAt = kZone;
        f.things.push_back({"man", "boatMan", kMan, {2, 2, 2}});
        f.things.push_back({"cash", "popup", kCash, {2, 2, 2}});
        for (int i = 0; i < 6; ++i) {
            const std::string n = "race" + std::to_string(i);
            f.things.push_back(
                {n, "racePlane", {-400, 60, 100.0f * static_cast<float>(i)}, {2, 2, 2}, false});
            f.racePlanes.push_back(n);
        }
        f.things.push_back({"finish", "racePlaneLast", kFinish, {2, 2, 2}});
    }

    level5handler& l5() { return *level5handler::instance; }
    engine::WaypointMover& rival() { return *object("rival").get<engine::WaypointMover>(); }
    float fadeAlpha() { return object("fadingImg").get<engine::Image>()->color.a; }
    bool active(const char* name) { return object(name).activeSelf(); }
    int shownCountdown() {
        for (int i = 0; i < 4; ++i)
            if (active(("countDown" + std::to_string(i)).c_str())) return i;
        return -1;
    }
    template <class Pred> int framesUntil(Pred done, int cap) {
        int n = 0;
        while (!done() && n < cap) {
            frames(1);
            ++n;
        }
        EXPECT_LT(n, cap) << "never happened";
        return n;
    }

    /// "Level5": the timed flight lands in its zone, the phase picture shows, and 3 s
    /// later the rescue instruction holds the game at time scale 0.
    void landTimedFlight(int plane = 0) {
        load(plane, kLevel5);
        seconds(0.6f);
        placeAt({kZone.x, 2.2f, kZone.z});
        seconds(1.6f);
        ASSERT_TRUE(active("missionCompleteImg")) << "the timed landing was not handled";
        seconds(3.1f);
        ASSERT_TRUE(active("rescueBoatText"));
    }
    void startRescue(int plane = 0) {
        landTimedFlight(plane);
        l5().GotItFtn();
        frames(1);
    }
    void touch(Vec3 at) {
        placeAt(at);
        frames(3);
    }
    /// The man picked up: 3 s to the fade, 2.5 s of it, 5 s on the black to the countdown.
    void startRace(int plane = 0) {
        startRescue(plane);
        touch(kMan);
        framesUntil([this] { return shownCountdown() == 3; }, 60 * 12);
    }
    /// A failed mission stays failed: no fade, no countdown, no rival, no race start.
    void expectNoRace() {
        seconds(12);
        EXPECT_FALSE(active("fadingImg"));
        EXPECT_EQ(shownCountdown(), -1);
        EXPECT_FALSE(rival().moving());
        EXPECT_FALSE(active("race0"));
        EXPECT_GT(engine::distance(aircraft().transform().position(), kRaceStart), 100)
            << "put back for the race";
        EXPECT_TRUE(shown("failedDialogue"));
        EXPECT_FALSE(shown("gamePlay"));
        EXPECT_TRUE(Game_Manager::isFailed);
    }
    /// The countdown run out: the rival is off.
    void raceOn(int plane = 0) {
        startRace(plane);
        framesUntil([this] { return rival().moving(); }, 60 * 6);
    }
};

// ---- the rescue ---------------------------------------------------------------------------------

TEST_F(RaceTest, GotItStartsTheRescueWithTwoMinutesOnTheClock) {
    landTimedFlight();
    EXPECT_TRUE(Game_Manager::isComplete);
    EXPECT_TRUE(heli().mov_status);
    EXPECT_EQ(heli().missionCompleteCamera->transform().parent(), nullptr); // the landing let it go
    EXPECT_TRUE(active("greenPointer"));
    EXPECT_FALSE(active("purplePointer"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0);
    heli().isNatureLines = false;
    heli().speed = 0.05f;
    heli().Throttle->value = 0.4f;
    Game_Manager::isFailed = true; // whatever the landing left behind

    l5().GotItFtn();
    EXPECT_FALSE(Game_Manager::isComplete);
    EXPECT_FALSE(Game_Manager::isFailed);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
    EXPECT_FLOAT_EQ(roster().missionTime, 120);
    EXPECT_TRUE(roster().isTime_Based);
    EXPECT_TRUE(active("cylinder"));
    EXPECT_FALSE(active("greenPointer"));
    EXPECT_TRUE(active("xbtn1"));
    EXPECT_FALSE(active("arrowcube"));
    EXPECT_FALSE(active("rescueBoatText"));
    EXPECT_TRUE(shown("gamePlay"));
    EXPECT_TRUE(shown("joyStick"));
    EXPECT_FALSE(heli().islanded_Success);
    EXPECT_TRUE(heli().mCameraObj->enabled());
    EXPECT_FALSE(heli().cockpitCamera->enabled());
    EXPECT_FALSE(heli().missionCompleteCamera->enabled());
    EXPECT_EQ(heli().missionCompleteCamera->transform().parent(), &aircraft().transform());
    EXPECT_FALSE(heli().mov_status);
    EXPECT_FLOAT_EQ(heli().Throttle->value, 0);
    EXPECT_FLOAT_EQ(heli().speed, 0);
    EXPECT_TRUE(heli().isNatureLines);

    // The clock runs again, and standing in the landing zone does not land a second time.
    seconds(2);
    EXPECT_NEAR(roster().missionTime, 118, 0.05);
    EXPECT_FALSE(Game_Manager::isComplete);
    EXPECT_FALSE(shown("completeDialogue"));
}

TEST_F(RaceTest, GotItBringsBackTheEngineSoundsTheTimedLandingPaused) {
    MyAudioSettings::soundEffects = 1;
    load(0, kLevel5);
    frames(1);
    // An engine loop and a cockpit loop on the aircraft, in the sound player's two lists.
    auto& engineLoop = aircraft().add<engine::AudioSource>();
    auto& cockpitLoop = aircraft().add<engine::AudioSource>();
    for (engine::AudioSource* s : {&engineLoop, &cockpitLoop}) {
        s->clip = app::kit::clip("engine");
        s->loop = true;
        s->play();
    }
    PlaySound::instance->PlaneAudioSources.emplace_back(&engineLoop);
    PlaySound::instance->FlyAudioSources.emplace_back(&cockpitLoop);
    seconds(0.6f);
    placeAt({kZone.x, 2.2f, kZone.z});
    seconds(4.7f);
    ASSERT_TRUE(active("rescueBoatText"));
    EXPECT_TRUE(engineLoop.isPaused()) << "the landing's completion pauses the loops";
    EXPECT_TRUE(cockpitLoop.isPaused());

    l5().GotItFtn();
    EXPECT_TRUE(engineLoop.isPlaying());
    EXPECT_TRUE(cockpitLoop.isPlaying());

    // With the effects switched off they stay quiet.
    PlaySound::instance->flySound_Pause();
    MyAudioSettings::soundEffects = 0;
    l5().GotItFtn();
    EXPECT_TRUE(engineLoop.isPaused());
    EXPECT_TRUE(cockpitLoop.isPaused());
}

TEST_F(RaceTest, TheRescueClockRunningOutFailsTheMissionWithNoRevive) {
    startRescue();
    // No altitude limit in this mission: ten seconds above 50 raise nothing.
    heli().isTakeOff = true;
    heli().Throttle->value = 0.2f;
    heli().speed = 0.2f;
    placeAt({0, 60, 0});
    seconds(10);
    EXPECT_FALSE(active("alert_for_Altitude"));
    EXPECT_FALSE(active("alert_for_route"));
    EXPECT_FLOAT_EQ(HeliController::count_down, 10);

    freeze();
    placeAt({0, 2, 0});
    seconds(108);
    EXPECT_FALSE(Game_Manager::isFailed);
    EXPECT_FALSE(shown("failedDialogue"));
    seconds(2.2f);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_TRUE(shown("failedDialogue"));
    EXPECT_FALSE(shown("reviveDlg"));
    EXPECT_FALSE(revive().isCounter);

    // The mission is over: a pass at the man afterwards starts nothing of the race.
    touch(kMan);
    EXPECT_TRUE(active("man"));
    EXPECT_FALSE(active("missionCompleteImg"));
    EXPECT_TRUE(roster().isTime_Based);
    expectNoRace();
}

// A crash in the seconds after the pickup, and the revive declined: the fade to the race,
// already on its way, stops there, and the failed dialogue stays.
TEST_F(RaceTest, AFailureAfterThePickupStopsTheWayToTheRace) {
    startRescue();
    touch(kMan);
    ASSERT_FALSE(active("man"));
    ASSERT_FALSE(roster().isTime_Based);
    heli().mov_status = false;
    touch({0, 0.5f, 0});
    ASSERT_TRUE(crash().planeCrash);
    ASSERT_TRUE(shown("reviveDlg")) << "the clock stopped with time left: the revive is offered";
    seconds(3);
    EXPECT_FALSE(active("fadingImg")) << "no fade to the race over the revive offer";
    EXPECT_FLOAT_EQ(fadeAlpha(), 0);
    revive().videonotWatchedTest();
    frames(1);
    ASSERT_TRUE(shown("failedDialogue"));
    expectNoRace();
}

// The same crash, revived: the fade goes on from where it waited and the race starts.
TEST_F(RaceTest, ARevivedCrashAfterThePickupStillGoesOnToTheRace) {
    startRescue();
    touch(kMan);
    heli().mov_status = false;
    touch({0, 0.5f, 0});
    ASSERT_TRUE(shown("reviveDlg"));
    seconds(1);
    revive().playVideo(); // no ad network here: granted at once
    framesUntil([this] { return shownCountdown() == 3; }, 60 * 12);
    EXPECT_FALSE(crash().planeCrash);
    EXPECT_LT(engine::distance(aircraft().transform().position(), kRaceStart), 0.01f);
    EXPECT_FALSE(Game_Manager::isFailed);
}

TEST_F(RaceTest, TheBoatInstructionComesUpOnceWithin300UnitsOfTheBoat) {
    loadHeldAt({0, 2, 0}, kLevel5);
    const Vec3 boat = fieldLayout().boatAt;
    placeAt({boat.x, 2, boat.z - 300.5f});
    frames(3);
    EXPECT_FALSE(active("passinginstr"));
    // Not while the game stands still.
    engine::Time::timeScale = 0;
    placeAt({boat.x, 2, boat.z - 299.5f});
    frames(3);
    EXPECT_FALSE(active("passinginstr"));
    engine::Time::timeScale = 1;
    frames(1);
    EXPECT_TRUE(active("passinginstr"));
    // Nothing takes it down again.
    placeAt({0, 2, 0});
    frames(3);
    EXPECT_TRUE(active("passinginstr"));
}

// ---- the fade to the race -----------------------------------------------------------------------

TEST_F(RaceTest, TheFadeOutTakesTwoAndAHalfSecondsAndTheRaceStartsFiveSecondsLater) {
    startRescue(3);
    heli().landingDownGear(); // gear up for the flight out
    seconds(2.5f);
    ASSERT_FALSE(heli().isLandingGear);
    touch(kMan);
    EXPECT_FLOAT_EQ(fadeAlpha(), 0);
    framesUntil([] { return level5handler::fadeout; }, 60 * 4);
    // The request's own frame already took the first step.
    EXPECT_NEAR(fadeAlpha(), 0.4f / 60, 1e-6);

    const int fading = 1 + framesUntil([] { return !level5handler::fadeout; }, 60 * 4);
    EXPECT_NEAR(fading / 60.0f, 2.5f, 2.5f / 60.0f);
    EXPECT_GT(fadeAlpha(), 1);
    EXPECT_TRUE(active("fadingImg"));
    EXPECT_FALSE(heli().allowRotation);
    EXPECT_TRUE(heli().isLandingGear);
    EXPECT_FALSE(shown("gamePlay"));

    const int waiting = framesUntil([this] { return shownCountdown() == 3; }, 60 * 6);
    EXPECT_NEAR(waiting / 60.0f, 5, 1.5f / 60.0f);
    // The race start: the player's race objects, the aircraft back at its start, no clock.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(active(("racingPlane" + std::to_string(i)).c_str()), i == 3) << i;
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(active(("race" + std::to_string(i)).c_str())) << i;
    const Vec3 at = aircraft().transform().position();
    EXPECT_NEAR(at.x, kRaceStart.x, 1e-3);
    EXPECT_NEAR(at.y, kRaceStart.y, 1e-3);
    EXPECT_NEAR(at.z, kRaceStart.z, 1e-3);
    EXPECT_FLOAT_EQ(heli().speed, 0);
    EXPECT_FLOAT_EQ(heli().Throttle->value, 0);
    EXPECT_FLOAT_EQ(roster().missionTime, 0);
    EXPECT_FALSE(roster().isTime_Based);
    EXPECT_TRUE(shown("gamePlay"));
    EXPECT_TRUE(shown("joyStick"));
    EXPECT_TRUE(level5handler::fadein);

    // And the picture clears at the same rate.
    const float black = fadeAlpha();
    seconds(1);
    EXPECT_NEAR(fadeAlpha(), black - 0.4f, 0.01f);
    // It stops just below clear.
    seconds(3);
    EXPECT_LT(fadeAlpha(), 0);
    EXPECT_GT(fadeAlpha(), -0.01f);
}

TEST_F(RaceTest, TheCountdownRunsThreeTwoOneGoAndTheRivalStartsWhenGoHasFaded) {
    startRace();
    std::vector<int> order{shownCountdown()};
    bool rotationWithGo = false;
    while (rival().moving() == false && order.size() < 6) {
        ASSERT_TRUE(active("fadingImg")) << "the picture went before the rival";
        frames(1);
        const int now = shownCountdown();
        if (now != order.back()) {
            order.push_back(now);
            if (now == 0) rotationWithGo = heli().allowRotation;
            if (now == -1) {
                EXPECT_TRUE(rival().moving()) << "the rival waits for GO to fade";
            }
        }
        if (now > 0) {
            ASSERT_FALSE(heli().allowRotation) << "the aircraft stays level until GO";
        }
    }
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0, -1}));
    EXPECT_TRUE(rotationWithGo);
    EXPECT_FALSE(active("fadingImg"));
    // Each text is put away ready for another turn.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(object(("countDown" + std::to_string(i)).c_str()).get<engine::Text>()->color.a, 1)
            << i;
}

// ---- the rival ------------------------------------------------------------------------------------

struct SpeedCase {
    int waypoint;
    float speed; ///< negative: the mover keeps its own
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << "waypoint " << c.waypoint;
}

class RivalSpeed : public RaceTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(RivalSpeed, FollowsTheTableByWaypoint) {
    const SpeedCase& c = GetParam();
    loadHeldAt({0, 2, 0}, kLevel5);
    *fieldPtr<int32_t>(rival(), "currentWaypoint") = c.waypoint;
    rival().speed = 3.25f;
    frames(1);
    EXPECT_NEAR(rival().speed, c.speed < 0 ? 3.25f : c.speed, 1e-3) << "at waypoint " << c.waypoint;
}

INSTANTIATE_TEST_SUITE_P(Race, RivalSpeed,
                         ::testing::Values(SpeedCase{0, -1}, SpeedCase{1, 7}, SpeedCase{5, 7},
                                           SpeedCase{6, -1}, SpeedCase{7, 10}, SpeedCase{11, 10},
                                           SpeedCase{12, -1}, SpeedCase{13, 8.6667f}, SpeedCase{23, 15.3333f},
                                           SpeedCase{24, -1}, SpeedCase{25, 12.5f}, SpeedCase{30, 15},
                                           SpeedCase{35, 17.5f}, SpeedCase{36, -1}, SpeedCase{37, 18.5f},
                                           SpeedCase{47, 23.5f}));

TEST_F(RaceTest, ALostRaceFailsWithNoReviveOffered) {
    raceOn();
    while (rival().currentWaypoint() <= 46) {
        ASSERT_FALSE(Game_Manager::isFailed) << "at waypoint " << rival().currentWaypoint();
        ASSERT_LT(engine::Time::time, 200.0) << "the rival never got there";
        frames(1);
    }
    frames(1);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_TRUE(shown("failedDialogue"));
    EXPECT_FALSE(shown("reviveDlg"));
    EXPECT_FALSE(revive().isCounter);
    EXPECT_FALSE(shown("completeDialogue"));
    // Reaching the finish now changes nothing.
    touch(kFinish);
    EXPECT_FALSE(shown("completeDialogue"));
}

// ---- the race's end ------------------------------------------------------------------------------

TEST_F(RaceTest, TheRaceEndShowsTheCompleteDialogueAndPaysOnce) {
    engine::Prefs::setInt(keys::p_Cash, 500);
    engine::Prefs::setInt(keys::level_Unlocked, 3);
    load(0, kLevel5);
    frames(1);
    gm().current_Level = 5;
    Game_Manager::sprite_obj_count = 2; // collected on the timed flight: 3000
    seconds(0.6f);
    placeAt({kZone.x, 2.2f, kZone.z});
    seconds(4.7f);
    // The timed landing pays nothing yet.
    EXPECT_EQ(engine::Prefs::getInt(keys::p_Cash), 500);
    EXPECT_EQ(engine::Prefs::getInt(keys::level_Unlocked), 3);
    l5().GotItFtn();
    frames(1);
    touch(kCash);
    EXPECT_EQ(engine::Prefs::getInt(keys::p_Cash), 600);
    touch(kMan);
    framesUntil([this] { return rival().moving(); }, 60 * 20);
    EXPECT_FALSE(shown("completeDialogue"));
    const int wellDone = oneShots("Welldone");

    touch(kFinish);
    EXPECT_TRUE(shown("completeDialogue"));
    EXPECT_FALSE(shown("gamePlay"));
    EXPECT_FALSE(shown("joyStick"));
    EXPECT_EQ(object("cashEarned").get<engine::Text>()->text, "3000");
    // The rescue's cash pickup stays in the total.
    EXPECT_EQ(engine::Prefs::getInt(keys::p_Cash), 3600);
    EXPECT_EQ(Game_Manager::score, 3600);
    EXPECT_EQ(engine::Prefs::getInt(keys::level_Unlocked), 6);
    EXPECT_EQ(Game_Manager::current_Level_unlocked, 6);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
    seconds(1);
    EXPECT_EQ(oneShots("Welldone"), wellDone + 1);

    // Once: the flag stays up, the finish is touched again, the rival goes on past the end.
    touch({0, 2, 0});
    touch(kFinish);
    Game_Manager::isComplete = true;
    seconds(45);
    EXPECT_EQ(engine::Prefs::getInt(keys::p_Cash), 3600);
    EXPECT_EQ(oneShots("Welldone"), wellDone + 1);
    EXPECT_GT(rival().currentWaypoint(), 46);
    EXPECT_FALSE(shown("failedDialogue"));
    EXPECT_TRUE(shown("completeDialogue"));
}

// A crash in the rescue, the revive, and a stop in the landing zone well after the revive:
// the rescue has no landing to make, so nothing is completed, the clock can still fail the
// mission, and the race that follows ends at its finish, not at its start.
TEST_F(RaceTest, AfterARescueReviveAStopInTheZoneCompletesNothing) {
    startRescue();
    heli().Throttle->value = 0.5f;
    seconds(2);
    touch({0, 0.5f, 0});
    ASSERT_TRUE(shown("reviveDlg"));
    revive().playVideo(); // no ad network here: granted at once
    ASSERT_FALSE(crash().planeCrash);
    seconds(6); // past the 5 s after which a revive opens the landing again
    heli().Throttle->value = 0;
    heli().speed = 0;
    placeAt(kZone);
    seconds(3);
    EXPECT_FALSE(heli().islanded_Success);
    EXPECT_FALSE(Game_Manager::isComplete);
    EXPECT_FALSE(heli().mov_status);
    EXPECT_EQ(oneShots("LandedSuccessfully"), 1) << "only the timed flight's landing";

    touch(kMan);
    framesUntil([this] { return rival().moving(); }, 60 * 20);
    seconds(1);
    EXPECT_FALSE(Game_Manager::isComplete);
    EXPECT_FALSE(shown("completeDialogue"));
    EXPECT_FALSE(engine::Prefs::hasKey(keys::level_Unlocked));
    touch(kFinish);
    EXPECT_TRUE(shown("completeDialogue"));
}

TEST_F(RaceTest, ACompleteFlagBeforeTheRaceShowsNothing) {
    startRescue();
    Game_Manager::isComplete = true;
    seconds(1);
    EXPECT_FALSE(shown("completeDialogue"));
    EXPECT_FALSE(engine::Prefs::hasKey(keys::level_Unlocked));
}

} // namespace
