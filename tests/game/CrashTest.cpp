// The crash and pickup rules: what a contact of the aircraft means by the tag it touched.
#include "TestField.h"

#include "aircraft/RotateProperller.h"
#include "missions/level5handler.h"

using namespace gametest;
using engine::Vec3;

namespace {

// Moves the aircraft onto tagged objects and reads the outcome from flags, saved values, sounds
// and object states. Each test fills fieldLayout() before the scene is loaded, then places the
// aircraft by hand and runs a few frames so that the contact is reported. Scenery and water end
// the mission, while pickups and race planes act until a crash has happened. Some results sit in
// statics such as Game_Manager::isFailed and level5handler::fadeout, which belong to no single
// scene object.
class CrashTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        fieldLayout().missionTime = 0; // no revive offer: every failure is final
    }
    /// Hold the aircraft at 20, next to a block of scenery, once the rules know the body.
    void ready(bool waitForBody = true) {
        // The tower's centre is 30 away from the starting point, so nothing touches until
        // touchTower() moves the aircraft to 2.5 short of that centre.
        fieldLayout().things.push_back({"Tower", "Environment", {30, 20, 0}});
        loadHeldAt({0, 20, 0});
        // The crash rules get hold of the body some time after loading: not yet at 0.5 s, but by
        // 1.2 s. A crash before that neither falls nor is pushed.
        if (waitForBody) seconds(1.2f);
    }
    void touchTower() {
        placeAt({27.5f, 20, 0});
        frames(4);
    }
    int splashes() {
        int n = 0;
        // The world's list can still hold objects already marked destroyed, so those are left out
        // of the count.
        for (const auto& o : world().objects())
            if (!o->destroyed() && o->name == "waterImpact(Clone)") ++n;
        return n;
    }
};

TEST_F(CrashTest, TouchingSceneryExplodesOncePushesOnceAndIgnoresWhatFollows) {
    ready();
    touchTower();
    EXPECT_TRUE(crash().planeCrash);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_TRUE(object("failedDialogue").activeSelf());
    EXPECT_EQ(engine::Prefs::getInt(keys::Failed), 1);
    EXPECT_FALSE(collisionDetect::isWaterDetected);
    EXPECT_EQ(oneShots("explosionSound"), 1);
    // The explosion clears this latch, which is what keeps a second touch silent. After a water
    // crash it is still true, because nothing exploded.
    EXPECT_FALSE(crash().explodeOnce);
    EXPECT_FALSE(crash().forceAp);
    EXPECT_FALSE(crash().sF->enabled());
    EXPECT_FALSE(object("plane_Shadow").activeSelf());
    // Scenery turns the aircraft's trigger collider into a solid one; the water test checks that
    // water does not.
    EXPECT_FALSE(aircraft().get<engine::BoxCollider>()->isTrigger);
    // Gravity has it, and the push of 15000 over one 0.02 s step moved 100 kg at 3 per second.
    EXPECT_FALSE(body().isKinematic());
    EXPECT_TRUE(body().useGravity());
    EXPECT_NEAR(body().velocity().z, 3, 0.5);
    EXPECT_LT(body().velocity().y, 0);

    // A second touch after leaving: ignored.
    body().setKinematic(true);
    placeAt({0, 20, 0});
    frames(3);
    // With the speed cleared, any z velocity after the next touch could come only from a second
    // push.
    body().setVelocity({});
    touchTower();
    EXPECT_EQ(oneShots("explosionSound"), 1);
    EXPECT_NEAR(body().velocity().z, 0, 1e-3);
    EXPECT_EQ(splashes(), 0);
}

TEST_F(CrashTest, WaterTakesTheAircraftWithASplashAndASmallPush) {
    ready();
    // Far from the tower at x 30, so the crash flags come from the water and not from scenery.
    placeAt({600, 0.98f, 0});
    frames(1);
    // Noted before the remaining frames, in which the push and gravity move the aircraft on while
    // the splash stays where it was made.
    const Vec3 at = aircraft().transform().position();
    frames(3);
    EXPECT_TRUE(crash().planeCrash);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_TRUE(collisionDetect::isWaterDetected);
    EXPECT_EQ(engine::Prefs::getInt(keys::Failed), 1);
    EXPECT_EQ(oneShots("explosionSound"), 0);
    EXPECT_TRUE(crash().explodeOnce);
    EXPECT_FALSE(crash().forceAp);
    EXPECT_FALSE(object("plane_Shadow").activeSelf());
    EXPECT_FALSE(crash().sF->enabled());
    for (const auto& comp : object("cameraHelper").components())
        if (auto* col = dynamic_cast<engine::Collider*>(comp.get())) {
            EXPECT_FALSE(col->enabled());
        }
    EXPECT_TRUE(aircraft().get<engine::BoxCollider>()->isTrigger); // the water leaves it be
    EXPECT_FALSE(body().isKinematic());
    // 2000 over one step moves 100 kg at 0.4 a second; the water's friction takes some back.
    EXPECT_GT(body().velocity().z, 0.1f);
    EXPECT_LE(body().velocity().z, 0.401f);

    // Several frames in the water must still give one splash. The assertion also ends the test
    // before a missing splash could be dereferenced.
    ASSERT_EQ(splashes(), 1);
    engine::GameObject* splash = world().findAny("waterImpact(Clone)");
    EXPECT_TRUE(splash->activeSelf());
    EXPECT_NEAR(splash->transform().position().x, at.x, 0.05);
    EXPECT_NEAR(splash->transform().position().y, at.y + 0.3f, 0.05);
    EXPECT_NEAR(splash->transform().position().z, at.z, 0.05);
}

TEST_F(CrashTest, BeforeTheBodyIsKnownACrashRaisesTheFlagsButNeitherFallsNorPushes) {
    ready(false);
    seconds(0.5f);
    touchTower();
    EXPECT_TRUE(crash().planeCrash);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_EQ(engine::Prefs::getInt(keys::Failed), 1);
    EXPECT_EQ(oneShots("explosionSound"), 1);
    EXPECT_TRUE(body().isKinematic());
    EXPECT_EQ(body().velocity(), Vec3(0, 0, 0));
}

TEST_F(CrashTest, TheCrashTimerSwitchesItsOwnFrameWorkOffAfterASecond) {
    ready();
    touchTower();
    // touchTower() has already run four frames, so a little more than 0.9 s may have passed since
    // the contact. This check and the next lie on either side of the one-second mark.
    seconds(0.9f);
    EXPECT_TRUE(crash().enabled());
    seconds(0.2f);
    EXPECT_FALSE(crash().enabled());
    EXPECT_FLOAT_EQ(crash().t, 0);
}

TEST_F(CrashTest, ThePropellerStopsOnceTheCrashIsSaved) {
    ready();
    engine::Transform& prop = object("propeller").transform();
    const float before = prop.localEulerAngles().z;
    frames(3);
    // Three frames of 24 degrees make 72. DeltaAngle keeps that true across the full turn: from
    // 350 to 62 is also 72.
    EXPECT_NEAR(engine::DeltaAngle(before, prop.localEulerAngles().z), 72, 1e-3); // 24 a frame
    touchTower();
    // The frames inside touchTower() outlast the contact, so this is already the resting angle and
    // can be compared exactly.
    const float stopped = prop.localEulerAngles().z;
    frames(5);
    EXPECT_FLOAT_EQ(prop.localEulerAngles().z, stopped);
}

TEST_F(CrashTest, EachCashPickupAddsAHundredAndHidesItself) {
    fieldLayout().level5 = true;
    // The pickups stand 10 apart along z, so each placement below touches one of them.
    for (int i = 0; i < 3; ++i)
        fieldLayout().things.push_back(
            {"cash" + std::to_string(i), "popup", {-30, 20, 10.0f * i}, {2, 2, 2}});
    engine::Prefs::setInt(keys::p_Cash, 50);
    loadHeldAt({0, 20, 0});
    for (int i = 0; i < 3; ++i) {
        placeAt({-30, 20, 10.0f * i});
        frames(3);
    }
    // The saved 50 plus three times 100.
    EXPECT_EQ(engine::Prefs::getInt(keys::p_Cash), 350);
    EXPECT_EQ(oneShots("collectSound"), 3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(object(("cash" + std::to_string(i)).c_str()).activeSelf());
    EXPECT_TRUE(object("popupImg").activeSelf());
    // The first pickup's own hiding comes a second after it.
    seconds(0.95f);
    EXPECT_FALSE(object("popupImg").activeSelf());
    EXPECT_FALSE(Game_Manager::isFailed);
}

TEST_F(CrashTest, CashNearTheTopDoesNotWrapRound) {
    fieldLayout().level5 = true;
    fieldLayout().things.push_back({"cash", "popup", {-30, 20, 0}, {2, 2, 2}});
    // Adding 100 would give 2147483700, which is 53 more than a 32-bit int holds, so the sum has
    // to stop at 2147483647.
    engine::Prefs::setInt(keys::p_Cash, 2147483600);
    loadHeldAt({-30, 20, 0});
    frames(3);
    EXPECT_EQ(engine::Prefs::getInt(keys::p_Cash), 2147483647);
}

TEST_F(CrashTest, AfterACrashPickupsAndRacePlanesAreIgnored) {
    fieldLayout().level5 = true;
    fieldLayout().things.push_back({"cash", "popup", {-30, 20, 0}, {2, 2, 2}});
    fieldLayout().things.push_back({"last", "racePlaneLast", {-30, 20, 20}, {2, 2, 2}});
    ready();
    touchTower();
    // Either contact would have had an effect before the crash: the first would add cash, the
    // second would complete the mission.
    placeAt({-30, 20, 0});
    frames(3);
    placeAt({-30, 20, 20});
    frames(3);
    EXPECT_EQ(engine::Prefs::getInt(keys::p_Cash), 0);
    EXPECT_TRUE(object("cash").activeSelf());
    EXPECT_FALSE(Game_Manager::isComplete);
}

TEST_F(CrashTest, RacePlanesAreCountedInOrderAndTheLastCompletes) {
    fieldLayout().level5 = true;
    // Only race0 starts out visible (the last field is true for i == 0). Touching a race plane
    // hides it and shows the next name in racePlanes.
    for (int i = 0; i < 3; ++i)
        fieldLayout().things.push_back(
            {"race" + std::to_string(i), "racePlane", {-30, 20, 10.0f * i}, {2, 2, 2}, i == 0});
    fieldLayout().racePlanes = {"race0", "race1", "race2"};
    fieldLayout().things.push_back({"finish", "racePlaneLast", {-30, 20, 60}, {2, 2, 2}});
    loadHeldAt({0, 20, 0});
    level5handler& l5 = *level5handler::instance;
    placeAt({-30, 20, 0});
    frames(3);
    EXPECT_EQ(l5.racePlaneCounter, 1);
    EXPECT_FALSE(object("race0").activeSelf());
    EXPECT_TRUE(object("race1").activeSelf());
    placeAt({-30, 20, 10});
    frames(3);
    placeAt({-30, 20, 20});
    frames(3);
    // Past the last one: it hides, none shows, and the count still goes up.
    EXPECT_EQ(l5.racePlaneCounter, 3);
    EXPECT_FALSE(object("race2").activeSelf());
    EXPECT_EQ(oneShots("collectSound"), 3);
    // Running out of race planes does not complete the mission; that takes the contact with the
    // racePlaneLast object.
    EXPECT_FALSE(Game_Manager::isComplete);
    placeAt({-30, 20, 60});
    frames(3);
    EXPECT_TRUE(Game_Manager::isComplete);
    EXPECT_FALSE(Game_Manager::isFailed);
}

TEST_F(CrashTest, PickingUpTheManStopsTheClockAndFadesToTheRace) {
    fieldLayout().level5 = true;
    fieldLayout().timed = true;
    // Replaces the 0 from SetUp, so that time is left on the clock when the man is reached.
    fieldLayout().missionTime = 100;
    fieldLayout().things.push_back({"man", "boatMan", {-30, 20, 0}, {2, 2, 2}});
    level5handler::fadeout = false;
    loadHeldAt({0, 20, 0});
    seconds(0.6f);
    placeAt({-30, 20, 0});
    frames(3);
    EXPECT_FALSE(roster().isTime_Based);
    EXPECT_TRUE(object("missionCompleteImg").activeSelf());
    EXPECT_FALSE(object("gamePlay").activeSelf());
    EXPECT_FALSE(object("joyStick").activeSelf());
    EXPECT_FALSE(object("man").activeSelf());
    EXPECT_EQ(oneShots("collectSound"), 1);
    // Together with the 0.2 s below this brackets the fade, which starts three seconds after the
    // pickup.
    seconds(2.9f);
    EXPECT_FALSE(level5handler::fadeout);
    seconds(0.2f);
    EXPECT_TRUE(level5handler::fadeout);
    EXPECT_FALSE(object("missionCompleteImg").activeSelf());
    // The flag is static and would otherwise stay set for whatever test runs next.
    level5handler::fadeout = false;
}

} // namespace
