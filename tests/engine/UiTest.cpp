/*
 * Drives the engine's UI from a World built in each test, without drawing anything, and checks
 * rectangles, values, event logs and recorded GUI commands by number. Pointer calls go straight to
 * UiInput, which picks the widget and runs its callbacks before the call returns, so those tests
 * need no frame in between; scroll glide and the GUI pass do need world.frame. Screen, Time,
 * UiInput and Gui are global state shared by the tests, so a test has to start by resetting what
 * it relies on. Positions are in canvas units with y upward, and the canvas is 720 units high at
 * each screen size tried here.
 */
#include "engine/ui/Ui.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"
#include "engine/ui/Gui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace {

// One step of simulated time; scroll speeds and glide lengths below are worked out from it.
constexpr float kFrame = 1.0f / 60.0f;

// Starts each test with a fresh world and one full-screen canvas at sort order 0. At 1280x720 a
// canvas unit is one pixel, so the expected numbers can be worked out directly, with the centre at
// (640, 360).
struct UiFixture : ::testing::Test {
    World world;
    GameObject* canvas = nullptr;
    void SetUp() override {
        Time::reset();
        Log::setEcho(false);
        Screen::width = 1280;
        Screen::height = 720;
        UiInput::reset();
        canvas = &makeCanvas("Canvas", 0);
    }
    // Screen is global and some tests change its size, so the size is put back here for tests that
    // do not use this fixture. The pointer state goes too, as a press left down would otherwise
    // reach the next test.
    void TearDown() override {
        UiInput::reset();
        Screen::width = 1280;
        Screen::height = 720;
    }
    // A higher sortOrder puts the whole canvas in front, for hits as well as for drawing. The
    // RectTransform gives the children a rectangle to anchor to.
    GameObject& makeCanvas(const std::string& name, int sortOrder) {
        GameObject& c = world.create(name);
        c.add<Canvas>().sortOrder = sortOrder;
        c.add<RectTransform>();
        return c;
    }
    // The anchor is a fraction of the parent's rectangle, pos is the offset from that point, and
    // the pivot is the fraction of the widget's own size that lands there. With the defaults and
    // an anchor of (0.5, 0.5), the widget sits centred on its parent.
    GameObject& widget(const std::string& name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 pos = {},
                       Vec2 pivot = {0.5f, 0.5f}) {
        GameObject& o = world.create(name, &parent);
        o.add<RectTransform>(anchor, size, pivot);
        o.transform().localPosition = {pos.x, pos.y, 0};
        return o;
    }
    // The handler keeps a reference to the caller's counter, which is a local of the test, so the
    // button must not be clicked after that test's body has ended. The Image is what pointers hit.
    Button& button(const std::string& name, GameObject& parent, Vec2 anchor, Vec2 size, int& clicks) {
        GameObject& o = widget(name, parent, anchor, size);
        o.add<Image>();
        auto& b = o.add<Button>();
        b.onClick = [&clicks] { ++clicks; };
        return b;
    }
    // Press and release at one point with no move between them, so this cannot turn into a drag.
    void tap(Vec2 p, int id = 0) {
        UiInput::pointerDown(id, p);
        UiInput::pointerUp(id, p);
    }
    // Rounds to whole frames, because the float division may fall just short of a whole number and
    // truncating would lose a frame: 3 seconds gives 180 frames, and kFrame itself gives 1.
    void run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) world.frame(kFrame);
    }
};

// Compares with a small tolerance, since the rectangles come out of float products of anchors,
// pivots and scales.
void expectRect(const Rect& r, Rect want, const std::string& what) {
    EXPECT_NEAR(r.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(r.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(r.w, want.w, 1e-3f) << what;
    EXPECT_NEAR(r.h, want.h, 1e-3f) << what;
}

} // namespace

// ---- layout ------------------------------------------------------------------------------

TEST_F(UiFixture, RectTransformAnchorsPivotsAndNesting) {
    // The top right corner is pinned 10 units in from the canvas corner, at (1270, 710). Taking
    // off the size of 200 by 100 gives the lower left corner (1070, 610) expected below.
    GameObject& panel = widget("panel", *canvas, {1, 1}, {200, 100}, {-10, -10}, {1, 1});
    GameObject& inner = widget("inner", panel, {0, 0}, {50, 20}, {5, 5}, {0, 0});
    GameObject& centred = widget("centred", panel, {0.5f, 0.5f}, {40, 40});
    // A child of an object without a RectTransform anchors to the nearest rectangle above it, here
    // the canvas: 0.5 * 1280 - 50 = 590 across, and 0 + 25 - 25 = 0 up.
    GameObject& group = world.create("group", canvas); // no rectangle of its own
    GameObject& loose = widget("loose", group, {0.5f, 0}, {100, 50}, {0, 25});

    expectRect(panel.get<RectTransform>()->canvasRect(), {1070, 610, 200, 100}, "top-right panel");
    expectRect(inner.get<RectTransform>()->canvasRect(), {1075, 615, 50, 20}, "child at the parent's corner");
    expectRect(centred.get<RectTransform>()->canvasRect(), {1150, 640, 40, 40},
               "child centred in its parent");
    expectRect(loose.get<RectTransform>()->canvasRect(), {590, 0, 100, 50}, "parent without a rectangle");
    expectRect(canvas->get<RectTransform>()->canvasRect(), {0, 0, 1280, 720}, "the canvas itself");

    // Scaling the parent scales the child's offset and size about the parent's anchor point.
    panel.transform().localScale = {2, 2, 1};
    // The panel's pivot is its top right corner, so (1270, 710) stays put while the size doubles:
    // 1270 - 400 = 870 and 710 - 200 = 510.
    expectRect(panel.get<RectTransform>()->canvasRect(), {870, 510, 400, 200}, "scaled panel");
    // The child's offset of 5 doubles along with its size: 870 + 5 * 2 = 880 and 510 + 5 * 2 =
    // 520.
    expectRect(inner.get<RectTransform>()->canvasRect(), {880, 520, 100, 40}, "child of the scaled panel");
    EXPECT_EQ(inner.get<RectTransform>()->totalScale(), (Vec2{2, 2}));
    inner.transform().setLocalEulerAngles({0, 0, 30});
    panel.transform().setLocalEulerAngles({0, 0, -10});
    // Rotations add up along the parents: 30 - 10 = 20.
    EXPECT_NEAR(inner.get<RectTransform>()->totalRotation(), 20, 1e-3f);
}

// The canvas height stays at 720 and the width is 720 * w / h, so 2400x1080 gives 1600 and
// 1024x768 gives 960. The widget on the right edge shows that anchors follow the new width without
// being laid out again by hand.
TEST_F(UiFixture, CanvasWidthFollowsTheScreenAspect) {
    GameObject& right = widget("right", *canvas, {1, 0.5f}, {100, 100}, {}, {1, 0.5f});
    struct Case {
        int w, h;
        float canvasWidth;
    } cases[] = {
        {1280, 720, 1280}, {2560, 1440, 1280}, {1440, 720, 1440}, {2400, 1080, 1600}, {1024, 768, 960}};
    for (const auto& k : cases) {
        Screen::width = k.w;
        Screen::height = k.h;
        EXPECT_FLOAT_EQ(Screen::canvasWidth(), k.canvasWidth);
        expectRect(right.get<RectTransform>()->canvasRect(), {k.canvasWidth - 100, 310, 100, 100},
                   std::to_string(k.w) + "x" + std::to_string(k.h));
    }
}

TEST_F(UiFixture, UnderAPixelUnitRectPositionsAndSizesArePixelsAtAnySize) {
    GameObject& centre = widget("centre", *canvas, {0.5f, 0.5f}, {20, 20});
    // From this rectangle downward, sizes and offsets count screen pixels instead of canvas units,
    // while its own anchor is still a fraction of the canvas.
    centre.get<RectTransform>()->pixelUnits = true;
    GameObject& mark = widget("mark", centre, {0.5f, 0.5f}, {40, 10}, {100, -50});
    // Under it, a plain rectangle scaled by two.
    GameObject& inner = widget("inner", mark, {0.5f, 0.5f}, {5, 5}, {10, 0});
    // The scale acts on the size about the widget's centre and leaves its own offset alone: the
    // centre stays 10 pixels right of the mark's, at w / 2 + 110, and the width of 5 becomes 10,
    // so the left edge is at w / 2 + 105.
    inner.transform().localScale = {2, 2, 1};
    for (auto [w, h] :
         {std::pair{1280, 720}, std::pair{2560, 1440}, std::pair{1024, 768}, std::pair{640, 360}}) {
        Screen::width = w;
        Screen::height = h;
        const std::string what = std::to_string(w) + "x" + std::to_string(h);
        // Uses the same conversion for the corner and for the size, which works only because
        // toPixels scales from the origin and adds no offset.
        auto inPixels = [](Rect r) {
            const Vec2 a = Screen::toPixels({r.x, r.y}), b = Screen::toPixels({r.w, r.h});
            return Rect{a.x, a.y, b.x, b.y};
        };
        expectRect(inPixels(centre.get<RectTransform>()->canvasRect()),
                   {w * 0.5f - 10, h * 0.5f - 10, 20, 20}, what);
        expectRect(inPixels(mark.get<RectTransform>()->canvasRect()), {w * 0.5f + 80, h * 0.5f - 55, 40, 10},
                   what);
        expectRect(inPixels(inner.get<RectTransform>()->canvasRect()),
                   {w * 0.5f + 105, h * 0.5f - 55, 10, 10}, what);
    }
}

// ---- widgets -----------------------------------------------------------------------------

TEST_F(UiFixture, SliderClampsAndReportsChanges) {
    GameObject& o = widget("Throttle", *canvas, {0.5f, 0.5f}, {400, 40});
    auto& s = o.add<Slider>();
    std::vector<float> seen;
    s.onValueChanged = [&](float v) { seen.push_back(v); };
    s.setValueFromUser(0.8f);
    // Clamped to 1 before it is compared with the stored value, which is why the 1.0 that follows
    // counts as unchanged.
    s.setValueFromUser(1.7f);
    s.setValueFromUser(1.0f); // unchanged: no report
    s.setValueFromUser(-2);
    EXPECT_EQ(seen, (std::vector<float>{0.8f, 1.0f, 0.0f}));
    // The normalised value is the place within the range, not the raw value: (15 - 10) / (20 - 10)
    // = 0.5.
    s.minValue = 10;
    s.maxValue = 20;
    s.setValueFromUser(15);
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.5f);
}

// Calls click() directly, without any pointer, so the button itself has to refuse. Of the four
// calls only the first finds it interactable, active and enabled, and the count stays at 1.
TEST_F(UiFixture, ButtonClicksOnlyWhenInteractableAndShown) {
    int clicks = 0;
    Button& b = button("onPauseClick", *canvas, {0.5f, 0.5f}, {100, 50}, clicks);
    b.click();
    b.interactable = false;
    b.click();
    b.interactable = true;
    b.gameObject().setActive(false);
    b.click();
    b.gameObject().setActive(true);
    b.setEnabled(false);
    b.click();
    EXPECT_EQ(clicks, 1);
}

// ---- pointer routing ---------------------------------------------------------------------

TEST_F(UiFixture, TapGoesToTheTopmostButtonOnly) {
    // A sort order of 5 against 0 puts this canvas in front, whatever order the widgets are
    // created in.
    GameObject& overlay = makeCanvas("overlay", 5);
    int below = 0, above = 0, later = 0;
    button("below", *canvas, {0.5f, 0.5f}, {200, 200}, below);
    Button& top = button("above", overlay, {0.5f, 0.5f}, {100, 100}, above);
    const Vec2 centre{640, 360};

    tap(centre);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);

    // Outside the top button, the lower one is hit.
    tap({640 + 80, 360});
    // The tap at x = 720 is past the top button, which spans 590 to 690, but still on the lower
    // one, which spans 540 to 740.
    EXPECT_EQ(below, 1);

    // Hidden buttons take no taps and do not block.
    top.gameObject().setActive(false);
    tap(centre);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 2);
    top.gameObject().setActive(true);

    // Within one canvas the later sibling is drawn on top.
    button("later", *canvas, {0.5f, 0.5f}, {200, 200}, later);
    // With the overlay out of the way, only the order of the two siblings decides between them.
    overlay.setActive(false);
    tap(centre);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(below, 2);

    // A disabled canvas component hides its tree too.
    overlay.setActive(true);
    // Only the Canvas component is off here; the object and its button are still active, yet the
    // tap falls through to the canvas behind.
    overlay.get<Canvas>()->setEnabled(false);
    tap(centre);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(later, 2);
}

TEST_F(UiFixture, PanelsBlockAndLabelsPassTheirTapToTheButton) {
    int clicks = 0;
    Button& b = button("start", *canvas, {0.5f, 0.5f}, {200, 80}, clicks);
    // The icon has an Image of its own and so is what the pointer hits. It has no Button, and the
    // click passes up to the parent that has one.
    GameObject& icon = widget("icon", b.gameObject(), {0.5f, 0.5f}, {40, 40});
    icon.add<Image>();
    tap({640, 360}); // on the icon
    EXPECT_EQ(clicks, 1);

    // Created after the button on the same canvas, so it lies on top. It has no handler, but its
    // Image alone is enough to swallow the tap.
    GameObject& dialog = widget("pauseDialogue", *canvas, {0.5f, 0.5f}, {600, 400});
    auto& panel = dialog.add<Image>();
    tap({640, 360});
    EXPECT_EQ(clicks, 1) << "the dialog's panel is on top";
    // Still answers for pointer 0 after its release, by where it was last.
    EXPECT_TRUE(UiInput::overWidget(0));
    // An image that is not a raycast target is looked through, so the tap reaches the button
    // behind it.
    panel.raycastTarget = false;
    tap({640, 360});
    EXPECT_EQ(clicks, 2);
    // This corner is outside the button and the dialog. The canvas's own rectangle covers it but
    // does not count as a widget.
    tap({10, 10}, 3);
    EXPECT_FALSE(UiInput::overWidget(3));
}

TEST_F(UiFixture, ClickNeedsTheReleaseOverTheSameButton) {
    int a = 0, b = 0;
    button("a", *canvas, {0.25f, 0.5f}, {100, 100}, a);
    button("b", *canvas, {0.75f, 0.5f}, {100, 100}, b);
    // Pressed on a, centred at x = 320, and lifted on b, centred at x = 960: neither may count it,
    // since a click belongs to the button that was pressed.
    UiInput::pointerDown(1, {320, 360});
    UiInput::pointerMove(1, {960, 360});
    UiInput::pointerUp(1, {960, 360});
    EXPECT_EQ(a + b, 0);
    // Wandering off and back onto the button still clicks.
    UiInput::pointerDown(1, {320, 360});
    UiInput::pointerMove(1, {600, 300});
    UiInput::pointerUp(1, {330, 360});
    EXPECT_EQ(a, 1);
    // A button destroyed under the finger is not clicked.
    UiInput::pointerDown(2, {960, 360});
    world.destroy(*world.find("b"));
    world.frame(kFrame);
    UiInput::pointerUp(2, {960, 360});
    EXPECT_EQ(b, 0);
}

TEST_F(UiFixture, SliderFollowsTheDrag) {
    // With pivot and anchor at the lower left, the bar runs from x = 100 to 500, so the value is
    // (x - 100) / 400. The press at 200 gives 0.25 and the drag to 402 gives 0.755.
    GameObject& o = widget("Throttle", *canvas, {0, 0}, {400, 40}, {100, 100}, {0, 0});
    auto& s = o.add<Slider>();
    int reports = 0;
    s.onValueChanged = [&](float) { ++reports; };
    UiInput::pointerDown(0, {200, 120});
    EXPECT_FLOAT_EQ(s.value, 0.25f);
    UiInput::pointerMove(0, {402, 130}); // drags follow at once, no threshold
    EXPECT_FLOAT_EQ(s.value, 0.755f);
    UiInput::pointerMove(0, {900, 400}); // far outside the bar: clamped
    EXPECT_FLOAT_EQ(s.value, 1);
    UiInput::pointerUp(0, {900, 400});
    UiInput::pointerMove(0, {100, 120}); // released: no more changes
    EXPECT_FLOAT_EQ(s.value, 1);
    // The press and the two drags each changed the value; the release and the move after it
    // reported nothing.
    EXPECT_EQ(reports, 3);

    // Now the bar runs upward from y = 100 to 500: a press at 400 gives 300 / 400 = 0.75.
    s.vertical = true;
    o.get<RectTransform>()->size = {40, 400};
    UiInput::pointerDown(0, {110, 400});
    EXPECT_FLOAT_EQ(s.value, 0.75f);
    UiInput::pointerUp(0, {110, 400});
    s.interactable = false;
    // On a working slider this press would give 0.25, so an unchanged 0.75 shows it was ignored.
    UiInput::pointerDown(0, {110, 200});
    EXPECT_FLOAT_EQ(s.value, 0.75f);
}

TEST_F(UiFixture, EventTriggerGetsDownDragAndUp) {
    GameObject& o = widget("brake", *canvas, {0.5f, 0.5f}, {100, 100});
    auto& t = o.add<EventTrigger>();
    std::string log;
    t.onPointerDown = [&](const EventTrigger::PointerEvent& e) {
        log += "down(" + std::to_string(e.pointerId) + ")";
    };
    t.onDrag = [&](const EventTrigger::PointerEvent& e) {
        log += "drag(" + std::to_string(static_cast<int>(e.delta.x)) + ")";
    };
    t.onPointerUp = [&](const EventTrigger::PointerEvent&) { log += "up"; };
    UiInput::pointerDown(4, {640, 360});
    UiInput::pointerMove(4, {643, 360}); // under the drag threshold
    // The first drag event. Its delta is measured from the last move and not from the press, 660 -
    // 643 = 17, so the 3 units spent under the threshold are not in it.
    UiInput::pointerMove(4, {660, 360});
    UiInput::pointerMove(4, {900, 360}); // drags go on outside the rectangle
    // The release goes to the trigger that took the press, although the pointer is now far outside
    // its rectangle of 590 to 690.
    UiInput::pointerUp(4, {900, 360});
    EXPECT_EQ(log, "down(4)drag(17)drag(240)up");
}

// ---- scroll view -------------------------------------------------------------------------

namespace {
// Adds a horizontal strip inside a view that spans x = 440 to 840. The content's left edge is at
// 440 when scrolled fully to the start and at 440 - 1200 = -760 at the end.
struct ScrollFixture : UiFixture {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    void SetUp() override {
        UiFixture::SetUp();
        // A 400-unit view over 1600 units of content: 1200 units to scroll.
        GameObject& view = widget("container_Slider", *canvas, {0.5f, 0.5f}, {400, 200});
        view.add<Image>();
        scroll = &view.add<ScrollRect>();
        GameObject& c = widget("content", view, {0, 0.5f}, {1600, 200}, {}, {0, 0.5f});
        content = c.get<RectTransform>();
        scroll->content = content;
        world.frame(kFrame); // start the behaviour
    }
    // Read from the layout instead of the ScrollRect, so tests see where the content really lies.
    // It falls as the view scrolls on.
    float contentLeft() const { return content->canvasRect().x; }
};
} // namespace

TEST_F(ScrollFixture, NormalisedPositionsMapTheContentOverTheView) {
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
    scroll->setHorizontalNormalizedPosition(0.25f);
    // A quarter of the 1200 units that can be scrolled is 300, taken off the starting edge of 440.
    EXPECT_FLOAT_EQ(contentLeft(), 440 - 300);
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.25f);
    scroll->setHorizontalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(contentLeft() + 1600, 840) << "right ends meet";
    // Content no larger than the view: 0 or 1 by which side sticks out.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(ScrollFixture, DragMovesTheContentAndInertiaCarriesItOn) {
    scroll->setHorizontalNormalizedPosition(0.5f);
    world.frame(kFrame);
    const float start = contentLeft();
    // Drags the ScrollRect directly, not through UiInput, so there is no threshold and the first
    // 10 units count in full. Starting halfway keeps the 100 units clear of both ends, where the
    // content would lag behind the finger.
    scroll->beginDrag({640, 360});
    for (int i = 1; i <= 10; ++i) {
        scroll->dragTo({640.0f - 10 * i, 360});
        // The velocity is gathered per frame, so each move needs its own: 10 units in 1/60 second
        // is 600 units a second.
        world.frame(kFrame);
    }
    EXPECT_NEAR(contentLeft(), start - 100, 1e-3f);
    EXPECT_LT(scroll->velocity.x, -100) << "about -600 units/s, eased in";
    scroll->endDrag();
    world.frame(kFrame);
    const float afterOne = contentLeft();
    EXPECT_LT(afterOne, start - 100);
    run(3);
    // Compares the speed after 3 and after 6 seconds. The added 1 lets the check hold when both
    // speeds are already close to zero.
    const float v3 = std::fabs(scroll->velocity.x);
    run(3);
    EXPECT_LT(std::fabs(scroll->velocity.x), v3 * 0.01f + 1) << "speed decays by decelerationRate per second";
    EXPECT_LT(contentLeft(), afterOne);
    // Gliding left raises the position from 0.5, and it has to come to rest without passing the
    // end at 1.
    EXPECT_GE(scroll->horizontalNormalizedPosition(), 0.5f);
    EXPECT_LE(scroll->horizontalNormalizedPosition(), 1.0f);
}

TEST_F(ScrollFixture, DraggedPastTheEdgeItStretchesAndSpringsBack) {
    // Without inertia there is no glide after the release, so only the spring can move the content
    // back.
    scroll->inertia = false;
    scroll->beginDrag({640, 360});
    scroll->dragTo({840, 360}); // 200 units past the left end
    // No frame has run since dragTo, which places the content at once. The distance past the
    // view's left edge at 440 is the stretch.
    const float stretched = contentLeft() - 440;
    EXPECT_GT(stretched, 0);
    EXPECT_LT(stretched, 200) << "follows the finger less past the edge";
    scroll->endDrag();
    run(1);
    EXPECT_NEAR(contentLeft(), 440, 0.5f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-3f);
    // The glide runs on real time: it also springs back while the game is paused.
    Time::timeScale = 0;
    scroll->beginDrag({640, 360});
    scroll->dragTo({840, 360});
    scroll->endDrag();
    run(1);
    EXPECT_NEAR(contentLeft(), 440, 0.5f);
}

TEST_F(ScrollFixture, UiInputDragsTheViewInsteadOfClickingItsItems) {
    int clicks = 0;
    // Centred 100 units into the content, so it spans x = 440 to 640 and lies under the press at
    // 540.
    GameObject& item = widget("item", content->gameObject(), {0, 0.5f}, {200, 200}, {100, 0});
    item.add<Image>();
    item.add<Button>().onClick = [&] { ++clicks; };
    const float start = contentLeft();
    UiInput::pointerDown(0, {540, 360});
    // Moving 20 units passes the threshold and begins the drag here, at 520, which takes the press
    // away from the button. Only the next 40 units, to 480, scroll the content, not the 60 since
    // the press.
    UiInput::pointerMove(0, {520, 360});
    UiInput::pointerMove(0, {480, 360});
    UiInput::pointerUp(0, {480, 360});
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(contentLeft(), start - 40, 1e-3f) << "moved from where the drag began";
    EXPECT_FALSE(scroll->dragging()) << "the lift ends the drag";
    // No frame has run, so the content has not glided: the item now spans 400 to 600, and a plain
    // tap at 540 still clicks it.
    tap({540, 360});
    EXPECT_EQ(clicks, 1);
}

// ---- immediate-mode GUI ------------------------------------------------------------------

namespace {
// Draws the face before turning the matrix and the needle after, so only the needle is rotated. It
// leaves the matrix turned on purpose of the test below, which checks that the next pass does not
// inherit it.
struct Dial : Behaviour {
    ENGINE_COMPONENT(Dial)
public:
    float angle = 30;
    void onGUI() override {
        Gui::drawTexture({100, 100, 50, 50}, "dial");
        Gui::rotateAroundPivot(angle, {125, 125});
        Gui::drawTexture({125, 100, 40, 10}, "needle");
    }
};
} // namespace

// Each draw call records the matrix in force at that moment as one rotation and one pivot, so
// turns made later do not alter commands already recorded.
TEST(Gui, RotationsAccumulateUntilReset) {
    Gui::beginFrame();
    Gui::rotateAroundPivot(30, {10, 20});
    Gui::rotateAroundPivot(60, {10, 20});
    Gui::drawTexture({0, 0, 4, 4}, "a");
    Gui::resetMatrix();
    Gui::label({1, 2, 3, 4}, "plain text that is longer than a short string", 18);
    // Turns about different pivots that cancel out leave a plain shift.
    Gui::rotateAroundPivot(90, {0, 0});
    Gui::rotateAroundPivot(-90, {10, 0});
    Gui::drawTexture({0, 0, 4, 4}, "b");
    const auto& c = Gui::commands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_FLOAT_EQ(c[0].rotation, 90);
    EXPECT_NEAR(c[0].pivot.x, 10, 1e-3f);
    EXPECT_NEAR(c[0].pivot.y, 20, 1e-3f);
    EXPECT_EQ(c[1].kind, Gui::Command::Kind::Label);
    // For a label the texture field carries the text.
    EXPECT_EQ(c[1].texture, "plain text that is longer than a short string");
    EXPECT_EQ(c[1].rotation, 0);
    EXPECT_EQ(c[1].fontSize, 18);
    // Turns that cancel out have no fixed point to use as a pivot, so the shift that remains goes
    // into the rectangle itself.
    EXPECT_EQ(c[2].rotation, 0);
    // x' = R(-90)(R(90)x - p) + p with p = (10, 0): the origin lands at (10, 10).
    EXPECT_NEAR(c[2].rect.x, 10, 1e-3f);
    EXPECT_NEAR(c[2].rect.y, 10, 1e-3f);

    // A turn about a pivot, then another about a second pivot: one turn about the
    // combined fixed point, which maps points like the two turns in a row.
    Gui::beginFrame();
    // Starting a frame drops the commands recorded before it, so index 0 below is the new one.
    EXPECT_TRUE(Gui::commands().empty());
    Gui::rotateAroundPivot(90, {0, 0});
    Gui::rotateAroundPivot(90, {10, 0});
    Gui::drawTexture({0, 0, 1, 1}, "c");
    const auto& d = Gui::commands()[0];
    EXPECT_FLOAT_EQ(d.rotation, 180);
    // (0,0) -> (0,0) -> about (10,0) by 90: (10,-10). A half turn about c maps 0 to 2c.
    EXPECT_NEAR(d.pivot.x, 5, 1e-3f);
    EXPECT_NEAR(d.pivot.y, -5, 1e-3f);
}

TEST(Gui, TheWorldStartsEachPassAfresh) {
    Time::reset();
    World world;
    world.create("speedometer").add<Dial>();
    // Each frame records two commands and turns the matrix by 30. If either carried over, three
    // frames would leave six commands or a needle turned by 90.
    for (int i = 0; i < 3; ++i) world.frame(kFrame);
    const auto& c = Gui::commands();
    ASSERT_EQ(c.size(), 2u) << "last frame's commands only";
    EXPECT_EQ(c[0].texture, "dial");
    EXPECT_EQ(c[0].rotation, 0);
    EXPECT_FLOAT_EQ(c[1].rotation, 30) << "the matrix does not carry over from the last frame";
}

// ---- cameras -----------------------------------------------------------------------------

TEST_F(UiFixture, WorldToScreenPointProjectsThroughTheCamera) {
    GameObject& camObj = world.create("Main Camera");
    camObj.tag = "MainCamera";
    auto& cam = camObj.add<Camera>();
    camObj.transform().localPosition = {10, 5, -20};
    camObj.transform().setLocalEulerAngles({0, 90, 0}); // looking along +x

    // The result is in screen pixels for x and y, with the distance along the view direction in z.
    // This point is 60 - 10 = 50 straight ahead, so it lands in the middle.
    Vec3 ahead = cam.worldToScreenPoint({60, 5, -20});
    EXPECT_NEAR(ahead.x, 640, 1e-3f);
    EXPECT_NEAR(ahead.y, 360, 1e-3f);
    EXPECT_NEAR(ahead.z, 50, 1e-3f);

    // At the top edge of a 60 degree view: tan(30) * distance up.
    const float up = std::tan(30 * kDeg2Rad) * 50;
    Vec3 top = cam.worldToScreenPoint({60, 5 + up, -20});
    EXPECT_NEAR(top.y, 720, 1e-2f);
    // To the camera's right is world -z here; the right edge is aspect times as far.
    Vec3 right = cam.worldToScreenPoint({60, 5, -20 - up * 16.0f / 9.0f});
    EXPECT_NEAR(right.x, 1280, 1e-2f);
    // Behind the camera: negative depth, mirrored through the centre.
    Vec3 behind = cam.worldToScreenPoint({-40, 5 + up, -20});
    EXPECT_LT(behind.z, 0);
    EXPECT_NEAR(behind.y, 0, 1e-2f);

    // The round trip: a point along the direction through the top right corner must project back
    // to that corner. The 30 is arbitrary, as distance along a ray does not change where it
    // appears.
    Vec3 dir = cam.screenToWorldDirection({1280, 720});
    Vec3 back = cam.worldToScreenPoint(camObj.transform().position() + dir * 30);
    EXPECT_NEAR(back.x, 1280, 1e-2f);
    EXPECT_NEAR(back.y, 720, 1e-2f);

    EXPECT_EQ(Camera::main(), &cam);
    GameObject& other = world.create("cam2");
    auto& cam2 = other.add<Camera>();
    // Created second but given a lower depth, so it comes first only if the list is sorted by
    // depth and not by creation.
    cam2.depth = -1;
    std::vector<Camera*> all;
    Camera::allLive(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &cam2) << "lower depth draws first";
    camObj.setActive(false);
    EXPECT_EQ(Camera::main(), nullptr) << "the untagged camera is not the main one";
}

TEST(ParticleSystem, PlayCountsAndStops) {
    World world;
    auto& p = world.create("frontTyresSmoke").add<ParticleSystem>();
    EXPECT_TRUE(p.isPlaying()) << "plays on awake";
    p.stop();
    EXPECT_FALSE(p.isEmitting());
    p.play();
    p.play();
    EXPECT_TRUE(p.isPlaying());
    // Both play() calls count, even though the second found it already playing. The automatic
    // start on awake does not.
    EXPECT_EQ(p.playCount(), 2);
}

// A hold-to-act control (the brake) hidden or switched off under the finger gets its
// release at once, and only once: it must not stay held until it is shown again.
TEST_F(UiFixture, EventTriggerHiddenOrDisabledUnderAHeldPointerGetsItsRelease) {
    // Each case reaches the same held trigger by a different route: its own object, its parent, or
    // the component alone.
    struct Case {
        const char* name;
        std::function<void(GameObject& panel, GameObject& brake, EventTrigger& t)> hide;
    };
    const Case cases[] = {
        {"its object hidden", [](GameObject&, GameObject& b, EventTrigger&) { b.setActive(false); }},
        {"its parent hidden", [](GameObject& p, GameObject&, EventTrigger&) { p.setActive(false); }},
        {"the trigger disabled", [](GameObject&, GameObject&, EventTrigger& t) { t.setEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& panel = widget("flight", *canvas, {0.5f, 0.5f}, {400, 400});
        GameObject& o = widget("brake", panel, {0.5f, 0.5f}, {100, 100});
        auto& t = o.add<EventTrigger>();
        std::string log;
        t.onPointerDown = [&](const EventTrigger::PointerEvent& e) {
            log += "down(" + std::to_string(e.pointerId) + ")";
        };
        t.onPointerUp = [&](const EventTrigger::PointerEvent& e) {
            log += "up(" + std::to_string(e.pointerId) + ")";
        };
        UiInput::pointerDown(3, {640, 360});
        // The release has to arrive inside this call: no frame runs before the log is checked. It
        // carries the id of the pointer that was holding, 3.
        c.hide(panel, o, t);
        EXPECT_EQ(log, "down(3)up(3)");
        // Shown again while the finger is still down, then lifted: no second release.
        panel.setActive(true);
        // Puts back whatever the case changed; switching on the parts that were never off does no
        // harm.
        o.setActive(true);
        t.setEnabled(true);
        UiInput::pointerMove(3, {650, 360});
        UiInput::pointerUp(3, {650, 360});
        EXPECT_EQ(log, "down(3)up(3)");
        // A trigger not held is hidden without a word.
        o.setActive(false);
        EXPECT_EQ(log, "down(3)up(3)");
        // Removes the panel while log, which its handlers refer to, still exists, and leaves the
        // centre clear for the next case's brake.
        world.destroy(panel);
        run(kFrame);
    }
}

// A text drawn with its gaps as line breaks: a run of two or more spaces between two
// words becomes a line feed; single spaces, spaces at a line's end or start, and the text
// without any gap are left as they are.
TEST(TextGaps, RunsOfSpacesBetweenWordsBecomeLineBreaks) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Weather: Cloudy / Night  Passenger: 3   \nParking lot: 2  ",
         "Weather: Cloudy / Night\nPassenger: 3   \nParking lot: 2  "},
        {"Mission 1 \nRunway Landing: Land Safely..!", "Mission 1 \nRunway Landing: Land Safely..!"},
        {"a   b c  d", "a\nb c\nd"},
        {"  lead", "  lead"},
        {"tail   ", "tail   "},
        {"", ""},
    };
    // One buffer serves all the cases, so a result must not depend on what an earlier call left in
    // it; the empty text at the end comes right after a longer one.
    std::string scratch;
    for (const Case& c : cases) EXPECT_EQ(engine::gapsAsBreaks(c.in, scratch), c.out) << c.in;
}
