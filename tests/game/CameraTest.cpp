// The follow cameras and the cockpit camera's field-of-view limits.
#include "cameras/CockpitCam.h"
#include "cameras/SmoothFollow.h"
#include "cameras/SmoothFollowBB.h"
#include "cameras/SmoothFollowBB1.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec3;

// Puts a camera and a target in a bare world. Tests place both, then run a single component's
// update by hand, so nothing else moves them between the steps.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.makeCurrent();
        engine::Time::reset();
    }
    void TearDown() override { world.clear(); }

    /// One after-update pass of `b` with this frame time.
    void late(engine::Behaviour& b, float dt) {
        // Frame time is a global that the components read, so it must be set before the call. No
        // world frame runs, which leaves the test in full control of the step.
        engine::Time::deltaTime = dt;
        b.lateUpdate();
    }

    engine::World world;
    // These two are created from `world` as members are initialised, in declaration order, so they
    // must stay below it.
    engine::GameObject& target = world.create("target");
    engine::GameObject& camera = world.create("camera");
};

void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, WithoutATargetNothingMoves) {
    camera.transform().setPosition({1, 2, 3});
    camera.transform().setEulerAngles({10, 20, 0});
    // Kept as a quaternion for an exact comparison, without a round trip through Euler angles.
    const engine::Quat turned = camera.transform().rotation();
    auto& follow = camera.add<SmoothFollow>();
    auto& bb = camera.add<SmoothFollowBB>();
    auto& bb1 = camera.add<SmoothFollowBB1>();
    // All three components share one camera with their targets unset, so a move by any of them
    // shows in the final position and rotation.
    for (engine::Behaviour* b : {static_cast<engine::Behaviour*>(&follow),
                                 static_cast<engine::Behaviour*>(&bb), static_cast<engine::Behaviour*>(&bb1)})
        late(*b, 0.1f);
    EXPECT_EQ(camera.transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(camera.transform().rotation(), turned);
}

// `turnedBy` is signed: from 359, a value of 1 means a heading of 0 and 2 means a heading of 1,
// the target's own.
struct TurnCase {
    const char* name;
    float dt;
    float turnedBy; // degrees from 359, the short way
};

class FollowTurns : public CameraTest, public ::testing::WithParamInterface<TurnCase> {};

// Heading factor 100 * dt * 0.5: half-way at dt 0.01, a snap at 0.1 or more.
TEST_P(FollowTurns, AcrossNorthTheShortWay) {
    const TurnCase& c = GetParam();
    target.transform().setPosition({0, 10, 0});
    target.transform().setEulerAngles({0, 1, 0});
    // Already 0.6 above the target and 2.3 behind it, the follow's defaults, so height easing adds
    // nothing and the turn is seen alone.
    camera.transform().setPosition({0, 10.6f, -2.3f});
    camera.transform().setEulerAngles({0, 359, 0});
    auto& follow = camera.add<SmoothFollow>();
    follow.target = &target;
    late(follow, c.dt);
    const float heading = camera.transform().eulerAngles().y;
    // Measured as a signed difference, which tells the directions apart: half-way by the short
    // route gives 1, while half-way by the long route would be heading 180 and give -179.
    EXPECT_NEAR(engine::DeltaAngle(359, heading), c.turnedBy, 1e-3);
    // Behind the target along that heading, at the eased height, looking at it.
    const float rad = heading * engine::kDeg2Rad;
    const Vec3 p = camera.transform().position();
    EXPECT_NEAR(p.x, -std::sin(rad) * 2.3f, 1e-3);
    EXPECT_NEAR(p.z, -std::cos(rad) * 2.3f, 1e-3);
    EXPECT_NEAR(engine::angleBetween(camera.transform().forward(), target.transform().position() - p), 0,
                0.05);
}

// The five-second frame makes the factor 100 * 5 * 0.5 = 250. It has to be limited to 1, so the
// result is the same 2 degrees as for the snap.
INSTANTIATE_TEST_SUITE_P(Follow, FollowTurns,
                         ::testing::Values(TurnCase{"halfWay", 0.01f, 1}, TurnCase{"snap", 0.1f, 2},
                                           TurnCase{"longFrame", 5, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CameraTest, ALongFrameSnapsHeightAndHeadingWithoutOvershoot) {
    target.transform().setPosition({50, 30, 80});
    target.transform().setEulerAngles({0, 120, 0});
    camera.transform().setPosition({0, 2, 0});
    auto& follow = camera.add<SmoothFollow>();
    follow.target = &target;
    follow.distance = 10;
    follow.height = 4;
    late(follow, 3);
    // The goal is 30 + 4 = 34. With the rate of two per second, three seconds give a factor of 6,
    // and without a limit the height would shoot to 2 + 32 * 6 = 194.
    EXPECT_NEAR(camera.transform().position().y, 34, 1e-4);
    EXPECT_NEAR(engine::DeltaAngle(120, camera.transform().eulerAngles().y), 0, 1e-3);
    // Another long frame changes nothing: it is where it wants to be.
    const Vec3 settled = camera.transform().position();
    late(follow, 3);
    expectNear(camera.transform().position(), settled);
}

TEST_F(CameraTest, HeightTrailsAtTwoPerSecond) {
    target.transform().setPosition({0, 20, 0});
    // Starts 20 below the wanted height of 20.6, so a fifth of the way is 4 and the result 4.6.
    camera.transform().setPosition({0, 0.6f, -2.3f});
    auto& follow = camera.add<SmoothFollow>();
    follow.target = &target;
    late(follow, 0.1f);
    // Lerp(0.6, 20.6, 0.2).
    EXPECT_NEAR(camera.transform().position().y, 4.6f, 1e-4);
}

TEST_F(CameraTest, RigidChaseSitsBehindAlongTheNoseLessTheOffset) {
    target.transform().setPosition({5, 2, 7});
    target.transform().setEulerAngles({0, 90, 0}); // nose along +x
    auto& bb = camera.add<SmoothFollowBB>();
    bb.target = &target;
    bb.distance = 10;
    // The offset is subtracted from the height, so a negative value raises the camera: 2 - (-3) =
    // 5. Along the nose it sits at 5 - 10 = -5, and the view back to the target is (10, -3, 0).
    bb.RotationY = -3;
    late(bb, 0.02f);
    expectNear(camera.transform().position(), {-5, 5, 7});
    EXPECT_NEAR(engine::angleBetween(camera.transform().forward(), Vec3{10, -3, 0}), 0, 0.05);
}

TEST_F(CameraTest, RigidLeadSitsAheadAndSevenBelow) {
    target.transform().setPosition({5, 20, 7});
    target.transform().setEulerAngles({0, 180, 0}); // nose along -z
    auto& bb1 = camera.add<SmoothFollowBB1>();
    bb1.target = &target;
    late(bb1, 0.02f);
    // With the default distance the camera is straight below the target, 20 - 7 = 13. Only its
    // position is checked, as the view there is vertical.
    expectNear(camera.transform().position(), {5, 13, 7});
    bb1.distance = 4;
    late(bb1, 0.02f);
    // Ahead means along the nose, here -z, so 7 - 4 = 3. From there the target lies 7 up and 4
    // back.
    expectNear(camera.transform().position(), {5, 13, 3});
    EXPECT_NEAR(engine::angleBetween(camera.transform().forward(), Vec3{0, 7, 4}), 0, 0.05);
}

TEST_F(CameraTest, CockpitFieldOfViewIsHeldInRange) {
    auto& cam = camera.add<engine::Camera>();
    auto& cc = camera.add<CockpitCam>();
    // Covers both sides of the default limits and the limits themselves: 0.2 rises to 1, 200 falls
    // to 179, while 1 and 179 stay as they are.
    const struct { float set, expect; } cases[] = {{0.2f, 1}, {1, 1}, {60, 60}, {179, 179}, {200, 179}};
    for (const auto& c : cases) {
        cam.fieldOfView = c.set;
        cc.update();
        EXPECT_FLOAT_EQ(cam.fieldOfView, c.expect) << c.set;
    }
    // The limits are changed after earlier updates, so they must be read anew on update and not
    // remembered from the start.
    cc.MinFOV = 30;
    cc.MaxFOV = 90;
    cam.fieldOfView = 10;
    cc.update();
    EXPECT_FLOAT_EQ(cam.fieldOfView, 30);
}

} // namespace
