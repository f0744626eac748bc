// The level flow of scene "Level1": aircraft choice, energy, the intro, completion with
// its reward, failure with the revive arming, pause and the back key, the buttons.
#include "Level1Fixture.h"

#include "aircraft/plane_activator.h"
#include "cameras/SmoothFollow.h"
#include "engine/input/Joystick.h"
#include "engine/platform/Platform.h"
#include "missions/level5handler.h"

using namespace gametest;
using engine::Prefs;
using engine::Time;

namespace {

// Shared helpers for the flow tests: a count of one-shot plays by clip name, and a mission
// completion raised through the class-level fields instead of being flown.
class LevelFlowTest : public MissionTest {
protected:
    int sounds(const char* clip) { return audio().countOneShots(clip); }
    // The marker count is set before the frame that sees isComplete, because the reward is worked
    // out in that frame. One frame has already passed when this returns, so later timings count
    // from there.
    void complete(int markers) {
        Game_Manager::sprite_obj_count = markers;
        Game_Manager::isComplete = true;
        frames(1);
    }
};

// ---- aircraft choice -------------------------------------------------------------------

class AircraftChoice : public MissionTest, public ::testing::WithParamInterface<int> {};

TEST_P(AircraftChoice, NumbersFourToSixFlyTheLastModel) {
    const int number = GetParam();
    // Numbers 0 to 3 pick the model of the same number and 4, 5 and 6 all pick Aircraft4.
    const int slot = number <= 3 ? number : 4;
    load(number);
    frames(1);
    ASSERT_TRUE(gm().hel);
    EXPECT_EQ(gm().player->name, "Aircraft" + std::to_string(slot));
    EXPECT_TRUE(gm().hel->enabled());
    EXPECT_EQ(HeliController::instance.get(), gm().hel.get()) << "only the shown model claims the link";
    // The stored number is not the slot: 5 stays 5 although Aircraft4 flies, while 6 is brought
    // down to 4.
    EXPECT_EQ(gm().player_number, number == 6 ? 4 : number);
    // Checks all five models, so a second model left visible fails the test as surely as a missing
    // one.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shown(("Aircraft" + std::to_string(i)).c_str()), i == slot) << i;
    EXPECT_TRUE(shown(("conves" + std::to_string(slot)).c_str()) || !shown("gamePlay"));
}

// The end of Range is exclusive, so this runs the numbers 0 to 6.
INSTANTIATE_TEST_SUITE_P(LevelFlow, AircraftChoice, ::testing::Range(0, 7));

// ---- energy ----------------------------------------------------------------------------

struct EnergyCase {
    // One start of the mission: the energy saved beforehand, and the index and alert expected
    // after the first frame. With hasKey false nothing is saved and the saved value is ignored.
    const char* name;
    bool hasKey;
    int32_t saved;
    int32_t index;
    bool alert;
};

class Energy : public MissionTest, public ::testing::WithParamInterface<EnergyCase> {};

TEST_P(Energy, EachStartCostsOneBarAndAnEmptyMeterShowsTheAlert) {
    const EnergyCase& c = GetParam();
    // Has to be written before load(), since the start of the mission takes its bar from the saved
    // value.
    if (c.hasKey) Prefs::setInt(keys::health_Index, c.saved);
    load();
    frames(1);
    // A start takes one bar, so 10 gives 9 and 1 gives 0. An index of 0 still flies; -1 is the
    // empty state and goes no lower. A saved 15 ends at 10, not 14.
    EXPECT_EQ(Game_Manager::index, c.index);
    EXPECT_EQ(Prefs::getInt(keys::health_Index), c.index);
    EXPECT_EQ(shown("Alert"), c.alert);
    // With an index of -1 there is no bar to look up, and the lookup result is dereferenced
    // without a check.
    if (c.index >= 0) {
        EXPECT_TRUE(world().findAny("health" + std::to_string(c.index))->activeSelf());
    }

    // Full throttle for two seconds goes well past the half second the flight screen needs, so a
    // still aircraft or a hidden screen is due to the empty meter and not to an early look.
    setThrottle(1);
    seconds(2);
    EXPECT_EQ(shown("gamePlay"), !c.alert);
    EXPECT_EQ(shown("joyStick"), !c.alert);
    // With no energy the aircraft neither moves nor sounds.
    if (c.alert) {
        EXPECT_FLOAT_EQ(heli().speed, 0);
        EXPECT_TRUE(heli().engineAudio->mute);
    } else {
        EXPECT_GT(heli().speed, 0.1f);
    }
}

// The lambda turns each case's name into the test's suffix, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(LevelFlow, Energy,
                         ::testing::Values(EnergyCase{"freshStore", false, 0, 9, false},
                                           EnergyCase{"full", true, 10, 9, false},
                                           EnergyCase{"lastBar", true, 1, 0, false},
                                           EnergyCase{"empty", true, 0, -1, true},
                                           EnergyCase{"startedEmpty", true, -1, -1, true},
                                           EnergyCase{"overfull", true, 15, 10, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(LevelFlowTest, RestartAndGrantedBarEachCostABar) {
    load();
    frames(1);
    EXPECT_EQ(Prefs::getInt(keys::health_Index), 9);
    gm().onRestartClick();
    EXPECT_TRUE(shown("loading"));
    // The overlay is up as soon as the button is clicked, but the scene change needs a frame. The
    // second frame lets the reloaded mission run before its energy is read.
    frames(2);
    EXPECT_EQ(Prefs::getInt(keys::health_Index), 8);

    // A saved 0 means the next start finds nothing to take, which leads to the alert that the
    // granted bar then answers.
    Prefs::setInt(keys::health_Index, 0);
    gm().onRestartClick();
    frames(2);
    ASSERT_TRUE(shown("Alert"));
    gm().bonus_health_granted();
    // The grant stores 1 at once, before any reload. It does not add to the -1 left by the failed
    // start, which would give 0.
    EXPECT_EQ(Prefs::getInt(keys::health_Index), 1);
    frames(2);
    // The reloaded mission takes the granted bar and flies on 0.
    EXPECT_EQ(Prefs::getInt(keys::health_Index), 0);
    EXPECT_FALSE(shown("Alert"));
    seconds(1);
    EXPECT_TRUE(shown("gamePlay"));
}

// ---- intro -------------------------------------------------------------------------------

TEST_F(LevelFlowTest, FlightScreenComesInAfterHalfASecondWithTheVoicePrompts) {
    load();
    // 27 frames, just short of the 30 that make half a second. The next step adds 6 and lands at
    // 0.55 s, so the two checks enclose the moment the screen appears.
    seconds(0.45f);
    EXPECT_FALSE(shown("gamePlay"));
    EXPECT_FALSE(shown("joyStick"));
    seconds(0.1f);
    EXPECT_TRUE(shown("gamePlay"));
    EXPECT_TRUE(shown("joyStick"));
    EXPECT_TRUE(gm().play_anim->isPlaying("game_play"));
    EXPECT_EQ(sounds("increase_speed"), 1);
    EXPECT_EQ(sounds("follow_route_line"), 0);
    // Brings the total to 123 frames, about 2.05 s, by which time the second voice prompt has
    // followed the first.
    seconds(1.5f);
    EXPECT_EQ(sounds("follow_route_line"), 1);
    EXPECT_EQ(gm().current_level_text->text, "1");
}

TEST_F(LevelFlowTest, SeagullMissionHoldsTheFlightScreenAndSlowsTime) {
    load();
    // Set between the load and the first frame, so that frame already takes the seagull course and
    // writes the log line checked below.
    world().findAny("Game_Manager")->get<Game_Manager>()->isSegull_level = true;
    frames(1);
    EXPECT_TRUE(engine::Log::contains("gameplay"));
    // With the frame above this is 115 frames, about 1.92 s. The next step reaches 2.12 s, so the
    // main camera and its follow script must go off between those two times.
    seconds(1.9f);
    EXPECT_TRUE(gm().main_Camera->enabled());
    seconds(0.2f);
    EXPECT_FALSE(gm().main_Camera->enabled());
    EXPECT_FALSE(gm().main_Camera->gameObject().get<SmoothFollow>()->enabled());
    seconds(2.3f); // 4.42 s in
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    // Ends at about 4.62 s, so time must drop to half speed between 4.42 s and here.
    seconds(0.2f);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.5f);
    EXPECT_FALSE(shown("gamePlay"));
    EXPECT_EQ(sounds("increase_speed") + sounds("follow_route_line"), 0);
}

TEST_F(LevelFlowTest, ThrottleHintGivesWayToTheStickHint) {
    load();
    seconds(1.0f);
    setThrottle(0.8f);
    // Ends at 1.3 s: the throttle is already up, but the hint has not been checked yet, so Demo is
    // still 0. The next half second passes the check and moves Demo to 1.
    seconds(0.3f); // the hint is checked from 1.5 s on
    EXPECT_EQ(Prefs::getInt(keys::Demo), 0);
    seconds(0.5f);
    EXPECT_EQ(Prefs::getInt(keys::Demo), 1);
    EXPECT_FALSE(gm().handle_anim->activeSelf());
    EXPECT_TRUE(gm().hand->activeSelf());
    // The stick hint's clip is looked for one frame after Demo has changed.
    frames(1);
    EXPECT_TRUE(gm().play_anim->isPlaying("joystick_hand"));
    EXPECT_TRUE(shown("Hand_joystick"));
}

TEST_F(LevelFlowTest, StickHintWaitsForThePanelClip) {
    load();
    seconds(0.6f); // "game_play" runs until 1.0 s
    // Skips the throttle step by writing its result directly, at a moment when the panel clip
    // still has about 0.4 s to run.
    Prefs::setInt(keys::Demo, 1);
    frames(2);
    EXPECT_FALSE(gm().play_anim->isPlaying("joystick_hand"));
    // Ends at about 1.13 s, after the panel clip is over, so the waiting hint can take the
    // animation.
    seconds(0.5f);
    EXPECT_TRUE(gm().play_anim->isPlaying("joystick_hand"));
}

TEST_F(LevelFlowTest, SquareCheckpointPromptPlaysOnceWithin70Units) {
    load();
    frames(1);
    // The test makes its own checkpoint and links it by hand, so its distance to the aircraft is
    // under the test's control.
    engine::GameObject& square = world().create("squareCheckPoint");
    square.transform().localPosition = {0, 2, 100};
    gm().squareCheckPoint = &square;
    seconds(0.5f);
    EXPECT_EQ(sounds("pass_through_squares"), 0);
    // 60 units from the square at z 100, inside the 70 unit range. The aircraft then stays in
    // range for the last second, where a repeating prompt would raise the count.
    heli().transform().setPosition({0, 2, 40});
    seconds(0.5f);
    EXPECT_EQ(sounds("pass_through_squares"), 1);
    seconds(1);
    EXPECT_EQ(sounds("pass_through_squares"), 1);
}

// ---- completion ---------------------------------------------------------------------------

struct RewardCase {
    // Expected payout for a marker count. From 0 to 4 markers, cash is 1000 for each marker plus
    // 1000, and stars are half the markers, rounded down, plus one: 3 markers give 4000 and 2
    // stars. Counts outside that range give neither.
    const char* name;
    int markers;
    int32_t cash;
    int stars;
};

class RewardTable : public LevelFlowTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardTable, MarkersDecideCashStarsAndStarSounds) {
    const RewardCase& c = GetParam();
    // Saved before the load so the test can tell adding from overwriting: with three markers the
    // purse must read 4500, not 4000.
    Prefs::setInt(keys::p_Cash, 500);
    load();
    seconds(1);
    complete(c.markers);
    EXPECT_TRUE(shown("completeDialogue"));
    EXPECT_FALSE(shown("gamePlay"));
    EXPECT_FALSE(shown("joyStick"));
    EXPECT_EQ(gm().current_score, c.cash);
    EXPECT_EQ(gm().cashEarned->text, std::to_string(c.cash));
    EXPECT_EQ(Prefs::getInt(keys::p_Cash), 500 + c.cash);
    EXPECT_EQ(Game_Manager::score, 500 + c.cash);
    // The next level opens whatever the reward, even in the cases that pay nothing.
    EXPECT_EQ(Prefs::getInt(keys::level_Unlocked), 2);
    EXPECT_EQ(Game_Manager::current_Level_unlocked, 2);
    EXPECT_EQ(sounds("mission_complete"), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gm().stars_on_Complete[i]->activeSelf(), i < c.stars) << "star " << i;
    // Long enough for the last star sound and the well done voice, which comes at 0.96 s.
    seconds(1);
    EXPECT_EQ(sounds("star_Sound"), c.stars);
    EXPECT_EQ(sounds("Welldone"), 1);
}

INSTANTIATE_TEST_SUITE_P(LevelFlow, RewardTable,
                         ::testing::Values(RewardCase{"none", 0, 1000, 1}, RewardCase{"one", 1, 2000, 1},
                                           RewardCase{"two", 2, 3000, 2}, RewardCase{"three", 3, 4000, 2},
                                           RewardCase{"four", 4, 5000, 3}, RewardCase{"seven", 7, 0, 0},
                                           RewardCase{"negative", -1, 0, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(LevelFlowTest, StarSoundsAndWellDoneFollowTheirDelays) {
    load();
    seconds(1);
    complete(4);
    // Star sounds 0.1, 0.5 and 0.7 s after the completion, well done at 0.96 s.
    const struct {
        float at;
        int stars;
        int welldone;
    } steps[] = {{0.05f, 0, 0}, {0.15f, 1, 0}, {0.45f, 1, 0}, {0.55f, 2, 0},
                 {0.75f, 3, 0}, {0.93f, 3, 0}, {1.0f, 3, 1}};
    // complete() has already stepped one frame, so the clock starts at one frame and not at zero.
    float t = 1.0f / 60.0f;
    for (const auto& s : steps) {
        // The small tolerance absorbs rounding in the summed frame times. Three frames make 0.05
        // s; a sum a hair below that would otherwise add a fourth frame and shift the check.
        while (t < s.at - 1e-4f) {
            frames(1);
            t += 1.0f / 60.0f;
        }
        EXPECT_EQ(sounds("star_Sound"), s.stars) << "at " << s.at;
        EXPECT_EQ(sounds("Welldone"), s.welldone) << "at " << s.at;
    }
}

TEST_F(LevelFlowTest, CompletionIsHandledOncePerSceneLoad) {
    load();
    seconds(1);
    complete(0);
    const int32_t cash = Prefs::getInt(keys::p_Cash);
    // Raises the flag a second time in the same scene. Neither the purse nor the sound count may
    // move.
    Game_Manager::isComplete = true;
    seconds(1);
    EXPECT_EQ(Prefs::getInt(keys::p_Cash), cash);
    EXPECT_EQ(sounds("mission_complete"), 1);
    // A new load handles it again.
    gm().onRestartClick();
    frames(2);
    seconds(1);
    complete(0);
    EXPECT_EQ(Prefs::getInt(keys::p_Cash), cash + 1000);
}

TEST_F(LevelFlowTest, LevelUnlockedIsNeverLowered) {
    Prefs::setInt(keys::level_Unlocked, 5);
    load();
    seconds(1);
    complete(0);
    EXPECT_EQ(Prefs::getInt(keys::level_Unlocked), 5);
    // The saved value keeps the higher 5, but the class-level field still takes the 2 that this
    // completion opens, so the two can differ.
    EXPECT_EQ(Game_Manager::current_Level_unlocked, 2);
}

TEST_F(LevelFlowTest, NothingIsHandledWhilePausedOrWithBothFlags) {
    load();
    seconds(1);
    gm().onPauseClick();
    EXPECT_FLOAT_EQ(Time::timeScale, 0);
    // Frames still run at time scale 0, so the flag is seen but left pending. It is not lost: the
    // first frame after the resume handles it.
    Game_Manager::isComplete = true;
    frames(10);
    EXPECT_FALSE(shown("completeDialogue"));
    gm().onResumeClick();
    frames(1);
    EXPECT_TRUE(shown("completeDialogue"));

    // Starts over with a new game inside one test. TearDown comes first because SetUp builds the
    // new game before the pointer lets go of the old one.
    TearDown();
    SetUp();
    load();
    seconds(1);
    // With both flags up neither outcome wins, and no dialogue or sound follows.
    Game_Manager::isComplete = true;
    Game_Manager::isFailed = true;
    frames(10);
    EXPECT_FALSE(shown("completeDialogue"));
    EXPECT_FALSE(shown("failedDialogue"));
    EXPECT_EQ(sounds("mission_complete") + sounds("mission_failed"), 0);
}

// ---- failure -------------------------------------------------------------------------------

TEST_F(LevelFlowTest, FirstFailureWithClockTimeArmsTheReviveAndShowsTheFailureAfterIt) {
    load();
    seconds(1);
    // The first failure with clock time left is turned into a revive offer: within one frame the
    // game lowers isFailed again and starts the countdown.
    Game_Manager::isFailed = true;
    frames(1);
    getPosition& revive = *getPosition::instance1;
    EXPECT_TRUE(revive.isCounter);
    EXPECT_TRUE(revive.isRevive);
    EXPECT_FALSE(Game_Manager::isFailed);
    // The revive offer is up while its ring runs down; the failure waits for it.
    EXPECT_TRUE(shown("reviveDlg"));
    EXPECT_FALSE(shown("failedDialogue"));
    EXPECT_EQ(sounds("mission_failed"), 0);
    // Outlasts the countdown, which then raises isFailed itself. That second failure gets no new
    // offer and goes to the failure dialogue.
    seconds(3.5f);
    EXPECT_FALSE(shown("reviveDlg"));
    EXPECT_TRUE(shown("failedDialogue"));
    EXPECT_FALSE(shown("gamePlay"));
    EXPECT_EQ(sounds("mission_failed"), 1);
    // Raised again and again by the spent countdown: handled once per load, so nothing more.
    seconds(1);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_EQ(sounds("mission_failed"), 1);
}

TEST_F(LevelFlowTest, NoClockTimeLeavesTheFailureRaised) {
    load();
    seconds(1);
    // Zero clock time rules out the offer, so the same frame shows the dialogue and the flag stays
    // up.
    plane_activator::instance->missionTime = 0;
    Game_Manager::isFailed = true;
    frames(1);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_FALSE(getPosition::instance1->isCounter);
    EXPECT_TRUE(shown("failedDialogue"));
}

TEST_F(LevelFlowTest, FailureWaitsWhileTheReviveDialogueIsUp) {
    load();
    seconds(1);
    // Puts the dialogue up by hand, without its countdown, to isolate one rule: a failure arriving
    // under it is noted in isFailedOnce but not shown.
    gm().reviveDlg->setActive(true);
    Game_Manager::isFailed = true;
    frames(1);
    EXPECT_FALSE(shown("failedDialogue"));
    EXPECT_TRUE(gm().isFailedOnce);
    gm().reviveDlg->setActive(false);
    Game_Manager::isFailed = true; // the countdown ran out
    frames(1);
    EXPECT_TRUE(shown("failedDialogue"));
}

TEST_F(LevelFlowTest, FailureRaisedWhilePausedIsHandledOnTheFirstFrameAfter) {
    load();
    seconds(1);
    plane_activator::instance->missionTime = 0; // no revive offer in between
    backKey();
    ASSERT_TRUE(Game_Manager::isPause);
    Game_Manager::isFailed = true;
    frames(5);
    EXPECT_FALSE(shown("failedDialogue"));
    // The click itself shows nothing; the failure kept from the pause is handled by the next
    // frame's update.
    gm().onResumeClick();
    EXPECT_FALSE(shown("failedDialogue"));
    frames(1);
    EXPECT_TRUE(shown("failedDialogue"));
}

// ---- pause and the back key -----------------------------------------------------------------

struct BackKeyCase {
    // The name is both the test suffix and, for "alertUp", a switch in the test body. setUp runs
    // after a second of play, immediately before the key press.
    const char* name;
    void (*setUp)();
    bool pauses;
};

class BackKey : public LevelFlowTest, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(BackKey, TogglesPauseOnlyWhenNothingElseHoldsTheGame) {
    const BackKeyCase& c = GetParam();
    // This case cannot use setUp, which runs after the load: the energy has to be saved before the
    // mission starts.
    if (std::string(c.name) == "alertUp") Prefs::setInt(keys::health_Index, 0);
    load();
    seconds(1);
    c.setUp();
    // Read after setUp, so the purchase case compares against its own 0.002 and proves that the
    // key leaves it alone.
    const float scale = Time::timeScale;
    // Covers a key-down and a key-up frame. One press must toggle once, so the release must not
    // undo the pause.
    backKey();
    EXPECT_EQ(Game_Manager::isPause, c.pauses);
    EXPECT_EQ(shown("pauseDialogue"), c.pauses);
    if (!c.pauses) {
        EXPECT_FLOAT_EQ(Time::timeScale, scale);
        return;
    }
    EXPECT_FLOAT_EQ(Time::timeScale, 0);
    EXPECT_FALSE(shown("gamePlay"));
    EXPECT_FALSE(shown("joyStick"));
    EXPECT_TRUE(heli().engineAudio->isPaused());
    EXPECT_EQ(sounds("buttonClickSound"), 1);

    backKey();
    EXPECT_FALSE(Game_Manager::isPause);
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(shown("pauseDialogue"));
    EXPECT_TRUE(shown("gamePlay"));
    EXPECT_TRUE(shown("joyStick"));
    // Resuming plays the panel's entry clip again, as at the start of the mission.
    EXPECT_TRUE(gm().play_anim->isPlaying("game_play"));
    EXPECT_FALSE(heli().engineAudio->isPaused());
}

// The flag cases raise their flag with no frame in between, so the key is refused on the flag
// alone, before any dialogue is up. Likewise a time scale of 0.002 is enough without a dialogue
// object.
INSTANTIATE_TEST_SUITE_P(
    LevelFlow, BackKey,
    ::testing::Values(BackKeyCase{"flying", [] {}, true},
                      BackKeyCase{"complete", [] { Game_Manager::isComplete = true; }, false},
                      BackKeyCase{"failed", [] { Game_Manager::isFailed = true; }, false},
                      BackKeyCase{"alertUp", [] {}, false},
                      BackKeyCase{"purchaseDialogue", [] { Time::timeScale = 0.002f; }, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(LevelFlowTest, PauseButtonOnlyPauses) {
    load();
    seconds(1);
    gm().onPauseClick();
    EXPECT_TRUE(Game_Manager::isPause);
    EXPECT_TRUE(shown("pauseDialogue"));
    // A second press unpauses the flag and nothing else: resume is its own button.
    gm().onPauseClick();
    EXPECT_FALSE(Game_Manager::isPause);
    EXPECT_TRUE(shown("pauseDialogue"));
    EXPECT_FLOAT_EQ(Time::timeScale, 0);
}

TEST_F(LevelFlowTest, EverySecondPauseCountsTowardAnInterstitial) {
    engine::GameObject& adObj = world().create("GoogleAdMobController");
    // Must be marked before load(), which would otherwise destroy the object with the old scene
    // and leave _instance dangling.
    world().dontDestroyOnLoad(adObj);
    GoogleAdMobController::_instance = &adObj.add<GoogleAdMobController>();
    load();
    seconds(1);
    for (int i = 1; i <= 3; ++i) {
        gm().onPauseClick();
        gm().onResumeClick();
        // The counter goes up by one for each pause and resume pair.
        EXPECT_EQ(GoogleAdMobController::_instance->pauseCounter, i);
    }
}

TEST_F(LevelFlowTest, MenuAndNextLoadTheirScenesBehindTheLoadingOverlay) {
    load();
    seconds(1);
    gm().onNextClick();
    EXPECT_TRUE(Game_Manager::isLevel_Continue);
    EXPECT_TRUE(shown("loading"));
    // The click shows only the overlay; the new scene is active after the next frame.
    frames(1);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Level2");

    // A new game also clears isLevel_Continue, so the check at the end sees what the menu click
    // set and not a leftover from the next button.
    TearDown();
    SetUp();
    load();
    seconds(1);
    gm().onMenuClick();
    frames(1);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Menu");
    EXPECT_TRUE(Game_Manager::isLevel_Continue);
}

// ---- the rescue-and-race scene -------------------------------------------------------------

// "Level5" stood in for by the Level1 set-up, a timed clock, the mission's two pictures and
// a rival on a path.
void buildRaceScene(engine::World& w) {
    app::buildLevel1Parked(w);
    w.findAny("plane_activator")->get<plane_activator>()->isTime_Based = true;
    auto& l5 = w.create("level5handler").add<level5handler>();
    engine::GameObject& img = w.create("missionCompleteImg");
    // Both pictures start hidden, so finding one later means the mission has shown it.
    img.setActive(false);
    engine::GameObject& text = w.create("rescueBoatText");
    text.setActive(false);
    l5.missionCompleteImg = &img;
    l5.rescueBoatText = &text;
    auto& rival = w.create("racePlane").add<engine::WaypointMover>();
    // Sixty points 10 units apart along z, from 0 to 590 at height 50. At speed 10 the rival takes
    // about a second for each.
    for (int i = 0; i < 60; ++i) rival.waypoints.push_back({0, 50, 10.0f * static_cast<float>(i)});
    rival.speed = 10;
}

class RaceScene : public LevelFlowTest {
protected:
    // SetUp calls this virtually, so the override is in force when the game is built. It keeps the
    // parked Level1 of the base list and replaces index 6, the place of "Level5".
    std::vector<engine::SceneEntry> sceneList() override {
        auto list = LevelFlowTest::sceneList();
        list[6].build = buildRaceScene;
        return list;
    }
    engine::WaypointMover& rival() { return *world().findAny("racePlane")->get<engine::WaypointMover>(); }
};

TEST_F(RaceScene, TimedCompletionGoesOnToTheBoatWithoutSaving) {
    load(0, 6);
    seconds(1);
    complete(2);
    EXPECT_TRUE(shown("missionCompleteImg"));
    EXPECT_FALSE(shown("completeDialogue"));
    EXPECT_FALSE(shown("gamePlay"));
    // On a timed mission the completion is only the halfway point, so no reward or unlock may be
    // written yet; even the keys must be absent.
    EXPECT_FALSE(engine::Prefs::hasKey(keys::p_Cash));
    EXPECT_FALSE(engine::Prefs::hasKey(keys::level_Unlocked));
    // After the picture gives way to the boat text, time stands still until something sets the
    // scale again.
    seconds(3);
    EXPECT_FALSE(shown("missionCompleteImg"));
    EXPECT_TRUE(shown("rescueBoatText"));
    EXPECT_FLOAT_EQ(Time::timeScale, 0);
}

TEST_F(RaceScene, RivalPastWaypoint46FailsTheRace) {
    load(0, 6);
    seconds(1);
    rival().startMoving();
    // Steps a frame at a time and requires no failure while the index is 46 or less. The loop ends
    // on the frame it becomes 47, and the race must be lost by that same frame.
    while (rival().currentWaypoint() <= 46) {
        ASSERT_FALSE(Game_Manager::isFailed) << "at waypoint " << rival().currentWaypoint();
        frames(1);
    }
    EXPECT_TRUE(Game_Manager::isFailed);
}

} // namespace

// The brake held with a finger when the pause hides the flight screen: the brake lets go
// then, instead of staying on under the pause dialogue and after the resume.
TEST_F(LevelFlowTest, PausingWithTheBrakeHeldReleasesIt) {
    load();
    seconds(3);
    engine::GameObject* pad = world().find("pressed");
    ASSERT_TRUE(pad) << "the brake button is out on the ground";
    // Taken while the button is visible, because the same point is used to lift the finger after
    // the pause has hidden it.
    const engine::Vec2 at = pad->get<engine::RectTransform>()->canvasRect().center();
    // Finger 7 stays down through the pause and the resume; it is lifted only at the end.
    engine::UiInput::pointerDown(7, at);
    frames(2);
    ASSERT_TRUE(fieldOf<bool>(heli(), "buttonHold"));
    gm().onPauseClick();
    EXPECT_FALSE(shown("pressed"));
    // No frame has been stepped since the click, so the release must happen as the screen is
    // hidden and not in a later update.
    EXPECT_FALSE(fieldOf<bool>(heli(), "buttonHold"));
    gm().onResumeClick();
    seconds(2);
    // The finger is still down, but the returning button must not take it as a new press.
    EXPECT_FALSE(fieldOf<bool>(heli(), "buttonHold"));
    engine::UiInput::pointerUp(7, at);
    EXPECT_FALSE(fieldOf<bool>(heli(), "buttonHold"));
}

// The controls answer where they stand from the frame the flight screen shows, while its
// "game_play" clip still runs: at the start and after each resume. A drag on the throttle
// where it rests, and a press on the stick, take effect at once.
TEST_F(LevelFlowTest, TheControlsAnswerWhileTheFlightScreenComesIn) {
    load();
    // The entry clip is over by now, so the rectangles below are the resting places. They are kept
    // by value and stay usable after the scene is loaded again.
    seconds(3);
    const engine::Rect rest = throttle().gameObject().get<engine::RectTransform>()->canvasRect();
    const engine::Rect stickRest = world().find("joyStick")->get<engine::RectTransform>()->canvasRect();
    auto answers = [&](const char* when, int frame) {
        // The controls are looked up on every call, since the second load replaces the scene and
        // its objects.
        engine::Slider& thr = throttle();
        engine::Joystick* pad = world().find("joyStick")->getInChildren<engine::Joystick>();
        ASSERT_TRUE(pad);
        const engine::Vec2 a = rest.center();
        // Starts low each time so that every frame proves its own drag. The finger ends 0.3 of the
        // height above the centre, about 0.8 on the slider; a drag that merely added to 0.1 would
        // reach about 0.4 and fail.
        setThrottle(0.1f);
        engine::UiInput::pointerDown(1, a);
        engine::UiInput::pointerMove(1, {a.x, a.y + rest.h * 0.3f});
        engine::UiInput::pointerUp(1, {a.x, a.y + rest.h * 0.3f});
        EXPECT_GT(thr.value, 0.75f) << "the throttle, frame " << frame << " " << when;
        engine::UiInput::pointerDown(2, stickRest.center());
        EXPECT_TRUE(pad->held()) << "the stick, frame " << frame << " " << when;
        engine::UiInput::pointerUp(2, stickRest.center());
    };
    gm().onPauseClick();
    frames(10);
    gm().onResumeClick();
    ASSERT_TRUE(gm().play_anim->isPlaying("game_play"));
    // Checks before stepping, so the first round comes straight after the resume click. Forty
    // frames are about 0.67 s, which covers the half-second clip and a little beyond.
    for (int i = 0; i < 40; ++i, frames(1)) answers("after the resume", i);

    load();
    // The limit of 60 frames makes a screen that never appears fail at the check below instead of
    // looping forever.
    for (int frame = 0; frame < 60 && !shown("gamePlay"); ++frame) frames(1);
    ASSERT_TRUE(shown("gamePlay"));
    ASSERT_TRUE(gm().play_anim->isPlaying("game_play"));
    for (int i = 0; i < 40; ++i, frames(1)) answers("at the start", i);
}
