/*
 * Checks the input layer by feeding it made-up key, mouse and touch events and reading back what
 * game code would see. Events go in through InputFeed, UiInput and the axis setters, and results
 * come out through Input, TouchInput and the Joystick. That input state is static and shared
 * between tests, so the fixture resets it around each one. InputFeed::beginFrame marks the frame
 * boundary: one-frame flags, touch phases and movement deltas are judged relative to the last
 * call. The stick tests send pointer events through a real canvas and read the named axes at the
 * other end.
 */
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Joystick.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

struct InputFixture : ::testing::Test {
    void SetUp() override {
        // Input state and screen size outlive a test object, so each test starts from the same
        // values. At 1280 by 720 the tests can treat one pixel as one canvas unit.
        Time::reset();
        Log::setEcho(false);
        Screen::width = 1280;
        Screen::height = 720;
        InputFeed::reset();
        TouchInput::resetAll();
        UiInput::reset();
    }
    // Clears the state again, so that a key still held, a set axis or the doubled screen size of
    // the axis test does not reach tests that don't use this fixture.
    void TearDown() override {
        InputFeed::reset();
        TouchInput::resetAll();
        UiInput::reset();
        Screen::width = 1280;
        Screen::height = 720;
    }
};

// Turns a phase into text so that a failed EXPECT_STREQ prints "Moved" against "Ended" instead of
// bare numbers. A value outside the listed phases falls through to "?".
const char* phaseName(TouchPhase p) {
    switch (p) {
    case TouchPhase::Began:
        return "Began";
    case TouchPhase::Moved:
        return "Moved";
    case TouchPhase::Stationary:
        return "Stationary";
    case TouchPhase::Ended:
        return "Ended";
    case TouchPhase::Canceled:
        return "Canceled";
    }
    return "?";
}

} // namespace

TEST_F(InputFixture, KeyDownAndUpLastOneFrame) {
    InputFeed::beginFrame();
    InputFeed::keyDown(Key::Escape);
    EXPECT_TRUE(Input::getKeyDown(Key::Escape));
    EXPECT_TRUE(TouchInput::backKeyDown());
    EXPECT_TRUE(Input::getKey(Key::Escape));

    InputFeed::beginFrame();
    InputFeed::keyDown(Key::Escape); // key repeat while held
    // The second keyDown must not count as a new press: the key is already held, so only getKey
    // stays true.
    EXPECT_FALSE(Input::getKeyDown(Key::Escape));
    EXPECT_TRUE(Input::getKey(Key::Escape));

    InputFeed::beginFrame();
    InputFeed::keyUp(Key::Escape);
    EXPECT_TRUE(TouchInput::backKeyUp());
    EXPECT_FALSE(Input::getKey(Key::Escape));

    // The release flag has to clear at the frame boundary without any further event.
    InputFeed::beginFrame();
    EXPECT_FALSE(Input::getKeyUp(Key::Escape));
    EXPECT_FALSE(Input::getKeyDown(Key::Space));
}

TEST_F(InputFixture, TouchPhasesAcrossFrames) {
    struct Feed {
        int id;
        TouchPhase phase;
        Vec2 at;
    };
    // One row per frame: the events to feed, then the expected reading. Rows build on each other,
    // so their order matters. Two moves in one frame add up: from {10, 10} through {15, 12} to
    // {20, 14} gives a delta of {10, 4}. An ended touch is still counted in its own frame and
    // drops out in the next.
    struct Frame {
        std::vector<Feed> feed;
        // What finger 1 reads afterwards; count is the number of touches.
        int count;
        TouchPhase phase;
        Vec2 position, delta;
    } frames[] = {
        {{{1, TouchPhase::Began, {10, 10}}}, 1, TouchPhase::Began, {10, 10}, {0, 0}},
        {{{1, TouchPhase::Moved, {15, 12}}, {1, TouchPhase::Moved, {20, 14}}},
         1,
         TouchPhase::Moved,
         {20, 14},
         {10, 4}},
        {{}, 1, TouchPhase::Stationary, {20, 14}, {0, 0}},
        {{{2, TouchPhase::Began, {300, 300}}, {1, TouchPhase::Stationary, {20, 14}}},
         2,
         TouchPhase::Stationary,
         {20, 14},
         {0, 0}},
        {{{1, TouchPhase::Ended, {22, 14}}}, 2, TouchPhase::Ended, {22, 14}, {2, 0}},
        {{}, 1, TouchPhase::Canceled, {}, {}}, // finger 1 is gone; only finger 2 is left
    };
    int n = 0;
    for (const auto& f : frames) {
        ++n;
        InputFeed::beginFrame();
        for (const auto& e : f.feed) InputFeed::touch(e.id, e.phase, e.at);
        // Stops the test at the first wrong count, since later frames depend on this one.
        ASSERT_EQ(Input::touchCount(), f.count) << "frame " << n;
        const Touch* t = nullptr;
        for (const Touch& x : Input::touches())
            if (x.fingerId == 1) t = &x;
        // Canceled is never fed here; in the table it marks a frame in which finger 1 must be
        // missing.
        if (f.phase == TouchPhase::Canceled) {
            EXPECT_EQ(t, nullptr) << "frame " << n;
            continue;
        }
        ASSERT_NE(t, nullptr) << "frame " << n;
        EXPECT_STREQ(phaseName(t->phase), phaseName(f.phase)) << "frame " << n;
        EXPECT_EQ(t->position, f.position) << "frame " << n;
        EXPECT_EQ(t->deltaPosition, f.delta) << "frame " << n;
    }
    // A lift of a finger never seen going down is ignored.
    InputFeed::touch(9, TouchPhase::Ended, {1, 1});
    EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputFixture, AxesHeldBySetAndFromTheKeyboardAndMouse) {
    EXPECT_EQ(TouchInput::getAxis("Vertical"), 0);
    EXPECT_EQ(TouchInput::getAxis("no such axis"), 0);
    TouchInput::setAxis("Vertical", 0.6f);
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Vertical"), 0.6f);
    TouchInput::holdAxis("Vertical", -1);
    TouchInput::setAxis("Vertical", 0.2f); // the stick moves under a scripted hold
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Vertical"), -1);
    // The 0.2 set during the hold was stored though masked, so the release uncovers it rather than
    // the older 0.6.
    TouchInput::releaseAxis("Vertical");
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Vertical"), 0.2f);

    // The keyboard drives an axis the stick leaves at 0.
    InputFeed::keyDown(Key::Left);
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Horizontal"), -1);
    // Left and D are opposite directions, so together they give -1 + 1 = 0. D stays down to the
    // end of the test, which shows that the stick's -0.3 wins over the keyboard's 1.
    InputFeed::keyDown(Key::D);
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Horizontal"), 0);
    InputFeed::keyUp(Key::Left);
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Horizontal"), 1);
    TouchInput::setAxis("Horizontal", -0.3f);
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Horizontal"), -0.3f);

    // "Mouse X": this frame's pointer movement in canvas units / 10.
    Screen::width = 2560;
    Screen::height = 1440; // two pixels per canvas unit
    InputFeed::beginFrame();
    InputFeed::mouse({100, 100}, true);
    InputFeed::beginFrame();
    // The pointer moves 60 pixels in x, which is 30 canvas units at this size, and 30 / 10 = 3.
    InputFeed::mouse({160, 90}, true);
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Mouse X"), 3);
    InputFeed::beginFrame();
    EXPECT_FLOAT_EQ(TouchInput::getAxis("Mouse X"), 0);
}

TEST_F(InputFixture, TouchInputLeavesOutTouchesThatWentDownOnWidgets) {
    World world;
    GameObject& canvas = world.create("Canvas");
    canvas.add<Canvas>();
    GameObject& b = world.create("onPauseClick", &canvas);
    b.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{100, 100});
    b.add<Button>();
    InputFeed::beginFrame();
    InputFeed::touch(0, TouchPhase::Began, {640, 360});
    // Each touch is reported both to InputFeed and to UiInput, because the filter needs to know
    // which finger landed on a widget. {640, 360} is the screen centre, where the button is
    // anchored; {100, 100} misses it.
    UiInput::pointerDown(0, {640, 360});
    InputFeed::touch(1, TouchPhase::Began, {100, 100});
    UiInput::pointerDown(1, {100, 100});
    EXPECT_EQ(Input::touchCount(), 2);
    ASSERT_EQ(TouchInput::touchCount(), 1);
    // Indices run over the filtered list, so index 0 is finger 1 here.
    EXPECT_EQ(TouchInput::getTouch(0).fingerId, 1);
    // The lift over the button still belongs to the button, not to a camera swipe.
    InputFeed::beginFrame();
    InputFeed::touch(0, TouchPhase::Ended, {640, 360});
    UiInput::pointerUp(0, {640, 360});
    EXPECT_EQ(TouchInput::touchCount(), 1);
}

// ---- the on-screen stick -----------------------------------------------------------------

namespace {
// Builds a 200 by 200 stick centred on {200, 200}, so its radius is 100 and it covers 100 to 300
// on both axes. The world owns the objects; stick and knob only point into it.
struct StickFixture : InputFixture {
    World world;
    Joystick* stick = nullptr;
    RectTransform* knob = nullptr;
    const Vec2 centre{200, 200};
    void SetUp() override {
        // This override replaces the base SetUp, so the shared reset has to be called by hand.
        InputFixture::SetUp();
        GameObject& canvas = world.create("Canvas");
        canvas.add<Canvas>();
        GameObject& s = world.create("joyStick", &canvas);
        s.add<RectTransform>(Vec2{0, 0}, Vec2{200, 200});
        s.transform().localPosition = {centre.x, centre.y, 0};
        s.add<Image>(Color::white(), "circle");
        stick = &s.add<Joystick>();
        GameObject& k = world.create("knob", &s);
        knob = &k.add<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{80, 80});
        k.add<Image>(Color::white(), "circle");
    }
    Vec2 axes() const { return {TouchInput::getAxis("Horizontal"), TouchInput::getAxis("Vertical")}; }
};
} // namespace

TEST_F(StickFixture, AxesFollowTheKnobWithinItsRadiusAndReturnToCentre) {
    // Offsets are measured from the stick's centre. The half case fits a dead zone of 10 units
    // with the rest rescaled: (55 - 10) / (100 - 10) = 0.5. {300, 400} is 500 long and is cut to
    // 100, giving {60, 80}. Inside the dead zone the axes read 0 but the knob still follows the
    // finger.
    struct Case {
        Vec2 offset;
        Vec2 want;
        Vec2 knobAt;
    } cases[] = {
        {{100, 0}, {1, 0}, {100, 0}},                          // full right
        {{0, -100}, {0, -1}, {0, -100}},                       // full down
        {{0, 55}, {0, 0.5f}, {0, 55}},                         // half, past the dead zone
        {{5, 5}, {0, 0}, {5, 5}},                              // inside the dead zone
        {{300, 400}, {0.6f, 0.8f}, {60, 80}},                  // beyond the rim: held at the radius
        {{-100 * 0.6f, 100 * 0.8f}, {-0.6f, 0.8f}, {-60, 80}}, // up and to the left
    };
    for (const auto& k : cases) {
        // The press has to land on the stick to take it; some offsets lie far outside, and only
        // the move that follows may go there.
        UiInput::pointerDown(3, centre + Vec2{0, 1}); // a touch on the stick takes it
        UiInput::pointerMove(3, centre + k.offset);
        EXPECT_TRUE(stick->held());
        EXPECT_NEAR(axes().x, k.want.x, 1e-4f) << k.offset.x << "," << k.offset.y;
        EXPECT_NEAR(axes().y, k.want.y, 1e-4f) << k.offset.x << "," << k.offset.y;
        EXPECT_NEAR(knob->localPosition().x, k.knobAt.x, 1e-3f);
        EXPECT_NEAR(knob->localPosition().y, k.knobAt.y, 1e-3f);
        UiInput::pointerUp(3, centre + k.offset);
        EXPECT_FALSE(stick->held());
        EXPECT_EQ(axes(), (Vec2{0, 0}));
        EXPECT_EQ(knob->localPosition(), (Vec2{0, 0}));
    }
}

TEST_F(StickFixture, OneFingerHoldsItAndHidingItLetsGo) {
    UiInput::pointerDown(0, {500, 500}); // misses the stick
    // Sliding onto the stick is not enough: only a press that starts on it takes hold.
    UiInput::pointerMove(0, centre);
    EXPECT_FALSE(stick->held());
    UiInput::pointerUp(0, centre);

    UiInput::pointerDown(1, centre + Vec2{50, 0});
    UiInput::pointerDown(2, centre + Vec2{-50, 0});
    UiInput::pointerMove(2, centre + Vec2{-100, 0});
    // Finger 1 has not moved yet, so the press alone must already have set the axis.
    EXPECT_GT(axes().x, 0) << "the second finger does not steal the stick";
    UiInput::pointerUp(2, centre);
    EXPECT_TRUE(stick->held());
    UiInput::pointerMove(1, centre + Vec2{0, 100});
    EXPECT_NEAR(axes().y, 1, 1e-4f);

    // Hiding must zero the axes at once, without waiting for a pointerUp. Finger 1 is still down,
    // and its later move must not bring the stick back to life.
    stick->gameObject().setActive(false);
    EXPECT_EQ(axes(), (Vec2{0, 0}));
    EXPECT_FALSE(stick->held());
    UiInput::pointerMove(1, centre + Vec2{100, 0});
    EXPECT_EQ(axes(), (Vec2{0, 0}));
}

TEST_F(StickFixture, ScaledStickKeepsItsReach) {
    // At half scale the radius on screen is 50, so a 50 unit drag is full deflection. In the
    // stick's own units that is 50 / 0.5 = 100, where the knob is expected.
    stick->gameObject().transform().localScale = {0.5f, 0.5f, 1};
    UiInput::pointerDown(0, centre);
    UiInput::pointerMove(0, centre + Vec2{50, 0}); // the rim of the half-size stick
    EXPECT_NEAR(axes().x, 1, 1e-4f);
    EXPECT_NEAR(knob->localPosition().x, 100, 1e-3f) << "local units of the unscaled stick";
    UiInput::pointerUp(0, centre);
}
