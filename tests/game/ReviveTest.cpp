// The revive: its checkpoints, its countdown and dialogue, and what a revive restores.
#include "TestField.h"

#include "engine/platform/Platform.h"

#include <cmath>
#include <limits>

using namespace gametest;
using engine::Vec3;

namespace {

// A scene name and a z along the route, with the checkpoint revivePoint must answer. An empty
// expect means no checkpoint at all: a scene without a route, a name in the wrong case ("level1")
// or a z that is not a number.
struct PointCase {
    const char* scene;
    float z;
    std::optional<Vec3> expect;
};

// Each route sends the aircraft back to the last checkpoint it passed; bounds belong to
// the first range that names them.
const PointCase kPoints[] = {
    {"Level1", 327, Vec3{0.21f, 9.3f, 87}},
    {"Level1", 330, Vec3{-2, -21, 327}},
    {"Level1", 438, Vec3{-2, -21, 327}},
    {"Level1", 500, Vec3{2, -28, 438}},
    {"Level1", 87, Vec3{0.21f, 9.3f, 87}},
    {"Level1", 10, Vec3{0.21f, 9.3f, 87}},
    {"Level2", 171, Vec3{-4, -21, 171}},
    {"Level2", 600, Vec3{-27, -56, 537}},
    {"Level2", 900, Vec3{-80, -79, 843}},
    {"Level2", -50, Vec3{-4, -21, 171}},
    {"Level3", 594, Vec3{-1, -22, 161}},
    {"Level3", 595, Vec3{-3, -52, 594}},
    {"Level3", 2000, Vec3{47, -85, 1043}},
    {"Level3", 0, Vec3{-1, -22, 161}},
    {"Level4", 121, Vec3{-786, 16, -335}},
    {"Level4", 122, Vec3{-644, 47, 121}},
    {"Level5", -400, Vec3{-786, 16, -335}},
    {"Level5", 0, Vec3{-786, 16, -335}},
    {"Menu", 300, std::nullopt},
    {"level1", 300, std::nullopt},
    {"Level1", std::numeric_limits<float>::quiet_NaN(), std::nullopt},
};

// A z exactly on a checkpoint's bound may still belong to the one before: in "Level1" 438 answers
// the point at 327, and 500 the point at 438. A z short of the first checkpoint (10, or -50 in
// "Level2") answers the first, so a crash right after the start still has somewhere to go.
TEST(RevivePoints, ByLevelAndLocalZ) {
    for (const PointCase& c : kPoints) {
        SCOPED_TRACE(std::string(c.scene) + " z " + std::to_string(c.z));
        const std::optional<Vec3> p = getPosition::revivePoint(c.scene, c.z);
        // Leaves the whole test on a mismatch, so below this both optionals hold a point or
        // neither does, and *c.expect can be read.
        ASSERT_EQ(p.has_value(), c.expect.has_value());
        if (p) {
            EXPECT_EQ(*p, *c.expect);
        }
    }
}

// The rescue of "Level5" goes back to the last point passed on its own way out to sea,
// along x -644; before the first, the first.
TEST(RevivePoints, OnTheRescuesWayOut) {
    // The bounds fall as on the routes: 500 still goes back to 300, and 501 to 500. Unlike
    // revivePoint, this one has an answer for every case here, a z that is not a number included:
    // the first point.
    const struct {
        float z;
        Vec3 expect;
    } cases[] = {
        {200, {-644, 20, 300}},
        {300, {-644, 20, 300}},
        {500, {-644, 20, 300}},
        {501, {-644, 20, 500}},
        {886, {-644, 18, 700}},
        {901, {-644, 16, 900}},
        {1300, {-644, 16, 900}},
        {-900, {-644, 20, 300}},
        {std::numeric_limits<float>::quiet_NaN(), {-644, 20, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("z " + std::to_string(c.z));
        EXPECT_EQ(getPosition::rescueRevivePoint(c.z), c.expect);
    }
}

// Failures are raised here in two ways: by setting Game_Manager::isFailed by hand, or by a real
// crash into a block. The crash helpers go in order, loadWithBlock before crashIntoBlock, which
// looks up the block by its name.
class ReviveTest : public FieldTest {
protected:
    engine::GameObject& dialogue() { return object("reviveDlg"); }
    // Full at 1; the countdown drains it by 0.3 a second.
    float ring() { return object("counterImg").get<engine::Image>()->fillAmount; }
    /// Start in "Level1" with a scenery block beside the aircraft to crash into.
    void loadWithBlock(Vec3 localStart) {
        // The origin is lifted by 30, so local and world positions differ: a local start of {0,
        // -10, 330} is {0, 20, 330} in the world. Checkpoints are local, and a test that mixed the
        // two up would fail.
        fieldLayout().routeOrigin = {0, 30, 0};
        const Vec3 at = fieldLayout().routeOrigin + localStart;
        fieldLayout().things.push_back({"Tower", "Environment", at + Vec3{30, 0, 0}, {4, 4, 4}});
        loadHeldAt(at);
        seconds(1.2f); // the crash rules have found the body
    }
    /// Touch the block: a ground crash.
    void crashIntoBlock() {
        freeze();
        placeAt(object("Tower").transform().position() + Vec3{-2.5f, 0, 0});
        frames(4);
    }
};

// A full ring at 0.3 a second lasts 1 / 0.3, about 3.33 s. The raised flag is taken back while the
// offer stands and raised again when the ring is empty, which is what lets the failed dialogue
// through.
TEST_F(ReviveTest, TheFirstFailureOffersTheReviveAndTheRingFailsAfterAboutThreeSeconds) {
    load();
    seconds(0.6f);
    Game_Manager::isFailed = true;
    frames(1);
    EXPECT_TRUE(revive().isCounter);
    EXPECT_TRUE(revive().isRevive);
    EXPECT_FALSE(Game_Manager::isFailed);
    EXPECT_TRUE(dialogue().activeSelf());
    EXPECT_FALSE(object("failedDialogue").activeSelf()); // waits for the offer

    seconds(3.2f);
    EXPECT_FALSE(Game_Manager::isFailed);
    EXPECT_TRUE(dialogue().activeSelf());
    // The extra 1/60 is the frame that opened the offer: 1 - 0.3 * 3.2167 leaves about 0.035, and
    // the next 0.2 s takes the ring past empty.
    EXPECT_NEAR(ring(), 1 - 0.3f * (3.2f + 1 / 60.0f), 0.01);
    seconds(0.2f);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_FALSE(dialogue().activeSelf());
    EXPECT_TRUE(object("failedDialogue").activeSelf());
    // Raised again every frame while the countdown stands.
    Game_Manager::isFailed = false;
    frames(1);
    EXPECT_TRUE(Game_Manager::isFailed);
}

TEST_F(ReviveTest, DecliningShowsTheFailure) {
    load();
    seconds(0.6f);
    Game_Manager::isFailed = true;
    seconds(1);
    revive().videonotWatchedTest();
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_FALSE(dialogue().activeSelf());
    frames(1);
    EXPECT_TRUE(object("failedDialogue").activeSelf());
}

TEST_F(ReviveTest, OnThePhoneTheButtonAloneGrantsNothing) {
    load();
    seconds(0.6f);
    Game_Manager::isFailed = true;
    seconds(1);
    // The platform kind is global, so it is switched for this one call and put back before any
    // check can fail.
    engine::Platform::setKind(engine::PlatformKind::Android);
    revive().playVideo();
    engine::Platform::setKind(engine::PlatformKind::Desktop);
    EXPECT_FALSE(revive().isCounter);
    EXPECT_TRUE(revive().isRevive);
    frames(2);
    EXPECT_FALSE(dialogue().activeSelf());
    EXPECT_FLOAT_EQ(ring(), 1);
    EXPECT_TRUE(object("failedDialogue").activeSelf());
}

TEST_F(ReviveTest, ACrashedAircraftComesBackLevelAndFlyingAtTheLastCheckpoint) {
    // The block stands off to the side in x, so the crash keeps local z 330, just past the
    // checkpoint at 327.
    loadWithBlock({0, -10, 330});
    crashIntoBlock();
    ASSERT_TRUE(crash().planeCrash);
    EXPECT_TRUE(dialogue().activeSelf());
    seconds(1);
    ASSERT_FALSE(body().isKinematic());
    // Run down from 10, so that the reset by the revive shows.
    HeliController::count_down = 3;

    revive().playVideo(); // the desktop grants it at once
    EXPECT_FALSE(Game_Manager::isFailed);
    EXPECT_FALSE(dialogue().activeSelf());
    EXPECT_FLOAT_EQ(ring(), 1);
    EXPECT_FALSE(revive().isRevive);
    EXPECT_FALSE(revive().isCounter);
    EXPECT_FLOAT_EQ(HeliController::count_down, 10);
    EXPECT_FALSE(crash().planeCrash);
    EXPECT_TRUE(crash().explodeOnce);
    EXPECT_TRUE(crash().forceAp);
    EXPECT_TRUE(aircraft().get<engine::BoxCollider>()->isTrigger);
    EXPECT_TRUE(object("cameraHelper").get<engine::CapsuleCollider>()->enabled());
    EXPECT_TRUE(crash().sF->enabled());
    EXPECT_EQ(engine::Prefs::getInt(keys::Failed), 0);
    EXPECT_FLOAT_EQ(heli().speed, 0.4f);
    EXPECT_FLOAT_EQ(heli().Throttle->value, 0.4f);
    EXPECT_FALSE(heli().isGravity);
    EXPECT_TRUE(heli().isNatureLines);
    EXPECT_EQ(heli().rot, Vec3(0, 0, 0));
    EXPECT_TRUE(body().isKinematic());
    EXPECT_FALSE(body().useGravity());
    EXPECT_EQ(body().velocity(), Vec3(0, 0, 0));
    EXPECT_EQ(aircraft().transform().localPosition, Vec3(-2, -21, 327));
    EXPECT_EQ(aircraft().transform().localEulerAngles(), Vec3(0, 0, 0));

    // The landing is re-armed five seconds after the video.
    heli().islanded_Success = false;
    // 4.9 s and then 0.2 s put the check on both sides of the five seconds. True is the armed
    // state here, which is why the flag is cleared by hand first.
    seconds(4.9f);
    EXPECT_FALSE(heli().islanded_Success);
    seconds(0.2f);
    EXPECT_TRUE(heli().islanded_Success);
}

TEST_F(ReviveTest, ARevivedAircraftThatCrashesAgainExplodesAndIsPushedAgain) {
    loadWithBlock({0, -10, 200});
    crashIntoBlock();
    ASSERT_EQ(oneShots("explosionSound"), 1);
    // The revive has to work from this state too, with the crash component disabled.
    seconds(1.5f); // the crash timer has switched the rules' own frame work off
    EXPECT_FALSE(crash().enabled());
    revive().playVideo();
    ASSERT_EQ(aircraft().transform().localPosition, Vec3(0.21f, 9.3f, 87));

    crashIntoBlock();
    EXPECT_TRUE(crash().planeCrash);
    EXPECT_EQ(oneShots("explosionSound"), 2);
    EXPECT_FALSE(crash().forceAp);
    EXPECT_FALSE(body().isKinematic());
    // The push shows as speed along z; forceAp, set again by the revive, is used up by it.
    EXPECT_GT(body().velocity().z, 2);
}

TEST_F(ReviveTest, OffTheRoutesTheAircraftStaysPutButIsLevelledAndStopped) {
    loadHeldAt({10, 20, 300}, 1); // "Menu" has no checkpoints
    seconds(1.2f);
    aircraft().transform().setLocalEulerAngles({20, 30, 10});
    body().setKinematic(false);
    body().setVelocity({1, 2, 3});
    Game_Manager::isFailed = true;
    frames(1);
    // Read after the frame, because the body is not kinematic and moves during it.
    const Vec3 at = aircraft().transform().position();
    revive().playVideo();
    EXPECT_EQ(aircraft().transform().position(), at);
    EXPECT_EQ(aircraft().transform().localEulerAngles(), Vec3(0, 0, 0));
    EXPECT_EQ(body().velocity(), Vec3(0, 0, 0));
    EXPECT_TRUE(body().isKinematic());
}

TEST_F(ReviveTest, WithNoClockTimeLeftTheFailureIsFinal) {
    // Set before load(), and the only difference from the first failure above, where the same flag
    // brings up the offer.
    fieldLayout().missionTime = 0;
    load();
    seconds(0.6f);
    Game_Manager::isFailed = true;
    frames(1);
    EXPECT_FALSE(revive().isCounter);
    EXPECT_FALSE(dialogue().activeSelf());
    EXPECT_TRUE(object("failedDialogue").activeSelf());
}

} // namespace
