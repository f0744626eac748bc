// The published stick, the cockpit yoke and the low-camera angle holder.
#include "Level1Fixture.h"

#include "aircraft/CamController.h"
#include "aircraft/Yoke.h"

using namespace gametest;
using engine::Vec3;

namespace {

class StickTest : public MissionTest {};

TEST_F(StickTest, PublishedPositionStaysCentredThroughALevel) {
    load();
    frames(1);
    // Full throttle and both axes held hard over, so a stick that published raw input would fail
    // on an early frame; 600 frames are ten seconds at 60 a second.
    setThrottle(1);
    engine::TouchInput::holdAxis("Horizontal", 1);
    engine::TouchInput::holdAxis("Vertical", -1);
    for (int i = 0; i < 600; ++i) {
        frames(1);
        ASSERT_EQ(Aircraft_Handle::position, engine::Vec2(0, 0)) << "frame " << i;
    }
}

TEST_F(StickTest, StickStartResetsTheHintState) {
    // Set to 1 before loading, so that the 0 read below has to be written while the level comes up
    // and cannot be a leftover default.
    engine::Prefs::setInt(keys::Demo, 1);
    load();
    seconds(0.6f); // the stick is shown, so it starts
    EXPECT_EQ(engine::Prefs::getInt(keys::Demo), 0);
    EXPECT_FALSE(shown("Hand_joystick"));
}

TEST_F(StickTest, YokeFollowsThePublishedPositionAndRestsWhenCentred) {
    load();
    engine::GameObject& o = world().create("yoke");
    o.transform().localPosition = {1, 2, 3};
    o.transform().setLocalEulerAngles({0, 30, 0});
    auto& y = o.add<Yoke>();
    // Kept before a frame has run, so the yoke is compared with the pose set above and not with
    // one it has already moved to.
    const engine::Quat initial = o.transform().localRotation;
    seconds(1);
    EXPECT_EQ(o.transform().localPosition, Vec3(1, 2, 3));
    EXPECT_NEAR(engine::angleBetween(o.transform().forward(), initial * Vec3::forward()), 0, 1e-3);
    EXPECT_EQ(fieldOf<Vec3>(y, "PitchAxis"), Vec3(0, 1, 0)) << "axes are normalised at start";

    Aircraft_Handle::position = {-1, 1};
    seconds(30);
    // The yoke rests at a height of 2, so a published y of 1 lifts it by 0.3.
    EXPECT_NEAR(o.transform().localPosition.get().y, 2.3f, 1e-3);
    // Stick left rolls the yoke by +30 degrees about its roll axis.
    EXPECT_NEAR(fieldOf<float>(y, "roll"), 30, 1e-2);
    // The position is static and outlives the test, so it must not stay at the corner for the next
    // one.
    Aircraft_Handle::ResetJoystick();
}

struct CamCase {
    float height;
    bool reset;
};

class CamHold : public MissionTest, public ::testing::WithParamInterface<CamCase> {};

TEST_P(CamHold, AnglesGoBackAtOrBelowHeight20) {
    load();
    engine::GameObject& cam = world().create("cam");
    cam.transform().localPosition = {0, 10, 0};
    cam.transform().setLocalEulerAngles({10, 20, 0});
    cam.add<CamController>();
    // This frame runs at height 10 with angles 10 and 20, the ones the reset cases expect back
    // after the pose is changed.
    frames(1);
    cam.transform().localPosition = {0, GetParam().height, 0};
    cam.transform().setLocalEulerAngles({40, 90, 5});
    frames(1);
    const Vec3 e = cam.transform().localEulerAngles();
    if (GetParam().reset) {
        EXPECT_NEAR(e.x, 10, 1e-3);
        EXPECT_NEAR(e.y, 20, 1e-3);
    } else {
        EXPECT_NEAR(e.x, 40, 1e-3);
        EXPECT_NEAR(e.y, 90, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Stick, CamHold,
                         ::testing::Values(CamCase{20, true}, CamCase{5, true}, CamCase{20.01f, false}));

} // namespace
