// Tilt steering in the input layer: the device's orientation read as the screen is held,
// the axes it gives against the level the player set (dead zone, full tilt, clamping,
// which way is which), calibration, invert pitch, and giving way to a finger on the stick.
#include "engine/input/Tilt.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct TiltFixture : ::testing::Test {
    void SetUp() override {
        Log::setEcho(false);
        Screen::width = 1280;
        Screen::height = 720;
        TouchInput::resetAll();
        UiInput::reset();
        TiltInput::reset();
        TiltInput::setAccess(TiltAccess::None);
    }
    void TearDown() override {
        TouchInput::resetAll();
        UiInput::reset();
        TiltInput::reset();
        TiltInput::setAccess(TiltAccess::None);
    }
    static Vec2 axes() { return {TouchInput::getAxis("Horizontal"), TouchInput::getAxis("Vertical")}; }
    /// A phone in landscape (its top on the left, screen angle 90) held tipped back from
    /// flat by `pitch` and banked right by `bank`: deviceorientation gives beta = bank and
    /// gamma = -pitch for that hold.
    static void hold(float bank, float pitch) { TiltInput::reading(bank, -pitch, 90); }
};

} // namespace

TEST_F(TiltFixture, OrientationReadAsTheScreenIsHeld) {
    struct Case {
        float beta, gamma, angle;
        float bank, pitch;
        const char* what;
    } cases[] = {
        {0, 0, 0, 0, 0, "flat on a table, face up"},
        {0, 0, 90, 0, 0, "flat, the screen turned: still flat"},
        {90, 0, 0, 0, 90, "upright in portrait"},
        {0, 20, 0, 20, 0, "portrait, flat, the right edge down"},
        {0, -90, 90, 0, 90, "upright in landscape, the top on the left"},
        {15, -40, 90, 15, 40, "landscape, tipped back 40, the right edge (the device's bottom) down"},
        {-15, -40, 90, -15, 40, "the same, banked left"},
        {-15, 40, 270, 15, 40, "landscape the other way round (top on the right), banked right"},
        {0, -40, -90, 0, -40, "the screen's angle as -90 is 270: tipping the other edge"},
    };
    for (const Case& c : cases) {
        const TiltAngles t = tiltAngles(c.beta, c.gamma, c.angle);
        EXPECT_NEAR(t.bank, c.bank, 1e-3f) << c.what;
        EXPECT_NEAR(t.pitch, c.pitch, 1e-3f) << c.what;
    }
}

TEST_F(TiltFixture, AxesPastTheDeadZoneGrowOverTheFullTilt) {
    const TiltAngles level{0, 40};
    const TiltMapping normal{.deadZone = 4, .fullTilt = 20};
    const TiltMapping quick{.deadZone = 4, .fullTilt = 10};
    struct Case {
        TiltAngles now;
        const TiltMapping* m;
        Vec2 want;
        const char* what;
    } cases[] = {
        {{0, 40}, &normal, {0, 0}, "level"},
        {{3.9f, 43.9f}, &normal, {0, 0}, "inside the dead zone"},
        {{14, 40}, &normal, {0.5f, 0}, "banked right: half past the dead zone"},
        {{-14, 40}, &normal, {-0.5f, 0}, "banked left"},
        {{40, 40}, &normal, {1, 0}, "beyond the full tilt: held at 1"},
        {{0, 26}, &normal, {0, 0.5f}, "the top edge tipped away: the stick forward, nose down"},
        {{0, 54}, &normal, {0, -0.5f}, "tipped back toward the player: nose up"},
        {{0, -10}, &normal, {0, 1}, "tipped far away"},
        {{14, 26}, &quick, {1, 1}, "a quicker setting: less tilt for a full stick"},
        {{9, 40}, &quick, {0.5f, 0}, "half of the quick tilt"},
    };
    for (const Case& c : cases) {
        const Vec2 a = tiltAxes(c.now, level, *c.m);
        EXPECT_NEAR(a.x, c.want.x, 1e-4f) << c.what;
        EXPECT_NEAR(a.y, c.want.y, 1e-4f) << c.what;
    }
    // Level measured from anywhere, across the wrap of the pitch (past upright).
    const Vec2 past = tiltAxes({0, -176}, {0, 178}, normal);
    EXPECT_NEAR(past.y, -0.1f, 1e-4f) << "six degrees further back than a level of 178";
}

TEST_F(TiltFixture, TheWayItIsHeldAtTheStartIsLevelAndRecentreSetsItAgain) {
    TiltInput::setMapping({.deadZone = 4, .fullTilt = 20});
    TiltInput::setEnabled(true);
    TiltInput::frame();
    EXPECT_EQ(axes(), (Vec2{0, 0})) << "no reading yet: nothing written";
    EXPECT_FALSE(TiltInput::available());

    TiltInput::recentre(); // a mission starts before the first reading: that one is level
    hold(10, 55);
    EXPECT_TRUE(TiltInput::available());
    TiltInput::frame();
    EXPECT_EQ(axes(), (Vec2{0, 0}));
    hold(24, 55); // banked right by 14 from that level
    TiltInput::frame();
    EXPECT_NEAR(axes().x, 0.5f, 1e-4f);
    EXPECT_NEAR(axes().y, 0, 1e-4f);

    TiltInput::recentre(); // RECENTRE with the phone banked: that is level now
    TiltInput::frame();
    EXPECT_NEAR(axes().x, 0, 1e-4f);
    hold(10, 55); // back where the mission started: banked left of the new level
    TiltInput::frame();
    EXPECT_NEAR(axes().x, -0.5f, 1e-4f);

    // Invert pitch reads "Vertical" the other way, as it does for the stick.
    hold(24, 41);
    TiltInput::frame();
    EXPECT_NEAR(axes().y, 0.5f, 1e-4f) << "tipped away: nose down";
    TouchInput::setInverted("Vertical", true);
    EXPECT_NEAR(axes().y, -0.5f, 1e-4f);
    TouchInput::setInverted("Vertical", false);

    // Switched off: the axes go back to the centre and the readings steer nothing.
    TiltInput::setEnabled(false);
    EXPECT_EQ(axes(), (Vec2{0, 0}));
    hold(60, 10);
    TiltInput::frame();
    EXPECT_EQ(axes(), (Vec2{0, 0}));

    // Nonsense from the device is not a reading.
    TiltInput::setEnabled(true);
    TiltInput::recentre();
    const TiltAngles before = TiltInput::current();
    TiltInput::reading(std::numeric_limits<float>::quiet_NaN(), 0, 90);
    EXPECT_EQ(TiltInput::current().bank, before.bank);
}

TEST_F(TiltFixture, AFingerOnTheStickSteersAloneUntilItLetsGo) {
    World world;
    GameObject& canvas = world.create("Canvas");
    canvas.add<Canvas>();
    GameObject& s = world.create("joyStick", &canvas);
    s.add<RectTransform>(Vec2{0, 0}, Vec2{200, 200});
    s.transform().localPosition = {200, 200, 0};
    s.add<Image>(Color::white(), "circle");
    Joystick& stick = s.add<Joystick>();

    TiltInput::setMapping({.deadZone = 4, .fullTilt = 20});
    TiltInput::setEnabled(true);
    hold(0, 40);
    TiltInput::recentre();
    hold(-24, 40); // banked hard left
    TiltInput::frame();
    EXPECT_NEAR(axes().x, -1, 1e-4f);

    UiInput::pointerDown(1, {200, 201});
    UiInput::pointerMove(1, {300, 200}); // the stick full right
    ASSERT_TRUE(stick.held());
    TiltInput::frame();
    EXPECT_NEAR(axes().x, 1, 1e-4f) << "the stick wins while held";
    UiInput::pointerUp(1, {300, 200});
    TiltInput::frame();
    EXPECT_NEAR(axes().x, -1, 1e-4f) << "let go: the tilt steers again";

    UiInput::pointerDown(2, {200, 201});
    s.setActive(false); // a stick hidden under the finger lets go, and tilt steers again
    EXPECT_FALSE(Joystick::anyHeld());
    TiltInput::frame();
    EXPECT_NEAR(axes().x, -1, 1e-4f);
}
