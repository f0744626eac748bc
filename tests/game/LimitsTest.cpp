// The route and altitude limits: off-route volumes, the altitude limit and the route
// distance, with their shared countdown and warnings.
#include "TestField.h"

using namespace gametest;
using engine::Vec3;

namespace {

class LimitsTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        // No clock time: a failure is final and shows at once, no revive offer between.
        fieldLayout().missionTime = 0;
    }
    bool alert() { return object("alert_for_route").activeSelf(); }
    bool altitudeAlert() { return object("alert_for_Altitude").activeSelf(); }
    std::string warning() { return object("counter_val").get<engine::Text>()->text; }
    bool warningShown() { return object("counter_val").get<engine::Text>()->enabled(); }
    /// Fly straight and level at 2 units a second.
    void cruise() {
        heli().Throttle->value = 0.2f;
        heli().speed = 0.2f;
    }
};

TEST_F(LimitsTest, StayingInAnOffRouteVolumeFailsAfterTenSeconds) {
    fieldLayout().volumeAt = Vec3{0, 20, 0};
    loadHeldAt({0, 20, 0});
    frames(2);
    EXPECT_TRUE(heli().is_box_Trig);
    EXPECT_TRUE(alert());
    EXPECT_EQ(oneShots("out_of_route"), 1);
    seconds(9.8f);
    EXPECT_FALSE(Game_Manager::isFailed);
    EXPECT_EQ(heli().counter_text->text, "00");
    seconds(0.3f);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_FALSE(alert());
    EXPECT_FLOAT_EQ(HeliController::count_down, 0);
    EXPECT_TRUE(heli().failDelay);
    EXPECT_TRUE(object("failedDialogue").activeSelf());
    seconds(5.1f);
    EXPECT_FALSE(heli().failDelay);
}

TEST_F(LimitsTest, LeavingTheVolumeResetsTheCountdown) {
    fieldLayout().volumeAt = Vec3{0, 20, 0};
    loadHeldAt({0, 20, 0});
    seconds(4);
    EXPECT_NEAR(HeliController::count_down, 6, 0.05);
    EXPECT_EQ(heli().counter_text->text, "06");
    placeAt({200, 20, 0});
    frames(3);
    EXPECT_FLOAT_EQ(HeliController::count_down, 10);
    EXPECT_FALSE(alert());
    EXPECT_FALSE(heli().is_box_Trig);
    placeAt({0, 20, 0});
    seconds(9.5f);
    EXPECT_FALSE(Game_Manager::isFailed);
}

TEST_F(LimitsTest, AboveTheLimitInsideAVolumeTheCountdownRunsTwiceAsFast) {
    fieldLayout().volumeAt = Vec3{0, 60, 20};
    fieldLayout().volumeSize = {100, 60, 100};
    load();
    frames(1);
    cruise();
    placeAt({0, 60, 0});
    seconds(2);
    EXPECT_TRUE(altitudeAlert());
    // The altitude half starts with the first height sample above, up to 0.1 s late.
    EXPECT_NEAR(HeliController::count_down, 10 - 2 - 1.95f, 0.1);
    // Below the limit but still inside: the countdown goes on at the volume's rate.
    placeAt({0, 45, heli().transform().position().z});
    seconds(1);
    EXPECT_FALSE(altitudeAlert());
    EXPECT_TRUE(alert());
    EXPECT_NEAR(HeliController::count_down, 10 - 2 - 1.95f - 1.05f, 0.1);
    placeAt({0, 60, heli().transform().position().z});
    seconds(2.8f);
    EXPECT_TRUE(Game_Manager::isFailed);
}

TEST_F(LimitsTest, AboveTheLimitAloneTheCountdownRunsAndDroppingBelowResetsIt) {
    load();
    frames(1);
    cruise();
    placeAt({0, 60, 0});
    seconds(3);
    EXPECT_TRUE(altitudeAlert());
    EXPECT_TRUE(alert());
    EXPECT_NEAR(HeliController::count_down, 7, 0.15); // from the first sample above
    placeAt({0, 40, heli().transform().position().z});
    seconds(0.2f);
    EXPECT_FALSE(altitudeAlert());
    EXPECT_FALSE(alert());
    EXPECT_FLOAT_EQ(HeliController::count_down, 10);
}

TEST_F(LimitsTest, LevelFiveHasNoAltitudeLimitAndNoOffRouteVolumes) {
    fieldLayout().volumeAt = Vec3{0, 60, 0};
    load(0, 6);
    frames(1);
    ASSERT_EQ(engine::SceneManager::activeSceneName(), "Level5");
    cruise();
    heli().isTakeOff = true;
    placeAt({0, 60, 0});
    seconds(12);
    EXPECT_FALSE(altitudeAlert());
    EXPECT_FALSE(alert());
    EXPECT_FALSE(heli().is_box_Trig);
    EXPECT_FLOAT_EQ(HeliController::count_down, 10);
    EXPECT_FALSE(Game_Manager::isFailed);
}

TEST_F(LimitsTest, TheRouteDistanceWarnsTwiceThenFailsPastFiveAccumulated) {
    fieldLayout().boundry_val = 100;
    loadHeldAt({150, 20, 0});
    heli().counter_val->text = "";
    // One frame time (1/60 s) accumulates per 0.1 s sample: a unit every 6 s.
    seconds(5.7f);
    EXPECT_TRUE(warningShown());
    EXPECT_EQ(warning(), "");
    seconds(0.7f);
    EXPECT_EQ(warning(), "Move Back To Mission");
    seconds(6);
    EXPECT_EQ(warning(), "Mission Will Be Failed In Few Seconds ");
    seconds(17.2f);
    EXPECT_FALSE(Game_Manager::isFailed);
    seconds(0.9f);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_EQ(warning(), "Mission Failed ");
    EXPECT_TRUE(heli().failDelay);
}

TEST_F(LimitsTest, BackOnTheRouteTheWarningHidesButTheTimeIsKept) {
    fieldLayout().boundry_val = 100;
    loadHeldAt({150, 20, 0});
    seconds(13);
    ASSERT_EQ(warning(), "Mission Will Be Failed In Few Seconds ");
    placeAt({50, 20, 0});
    seconds(0.2f);
    EXPECT_FALSE(warningShown());
    seconds(20);
    const float kept = fieldOf<float>(heli(), "boundry_alarming");
    EXPECT_NEAR(kept, 13.0f / 6, 0.05);
    // A later excursion resumes from there, with its warning showing.
    placeAt({150, 20, 0});
    seconds(0.2f);
    EXPECT_TRUE(warningShown());
    seconds(17.5f);
    EXPECT_TRUE(Game_Manager::isFailed);
}

TEST_F(LimitsTest, WithoutABoundaryEverySampleCountsAsOutside) {
    loadHeldAt({0, 20, 0.5f});
    seconds(1);
    EXPECT_GT(fieldOf<float>(heli(), "boundry_alarming"), 0.1f);
}

TEST_F(LimitsTest, ARevivePutsTheCountdownBackButNotTheRouteTime) {
    fieldLayout().missionTime = 60;
    fieldLayout().volumeAt = Vec3{0, 20, 0};
    fieldLayout().boundry_val = 100;
    fieldLayout().routeCentre = {0, 20, 150};
    loadHeldAt({0, 20, 0});
    seconds(10.2f);
    // The countdown ran out: the revive is offered, and its countdown holds the volume's off.
    ASSERT_TRUE(revive().isCounter);
    const float routeTime = fieldOf<float>(heli(), "boundry_alarming");
    EXPECT_GT(routeTime, 1.5f);
    seconds(1);
    EXPECT_FLOAT_EQ(HeliController::count_down, 0);
    revive().playVideo();
    EXPECT_FLOAT_EQ(HeliController::count_down, 10);
    EXPECT_GE(fieldOf<float>(heli(), "boundry_alarming"), routeTime);
}

} // namespace
