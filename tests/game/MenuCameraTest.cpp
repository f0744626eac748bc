// The menu's touch cameras and the store's carousel: the showcase camera's pan window and
// drift, the stand camera's swings between its views, and the carousel's stops, steps,
// wrap-round and focus.
#include "cameras/SmoothMouseLook.h"
#include "cameras/rotate_cam.h"
#include "engine/anim/Animation.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "frontend/ScrollRectSnap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using engine::InputFeed;
using engine::Screen;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

// Runs the two touch cameras and the store carousel in a bare world that is stepped in frames of a
// sixtieth of a second, so waits are counted in frames. The base fixture sets the screen, clock
// and input globals before a test and puts them back afterwards. Derived fixtures create their
// objects as members, then add the component under test in a helper or in SetUp. The tests feed
// touches or call methods, advance the world, and read the components' public state.
constexpr float kFrame = 1.0f / 60.0f;

class MenuWorldTest : public ::testing::Test {
protected:
    // Screen, time and input are static state shared by the whole test program, so they are set to
    // known values here. The 1280 by 720 size matters: touch positions and the 22 % strip at the
    // bottom are measured in these pixels.
    void SetUp() override {
        savedW = Screen::width;
        savedH = Screen::height;
        Screen::width = 1280;
        Screen::height = 720;
        world.makeCurrent();
        engine::Time::reset();
        engine::Time::timeScale = 1;
        InputFeed::reset();
        engine::TouchInput::resetAll();
    }
    // The world is emptied while the test's screen size still holds; the saved size goes back
    // last. A test that paused time is undone here as well.
    void TearDown() override {
        world.clear();
        InputFeed::reset();
        engine::TouchInput::resetAll();
        engine::Time::timeScale = 1;
        Screen::width = savedW;
        Screen::height = savedH;
    }
    // Each step opens a new input frame before the world runs, so a touch fed by an earlier step
    // is not fed again here.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            InputFeed::beginFrame();
            world.frame(kFrame);
        }
    }
    // Adding 0.5 before the cast rounds to the nearest frame, so a product just under a whole
    // number does not lose one. For example, 1.45 s gives 87 frames and 0.1 s gives 6.
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    /// One frame with this touch in it.
    void touch(int id, TouchPhase phase, Vec2 at) {
        // The touch goes in between opening the input frame and running the world. A gesture
        // therefore costs one frame per call, which counts towards any timing measured around it.
        InputFeed::beginFrame();
        InputFeed::touch(id, phase, at);
        world.frame(kFrame);
    }

    engine::World world;
    int savedW = 0, savedH = 0;
};

// ---- the showcase camera ------------------------------------------------------------------------

class LookTest : public MenuWorldTest {
protected:
    // The position is set before the component is added, because the pan is measured from the
    // camera's start x. With x = 295 the camera faces the target straight on, 24 units away in z
    // and 2.5 above it.
    SmoothMouseLook& place(float x) {
        cam.transform().setPosition({x, 5, -24});
        target.transform().setPosition({295, 2.5f, 0});
        auto& look = cam.add<SmoothMouseLook>();
        look.Look_At = &target;
        return look;
    }
    // These references are filled by member initialisers, before SetUp runs. That works because
    // world belongs to the base class, which C++ constructs first.
    engine::GameObject& target = world.create("Look_At");
    engine::GameObject& cam = world.create("showcase camera");
};

TEST_F(LookTest, LeftAloneItDriftsBackAndForthInsideTheWindow) {
    SmoothMouseLook& look = place(295);
    frames(1);
    EXPECT_EQ(SmoothMouseLook::instance.get(), &look);
    // Both extremes start far beyond the window, so the first sample replaces them.
    float low = 1e9f, high = -1e9f;
    bool turnedBack = false;
    // Forty seconds, or 2400 frames, give the drift time to reach both ends of the window. Height
    // and depth are checked on each frame because the pan may change x alone.
    for (int i = 0; i < 60 * 40; ++i) {
        frames(1);
        const Vec3 p = cam.transform().position();
        low = std::min(low, p.x);
        high = std::max(high, p.x);
        EXPECT_FLOAT_EQ(p.y, 5);
        EXPECT_FLOAT_EQ(p.z, -24);
        if (look.scroleFactor < 0) turnedBack = true;
    }
    // The camera moves against the offset, and only while start x + offset is in 282..308.
    EXPECT_GT(low, 282 - 0.01f);
    EXPECT_LT(high, 308 + 0.01f);
    // Staying inside the window would also hold for a camera that hardly moved. These two lines
    // demand that it comes within one unit of each edge.
    EXPECT_LT(low, 283);
    EXPECT_GT(high, 307);
    EXPECT_TRUE(turnedBack);
    // It keeps looking at its target.
    const Vec3 ahead = cam.transform().forward();
    // The direction is worked out from the final positions and normalised, so it can be compared
    // with the unit forward vector. Just x and z are compared; the pitch is not.
    const Vec3 to = (target.transform().position() - cam.transform().position()).normalized();
    EXPECT_NEAR(ahead.x, to.x, 1e-3);
    EXPECT_NEAR(ahead.z, to.z, 1e-3);
}

TEST_F(LookTest, AStartOutsideTheWindowNeverMoves) {
    // Whatever the drift does, start x plus the offset never reaches the window.
    for (float x : {0.0f, 250.0f, 340.0f}) {
        // Clearing removes the fixture's own camera and target too, so each pass builds a new
        // camera and leaves cam and target alone. Look_At stays unset, so the component also runs
        // without a target here.
        world.clear();
        engine::GameObject& c = world.create("cam");
        c.transform().setPosition({x, 5, -24});
        auto& look = c.add<SmoothMouseLook>();
        // From 250 the offset would have to reach 32 to enter the window at 282, and from 340 it
        // would have to reach -32. It stays at 0 instead of building up.
        seconds(5);
        EXPECT_FLOAT_EQ(c.transform().position().x, x) << x;
        EXPECT_FLOAT_EQ(look.MoveX_new, 0) << x;
    }
}

TEST_F(LookTest, DraggingPansStopsAtTheEdgeAndTheDriftRestartsAfterTheLift) {
    SmoothMouseLook& look = place(295);
    frames(1);
    // Cancels whatever the drift added during the first frame, so the drag starts from an offset
    // of 0.
    look.moveX = 0;
    look.MoveX_new = 0;
    // The excluded strip is 22 % of 720, about 158 pixels from the bottom, so 400 lies well above
    // it.
    const float y = 400; // inside the area: above the bottom 22 %
    touch(3, TouchPhase::Began, {600, y});
    EXPECT_TRUE(look.isTouch);
    EXPECT_EQ(look.touchFingerId, 3);
    // A step of exactly 0 pixels counts as a step to the right.
    look.scroleFactor = -0.1f;
    // The factor was just made negative, so the change to 0.1 can come from this zero-length step
    // alone.
    touch(3, TouchPhase::Moved, {600, y});
    EXPECT_FLOAT_EQ(look.scroleFactor, 0.1f);
    // Rightwards steps: the pan runs until the window edge (the offset's clamp, -10.2,
    // keeps it inside on the left), then stops with the drift 0.
    for (int i = 0; i < 600 && look.scroleFactor != 0; ++i) touch(3, TouchPhase::Moved, {600.0f + i, y});
    // Five seconds of a resting finger: the drift must stay at 0 for as long as the drag lasts,
    // not start again by itself.
    for (int i = 0; i < 300; ++i) touch(3, TouchPhase::Stationary, {1000, y});
    EXPECT_FLOAT_EQ(look.scroleFactor, 0);
    // Kept for the last check, which needs to see the offset leave this value once the drift is
    // running again.
    const float stopped = look.MoveX_new;
    EXPECT_GT(295 + stopped, 282);
    EXPECT_LT(295 + stopped, 308);
    // A second finger is not followed, and its lift does not end the drag.
    touch(4, TouchPhase::Began, {900, y});
    // Finger 4 begins and ends inside the area, so it is its id, not its position, that keeps it
    // from taking over or ending the drag of finger 3.
    touch(4, TouchPhase::Ended, {900, y});
    EXPECT_TRUE(look.isTouch);
    EXPECT_EQ(look.touchFingerId, 3);
    // The followed finger's lift ends it even outside the area; the drift starts again.
    touch(3, TouchPhase::Ended, {1000, 10});
    EXPECT_FALSE(look.isTouch);
    EXPECT_EQ(look.touchFingerId, -1);
    // The restart is not expected in the frame of the lift itself; two more frames are allowed for
    // it.
    frames(2);
    EXPECT_NE(look.scroleFactor, 0);
    seconds(8);
    EXPECT_NE(look.MoveX_new, stopped);
}

TEST_F(LookTest, TouchesBelowTheAreaAndAPausedGameAreIgnored) {
    SmoothMouseLook& look = place(295);
    frames(1);
    // A height of 72 pixels lies under the limit of about 158, so this touch must not start a
    // drag.
    touch(1, TouchPhase::Began, {600, 0.1f * 720});
    EXPECT_FALSE(look.isTouch);
    touch(1, TouchPhase::Ended, {600, 0.1f * 720});
    const Vec3 before = cam.transform().position();
    engine::Time::timeScale = 0;
    // This touch is inside the area and would be followed in a running game, so the zero time
    // scale is what keeps it out. The position is compared exactly because nothing may move.
    touch(2, TouchPhase::Began, {600, 400});
    seconds(1);
    EXPECT_FALSE(look.isTouch);
    EXPECT_EQ(cam.transform().position(), before);
}

// ---- the stand camera ---------------------------------------------------------------------------

class OrbitTest : public MenuWorldTest {
protected:
    // The base SetUp has to be called by hand, since this override hides it. The clips are added
    // before rotate_cam, and the one frame at the end lets the component start before a test calls
    // it.
    void SetUp() override {
        MenuWorldTest::SetUp();
        auto& a = rig.add<engine::Animation>();
        const char* names[] = {"camera_rot_left", "camera_rot_up", "camera_rot_right", "camera_rot_down"};
        for (const char* n : names) {
            auto clip = std::make_shared<engine::AnimationClip>();
            clip->name = n;
            clip->length = 2;
            // Two keys turn the rig from 0 at the start to 40 at 2 s. The clip is thus shorter
            // than the roughly 2.5 s for which the tests see a swing block requests.
            clip->curves.push_back({"", engine::AnimProperty::RotationY, {{0, 0}, {2, 40}}});
            a.addClip(clip);
        }
        views = &rig.add<rotate_cam>();
        views->camera_obj = &rig;
        frames(1);
    }
    // Pass one of the four names added in SetUp, because the result of the lookup is dereferenced
    // directly.
    engine::AnimationState& clip(const char* n) { return *rig.get<engine::Animation>()->state(n); }
    /// left, right, up, down
    void expectFlags(bool l, bool r, bool u, bool d) {
        // A true flag means that the view can be requested. All true is home, all false is a swing
        // under way, and a single false marks the view the camera stands at.
        EXPECT_EQ(views->left, l);
        EXPECT_EQ(views->right, r);
        EXPECT_EQ(views->up, u);
        EXPECT_EQ(views->down, d);
    }
    // Three frames, with the whole distance covered by the single Moved step; the lift adds no
    // further movement.
    void swipe(Vec2 from, Vec2 to) {
        touch(0, TouchPhase::Began, from);
        touch(0, TouchPhase::Moved, to);
        touch(0, TouchPhase::Ended, to);
    }
    engine::GameObject& rig = world.create("camera_obj");
    rotate_cam* views = nullptr;
};

TEST_F(OrbitTest, FromHomeAViewSwingsOutAndRequestsDuringTheSwingAreIgnored) {
    views->call_left();
    expectFlags(false, false, false, false);
    EXPECT_TRUE(clip("camera_rot_left").playing);
    EXPECT_EQ(clip("camera_rot_left").speed, 1);
    seconds(1);
    views->call_left();
    views->call_right();
    swipe({600, 300}, {400, 300});
    EXPECT_FALSE(clip("camera_rot_right").playing);
    // The first second is 60 frames, the swipe 3 and this wait 87, which makes 150 frames or 2.5
    // s. The swing still counts as running then, and is over six frames later.
    seconds(1.45f);
    expectFlags(false, false, false, false);
    seconds(0.1f);
    expectFlags(false, true, true, true);
    // The same view again is ignored.
    views->call_left();
    expectFlags(false, true, true, true);
}

TEST_F(OrbitTest, FromASideViewATapGoesHomeAndOnToTheUpView) {
    views->call_left();
    seconds(2.6f);
    swipe({600, 300}, {620, 310}); // a tap or a short move picks the up view
    expectFlags(false, false, false, false);
    EXPECT_TRUE(clip("camera_rot_left").playing);
    EXPECT_EQ(clip("camera_rot_left").speed, -1);
    EXPECT_FALSE(clip("camera_rot_up").playing);
    // Side views are joined through home: the left clip runs backwards for about 2.5 s, and the up
    // clip starts after that. The pairs of 2.45 s and 0.1 s waits bracket both changes.
    seconds(2.45f);
    EXPECT_FALSE(clip("camera_rot_up").playing);
    seconds(0.1f);
    EXPECT_TRUE(clip("camera_rot_up").playing);
    EXPECT_EQ(clip("camera_rot_up").speed, 1);
    seconds(2.45f);
    expectFlags(false, false, false, false);
    seconds(0.1f);
    expectFlags(true, true, false, true);
}

TEST_F(OrbitTest, SwipesPickTheirViews) {
    const struct {
        const char* name;
        Vec2 to; // from (600, 300)
        // The last four values are the flags expected after the swing. The pairs around 80 pin the
        // limits: moving left needs more than 80 pixels, since 519 is 81 away, while moving right
        // needs just 80.
        bool l, r, u, d;
    } cases[] = {
        {"left by more than 80", {519, 300}, false, true, true, true},
        {"right by 80", {680, 300}, true, false, true, true},
        {"right and up by 80: nothing", {700, 380}, true, true, true, true},
        {"left by exactly 80: up", {520, 300}, true, true, false, true},
    };
    for (const auto& c : cases) {
        // This resets the flags alone; the rig keeps whatever pose the last case left. It is
        // enough because the flags decide which requests are accepted and whether a way home must
        // be played first.
        views->left = views->right = views->up = views->down = true; // home for each case
        swipe({600, 300}, c.to);
        seconds(2.6f);
        SCOPED_TRACE(c.name);
        expectFlags(c.l, c.r, c.u, c.d);
    }
}

TEST_F(OrbitTest, LeftRightLeftPlaysTheLeftClipForwardsAgain) {
    views->call_left();
    seconds(2.6f);
    views->call_right();
    EXPECT_EQ(clip("camera_rot_left").speed, -1);
    // Two swings of about 2.5 s each, one home and one out to the right, fit into 5.2 s.
    seconds(5.2f);
    expectFlags(true, false, true, true);
    views->call_left();
    // The right clip needs about 2.5 s to run home, so the left clip has just begun. Its speed was
    // -1 after the earlier return and has to be back at 1.
    seconds(2.55f);
    EXPECT_TRUE(clip("camera_rot_left").playing);
    EXPECT_EQ(clip("camera_rot_left").speed, 1);
    seconds(2.6f);
    expectFlags(false, true, true, true);
    // The down view only by its call.
    views->call_down();
    seconds(5.2f);
    expectFlags(true, true, true, false);
}

// ---- the carousel -------------------------------------------------------------------------------

class CarouselTest : public MenuWorldTest {
protected:
    // With five stops the content is 540 + 5 * 160 = 1340 wide in a view of 700, which leaves 640
    // to scroll, or 160 for each of the four steps. Seven stops leave 960, again 160 a step.
    ScrollRectSnap& build(int stops) {
        canvas.add<engine::Canvas>();
        strip.transform().setParent(&canvas.transform(), false);
        strip.add<engine::RectTransform>(Vec2{0.5f, 0.5f}, Vec2{700, 120});
        content.transform().setParent(&strip.transform(), false);
        auto& rect =
            content.add<engine::RectTransform>(Vec2{0, 0.5f}, Vec2{540 + stops * 160.0f, 110}, Vec2{0, 0.5f});
        auto& scroll = strip.add<engine::ScrollRect>();
        scroll.content = &rect;
        auto& snap = strip.add<ScrollRectSnap>();
        // The stop count has to match the number of items added below, and their order matters:
        // the first one added is item 0, which is in focus at the right end.
        snap.screens = stops;
        for (int i = 0; i < stops; ++i) {
            engine::GameObject& item = world.create("item");
            item.transform().setParent(&content.transform(), false);
            snap.items.emplace_back(&item.add<engine::RectTransform>());
        }
        return snap;
    }
    engine::ScrollRect& scroll() { return *strip.get<engine::ScrollRect>(); }
    engine::GameObject& canvas = world.create("canvas");
    engine::GameObject& strip = world.create("strip");
    engine::GameObject& content = world.create("content");
};

TEST_F(CarouselTest, FiveStopsAndTheItemInFocus) {
    ScrollRectSnap& snap = build(5);
    snap.enableScaling = false;
    frames(1);
    // An assertion, not an expectation, because the next loop indexes five points.
    ASSERT_EQ(snap.points.size(), 5u);
    const float stops[] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(snap.points[static_cast<size_t>(i)], stops[i]);
    EXPECT_FLOAT_EQ(snap.stepSize, 0.25f);
    EXPECT_FALSE(scroll().inertia);
    const struct {
        float at;
        int focus;
    } cases[] = {{1, 0}, {0, 4}, {0.5f, 2}, {0.7f, 1}, {0.1f, 4}, {0.13f, 3}};
    // The focus is 4 minus the nearest stop, since items count from the right end. Position 0.7 is
    // nearest to 0.75, stop 3, and gives item 1. Positions 0.1 and 0.13 fall on either side of the
    // midpoint 0.125, giving items 4 and 3.
    for (const auto& c : cases) {
        scroll().setHorizontalNormalizedPosition(c.at);
        frames(1);
        EXPECT_EQ(snap.index, c.focus) << c.at;
    }
}

TEST_F(CarouselTest, SevenStopsMapEachStopToItsItem) {
    ScrollRectSnap& snap = build(7);
    snap.enableScaling = false;
    frames(1);
    for (int k = 0; k < 7; ++k) {
        // The position comes from the component's own points, because sixths have no exact float
        // value to write down.
        scroll().setHorizontalNormalizedPosition(snap.points[static_cast<size_t>(k)]);
        frames(1);
        EXPECT_EQ(snap.index, 6 - k) << k;
    }
}

TEST_F(CarouselTest, StepsGlideAndWrapRoundFaster) {
    ScrollRectSnap& snap = build(5);
    snap.enableScaling = false;
    frames(1);
    snap.NextItem();
    EXPECT_FLOAT_EQ(snap.targetH, 0.25f);
    EXPECT_EQ(snap.scrollSpeedLst, 1);
    frames(1);
    // A fifth of the way a frame (speed 2 times elasticity 0.1).
    EXPECT_NEAR(scroll().horizontalNormalizedPosition(), 0.05f, 1e-4);
    frames(120);
    EXPECT_FALSE(snap.LerpH);
    EXPECT_NEAR(scroll().horizontalNormalizedPosition(), 0.25f, 1e-5);
    // The step counts from the target, not from where the glide stands.
    snap.NextItem();
    // Three calls in a row with no frame between them move the target from 0.25 through 0.5 and
    // 0.75 to 1.
    snap.NextItem();
    snap.NextItem();
    EXPECT_FLOAT_EQ(snap.targetH, 1);
    frames(200);
    snap.NextItem();
    EXPECT_FLOAT_EQ(snap.targetH, 0);
    EXPECT_EQ(snap.scrollSpeedLst, 5);
    // The wrap multiplies the speed by five, and five times a fifth is the whole distance, so one
    // frame is enough. The multiplier then has to fall back to 1, or the next ordinary step would
    // jump too.
    frames(1);
    EXPECT_NEAR(scroll().horizontalNormalizedPosition(), 0, 1e-5) << "five times faster: there at once";
    EXPECT_FALSE(snap.LerpH);
    EXPECT_EQ(snap.scrollSpeedLst, 1);
    snap.PreviousItem();
    EXPECT_FLOAT_EQ(snap.targetH, 1);
    EXPECT_EQ(snap.scrollSpeedLst, 5);
}

TEST_F(CarouselTest, ASmallDragGoesBackAndALongerOneSteps) {
    ScrollRectSnap& snap = build(5);
    snap.enableScaling = false;
    frames(1);
    const struct {
        float from, to, target;
    } cases[] = {
        {0.5f, 0.509f, 0.5f},  // 0.009: back to the nearest
        {0.5f, 0.49f, 0.5f},   // -0.01 is still small
        {0.5f, 0.52f, 0.75f},  // right: the next stop, however short
        {0.5f, 0.95f, 0.75f},  // however long
        {0.5f, 0.3f, 0.25f},   // left: the previous
        {0.75f, 0.74f, 0.75f}, // small
    };
    for (const auto& c : cases) {
        scroll().setHorizontalNormalizedPosition(c.from);
        // The target is set along with the position, because a step counts from the target. OnDrag
        // is called at the start position and DragEnd at the end position, so the drag is the
        // difference between the two.
        snap.targetH = c.from;
        snap.OnDrag();
        EXPECT_FALSE(snap.LerpH);
        EXPECT_TRUE(snap.LerpV);
        scroll().setHorizontalNormalizedPosition(c.to);
        snap.DragEnd();
        EXPECT_FLOAT_EQ(snap.targetH, c.target) << c.from << " to " << c.to;
        // Even a small drag starts a glide, which takes the strip back to its stop.
        EXPECT_TRUE(snap.LerpH);
    }
}

TEST_F(CarouselTest, TheFocusedItemGrowsAndTheOthersShrink) {
    ScrollRectSnap& snap = build(5);
    frames(1);
    scroll().setHorizontalNormalizedPosition(1);
    snap.targetH = 1;
    // With no glide running and the target at the same place, nothing pulls the strip away from
    // position 1 while the sizes settle.
    snap.LerpH = false;
    frames(60);
    EXPECT_EQ(snap.index, 0);
    for (size_t i = 0; i < snap.items.size(); ++i) {
        const Vec3 s = snap.items[i]->gameObject().transform().localScale;
        // Item 0 is in focus at the right end. The sizes approach their goals over time, hence the
        // 60 frames before and the tolerance after.
        const float want = i == 0 ? 1.2f : 0.5f;
        EXPECT_NEAR(s.x, want, 1e-3) << i;
        EXPECT_NEAR(s.y, want, 1e-3) << i;
    }
}

TEST(CarouselNearest, TiesGoToTheLowerIndexAndAnEmptyListGivesZero) {
    // FindNearest is static and needs no world. 0.125 is equally far from 0 and 0.25 and gives
    // index 0; 0.9 is 0.1 from the last stop and 0.15 from the one before; -3 falls to the first.
    const std::vector<float> stops = {0, 0.25f, 0.5f, 0.75f, 1};
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.125f, stops), 0);
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.375f, stops), 1);
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.9f, stops), 4);
    EXPECT_EQ(ScrollRectSnap::FindNearest(-3, stops), 0);
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.3f, {}), 0);
}

} // namespace
