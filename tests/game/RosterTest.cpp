// The roster, the take-off handling, the mission clock and the spinners.
#include "TestField.h"

#include "aircraft/Rotate_propeller_new.h"

using namespace gametest;
using engine::Time;

namespace {

// The test cases share this empty fixture so that the parameterised ones can add their own
// parameter type to it.
class RosterTest : public FieldTest {};

// The parameter is the aircraft number handed to load. Range leaves out its end, so the numbers
// run from 0 to 6 over five models.
class ModelChoice : public RosterTest, public ::testing::WithParamInterface<int> {};

// Numbers 4, 5 and 6 all fly model 4.
TEST_P(ModelChoice, ShowsOnlyThatModelItsCanvasAndCameras) {
    const int n = GetParam();
    const int slot = n >= 4 ? 4 : n;
    // Set before load, because buildTestField copies the flag into the roster; without it the
    // chosen model's clock text would stay off and the Score check would fail.
    fieldLayout().timed = true;
    load(n);
    frames(1);
    for (int i = 0; i < 5; ++i) {
        const std::string k = std::to_string(i);
        EXPECT_EQ(object(("Aircraft" + k).c_str()).activeSelf(), i == slot) << "model " << i;
        EXPECT_EQ(object(("conves" + k).c_str()).activeSelf(), i == slot) << "canvas " << i;
        // Each model's clock is in its canvas; the roster switches on the chosen one's text.
        EXPECT_EQ(object(("Score" + k).c_str()).get<engine::Text>()->enabled(), i == slot) << "clock " << i;
    }
    EXPECT_EQ(fieldOf<int32_t>(roster(), "score_Index"), slot);

    // The camera button cycles the chosen set, and only when allowed.
    const std::string set = "cam" + std::to_string(slot) + "_";
    auto camShown = [&](int j) { return object((set + std::to_string(j)).c_str()).activeSelf(); };
    // isCam_switch has not been set yet, so this press must leave the set as built, with camera 0
    // on.
    roster().switching_Cam();
    EXPECT_TRUE(camShown(0));
    EXPECT_FALSE(camShown(1));
    roster().isCam_switch = true;
    // Three presses go from camera 0 to 1, to 2 and round to 0 again. Looking at all three cameras
    // after each press proves that the one left behind is switched off.
    for (int expect : {1, 2, 0}) {
        roster().switching_Cam();
        for (int j = 0; j < 3; ++j) EXPECT_EQ(camShown(j), j == expect) << "after cycling to " << expect;
    }
}

INSTANTIATE_TEST_SUITE_P(Roster, ModelChoice, ::testing::Range(0, 7));

// Number 9 picks no slot, so the roster has neither a model to show nor a camera set, and must
// cope with both.
TEST_F(RosterTest, ANumberOffTheRosterChangesNoModel) {
    load(9);
    frames(1);
    // Every model stays as built: hidden, since none is chosen.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(object(("Aircraft" + std::to_string(i)).c_str()).activeSelf()) << "model " << i;
    roster().isCam_switch = true;
    roster().switching_Cam(); // no camera set: nothing to cycle
}

struct TakeOffCase {
    int scene;
    float speed, height;
    bool expect;
};

class TakeOff : public RosterTest, public ::testing::WithParamInterface<TakeOffCase> {};

// On from the start in the runway missions; on the long flights once truly airborne.
TEST_P(TakeOff, BySceneThenBySpeedAndHeight) {
    const TakeOffCase& c = GetParam();
    loadHeldAt({0, c.height, 0}, c.scene);
    // Written after the load, on the aircraft the scene has just built; the frames that follow let
    // the handling read it together with the height.
    heli().speed = c.speed;
    frames(3);
    EXPECT_EQ(heli().isTakeOff, c.expect);
}

// Scenes 2 and 4 expect take-off even at speed 0. In 5 and 6 both limits are strict and both must
// be passed: speed 0.31 at height 20 counts but 0.3 does not, and height 5.1 at speed 0.5 counts
// but 5 does not.
INSTANTIATE_TEST_SUITE_P(Roster, TakeOff,
                         ::testing::Values(TakeOffCase{2, 0, 2, true}, TakeOffCase{4, 0, 2, true},
                                           TakeOffCase{5, 0, 2, false}, TakeOffCase{6, 0, 20, false},
                                           TakeOffCase{5, 0.31f, 20, true}, TakeOffCase{5, 0.3f, 20, false},
                                           TakeOffCase{6, 0.5f, 5, false}, TakeOffCase{6, 0.5f, 5.1f, true}));

TEST(ClockText, RoundsHalvesToEven) {
    // The halves tell rounding to even from rounding up: 2.5 gives 2, where rounding up would give
    // 3. The -0.4 case pins that a clock just past zero shows no minus sign.
    const struct {
        float left;
        const char* text;
    } cases[] = {{60, "Time : 60 Sec"},  {0.4f, "Time : 0 Sec"}, {0.5f, "Time : 0 Sec"},
                 {1.5f, "Time : 2 Sec"}, {2.5f, "Time : 2 Sec"}, {3.5f, "Time : 4 Sec"},
                 {3.6f, "Time : 4 Sec"}, {-0.4f, "Time : 0 Sec"}};
    for (const auto& c : cases) EXPECT_EQ(plane_activator::timeText(c.left), c.text) << c.left;
}

class Clock : public RosterTest {
protected:
    void SetUp() override {
        RosterTest::SetUp();
        fieldLayout().timed = true;
    }
    // Needs a loaded scene. Score0 is the clock of model 0, the one a plain load() flies.
    engine::Text& text() { return *object("Score0").get<engine::Text>(); }
};

TEST_F(Clock, ShowsTheTimeLeftAndRunsOnRealTime) {
    fieldLayout().missionTime = 30;
    load();
    frames(1);
    EXPECT_EQ(text().fontSize, 30);
    EXPECT_TRUE(text().enabled());
    seconds(2);
    // The single frame run after the load counts too, hence the extra 1/60: 30 - 2 - 0.017 leaves
    // 27.983, which the text rounds to 28.
    EXPECT_NEAR(roster().missionTime, 30 - 2 - 1 / 60.0f, 1e-3);
    EXPECT_EQ(text().text, "Time : 28 Sec");
    Time::timeScale = 0.5f; // slow motion: the clock keeps real time
    seconds(2);
    EXPECT_NEAR(roster().missionTime, 26 - 1 / 60.0f, 1e-3);
    Time::timeScale = 2;
    seconds(2);
    EXPECT_NEAR(roster().missionTime, 24 - 1 / 60.0f, 1e-3);
}

TEST_F(Clock, PausedItNeitherRunsNorFails) {
    fieldLayout().missionTime = 1;
    load();
    // Leaves 0.4 seconds, far less than the five-second pause, so a clock that ran on while paused
    // would fail the mission.
    seconds(0.6f);
    Time::timeScale = 0;
    Game_Manager::isPause = true;
    seconds(5);
    EXPECT_NEAR(roster().missionTime, 0.4f, 1e-3);
    EXPECT_FALSE(Game_Manager::isFailed);
    Time::timeScale = 1;
    Game_Manager::isPause = false;
    seconds(0.5f);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_TRUE(object("failedDialogue").activeSelf());
    EXPECT_FALSE(revive().isCounter); // no time left: no revive
}

TEST_F(Clock, RunningOutInSlowMotionWaitsForNormalSpeed) {
    fieldLayout().missionTime = 0.5f;
    load();
    frames(1);
    Time::timeScale = 0.5f;
    seconds(1);
    // A second of real time takes the clock from about 0.483 to -0.517, yet the failure is held
    // back while the time scale is 0.5.
    EXPECT_LT(roster().missionTime, 0);
    EXPECT_FALSE(Game_Manager::isFailed);
    const std::string shown = text().text;
    Time::timeScale = 1;
    frames(2);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_EQ(text().text, shown); // the text stopped with the clock
}

TEST_F(Clock, RunningOutAfterTheLandingDoesNotFail) {
    fieldLayout().missionTime = 0.5f;
    load();
    frames(1);
    // Set with about 0.48 seconds left, so the clock would otherwise run out within the next
    // second.
    Game_Manager::isComplete = true;
    seconds(1);
    EXPECT_FALSE(Game_Manager::isFailed);
}

TEST_F(RosterTest, AnUntimedMissionHidesTheClockText) {
    load();
    frames(2);
    EXPECT_FALSE(object("Score0").get<engine::Text>()->enabled());
    EXPECT_FLOAT_EQ(roster().missionTime, 60);
}

// The boost panel's dialogue switches the clock on in a mission that started without one:
// the player must then see it count down before it can fail the mission.
TEST_F(RosterTest, AClockSwitchedOnLaterShowsItsTextToo) {
    fieldLayout().missionTime = 20;
    load();
    frames(2);
    roster().isTime_Based = true;
    seconds(1);
    engine::Text& clock = *object("Score0").get<engine::Text>();
    EXPECT_TRUE(clock.enabled());
    EXPECT_TRUE(object("Score0").activeSelf());
    EXPECT_EQ(clock.text, "Time : 19 Sec");
}

TEST(Spinner, TurnsAboutTheFirstAxisSetUntilTheCrashIsSaved) {
    engine::Prefs::openMemory();
    engine::World w;
    w.makeCurrent();
    // x goes before y and y before z, so with two flags set just the earlier axis turns. The angle
    // is 5 degrees an update times 3 updates, 15, with no frame time in it.
    const struct {
        bool x, y, z;
        engine::Vec3 expect;
    } cases[] = {{true, true, false, {15, 0, 0}},
                 {false, true, true, {0, 15, 0}},
                 {false, false, true, {0, 0, 15}},
                 {false, false, false, {0, 0, 0}}};
    for (const auto& c : cases) {
        engine::GameObject& o = w.create("rotor");
        auto& r = o.add<Rotate_propeller_new>();
        r.speed_Rot = 5;
        r.x = c.x;
        r.y = c.y;
        r.z = c.z;
        // Put to 1 first so that start has something to clear; left at 1, it would keep the
        // updates below from turning the rotor.
        engine::Prefs::setInt(keys::Failed, 1);
        r.start(); // saves "Failed" 0
        for (int i = 0; i < 3; ++i) r.update();
        const engine::Vec3 e = o.transform().localEulerAngles();
        // DeltaAngle gives the signed difference from 0, so an angle read back just under 360
        // still compares as close to 0.
        EXPECT_NEAR(engine::DeltaAngle(0, e.x), c.expect.x, 1e-3);
        EXPECT_NEAR(engine::DeltaAngle(0, e.y), c.expect.y, 1e-3);
        EXPECT_NEAR(engine::DeltaAngle(0, e.z), c.expect.z, 1e-3);
        engine::Prefs::setInt(keys::Failed, 1);
        r.update();
        EXPECT_NEAR(engine::DeltaAngle(0, o.transform().localEulerAngles().x), c.expect.x, 1e-3);
    }
    w.clear();
    engine::Prefs::close();
}

} // namespace
