// The GUI speed dial of a mission, at every screen shape from 4:3 to 21:9: wholly on
// screen, its needle too over its whole sweep, clear of every control of the flight
// screen and of the screen's centre column, where the route line runs ahead of the
// aircraft.
#include "Level1Fixture.h"

#include "aircraft/speedometer.h"
#include "app/Replay.h"
#include "cameras/pointer.h"
#include "engine/input/Joystick.h"
#include "engine/ui/Gui.h"
#include "missions/Game_Manager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace gametest;

namespace {

struct ScreenCase {
    const char* name;
    int width, height;
};
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

struct Box {
    float x0, y0, x1, y1; // pixels, top-left origin
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

class SpeedDialLayout : public MissionTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override {
        savedW = engine::Screen::width;
        savedH = engine::Screen::height;
        engine::Screen::width = GetParam().width;
        engine::Screen::height = GetParam().height;
        MissionTest::SetUp();
    }
    void TearDown() override {
        MissionTest::TearDown();
        engine::Screen::width = savedW;
        engine::Screen::height = savedH;
    }
    int savedW = 0, savedH = 0;
};

/// What a GUI texture command covers on screen, turned about its pivot.
Box covered(const engine::Gui::Command& c) {
    const float r = c.rotation * 3.14159265f / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (int i = 0; i < 4; ++i) {
        const float x = (i & 1) ? c.rect.x + c.rect.w : c.rect.x;
        const float y = (i & 2) ? c.rect.y + c.rect.h : c.rect.y;
        const float dx = x - c.pivot.x, dy = y - c.pivot.y;
        const float px = c.pivot.x + dx * cs - dy * sn, py = c.pivot.y + dx * sn + dy * cs;
        b = {std::min(b.x0, px), std::min(b.y0, py), std::max(b.x1, px), std::max(b.y1, py)};
    }
    return b;
}

Box pixels(const engine::RectTransform& rt) {
    const engine::Rect c = rt.canvasRect();
    const float k = engine::Screen::canvasScale(), H = static_cast<float>(engine::Screen::height);
    return {c.x * k, H - (c.y + c.h) * k, (c.x + c.w) * k, H - c.y * k};
}

/// A control of the flight screen and where it is.
struct Placed {
    const engine::GameObject* object;
    Box box;
};

/// Every shown control of the flight screen, the ones that come and go (the gear and the
/// brake) shown first; with `andSpeedDial`, the speed dial's read-out too.
std::vector<Placed> flightScreenControls(engine::World& w, bool andSpeedDial) {
    for (const char* name : {"landingGear", "brakeObj"})
        if (engine::GameObject* o = w.findAny(name)) o->setActive(true);
    std::vector<Placed> out;
    engine::GameObject* screen = w.find("gamePlay");
    if (!screen) return out;
    for (const auto& op : w.objects()) {
        engine::GameObject& o = *op;
        if (!o.activeInHierarchy() || &o == screen) continue;
        bool underScreen = false;
        for (const engine::Transform* t = o.transform().parent(); t && !underScreen; t = t->parent())
            underScreen = &t->gameObject() == screen;
        const bool dial = andSpeedDial && o.name == "speedDial";
        const bool control = o.get<engine::Button>() || o.get<engine::Slider>() ||
                             o.get<engine::EventTrigger>() || o.get<engine::Joystick>() || dial;
        const auto* rt = o.get<engine::RectTransform>();
        if (!control || !rt || (!underScreen && !dial)) continue;
        out.push_back({&o, pixels(*rt)});
    }
    return out;
}

TEST_P(SpeedDialLayout, StaysOnScreenAndClearOfTheControls) {
    const float W = static_cast<float>(GetParam().width), H = static_cast<float>(GetParam().height);
    load();
    seconds(3); // the flight screen is in and settled
    speedometer* dial = world().findObjectOfType<speedometer>();
    ASSERT_TRUE(dial);
    ASSERT_TRUE(dial->dialTex && dial->needleTex);
    // The markers' indicators draw in the same pass: only the dial is wanted here.
    for (const auto& op : world().objects())
        if (auto* p = op->get<pointer>()) p->setEnabled(false);

    // The needle over its whole sweep, in steps, with the face.
    Box all{1e9f, 1e9f, -1e9f, -1e9f};
    for (int step = 0; step <= 24; ++step) {
        dial->speedMov = dial->topSpeed * static_cast<float>(step) / 24.0f;
        frames(1);
        int drawn = 0;
        for (const auto& c : engine::Gui::commands()) {
            if (c.texture != dial->dialTex->name && c.texture != dial->needleTex->name) continue;
            ++drawn;
            const Box b = covered(c);
            all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1),
                   std::max(all.y1, b.y1)};
        }
        ASSERT_EQ(drawn, 2) << "the face and the needle";
    }
    EXPECT_GE(all.x0, 0);
    EXPECT_GE(all.y0, 0);
    EXPECT_LE(all.x1, W) << "off the right edge by " << all.x1 - W;
    EXPECT_LE(all.y1, H) << "off the bottom by " << all.y1 - H;
    // The route line runs up the middle of the screen from its bottom to the aircraft.
    EXPECT_FALSE(all.overlaps({W * 0.45f, H * 0.4f, W * 0.55f, H})) << "over the route line";

    // Every control of the flight screen, the ones that come and go included.
    const std::vector<Placed> controls = flightScreenControls(world(), false);
    for (const Placed& c : controls) EXPECT_FALSE(all.overlaps(c.box)) << "over " << c.object->name;
    EXPECT_GE(controls.size(), 8u) << "the stick, the throttle and the buttons were all looked at";
}

// The replay viewer's buttons (with BACK, as watched from the menu) sit over a recorded
// flight: on screen, clear of the view ahead, of every control of the flight screen and of
// its speed read-out, whose movements the replay shows.
TEST_P(SpeedDialLayout, ReplayViewerButtonsStayClearOfTheFlightScreen) {
    const float W = static_cast<float>(GetParam().width), H = static_cast<float>(GetParam().height);
    load();
    seconds(3);
    const std::vector<Placed> controls = flightScreenControls(world(), true);
    const auto row = app::ReplayViewer::buttonRow(GetParam().width, GetParam().height, 6);
    ASSERT_EQ(row.size(), 6u);
    for (size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        const Box b{row[i].x, row[i].y, row[i].x + row[i].w, row[i].y + row[i].h};
        EXPECT_GE(b.x0, 0);
        EXPECT_GE(b.y0, 0);
        EXPECT_LE(b.x1, W);
        EXPECT_LE(b.y1, H);
        EXPECT_GE(row[i].w, 0.06f * H) << "big enough to click";
        // Nor over the view ahead, where the route line runs up to the aircraft.
        EXPECT_FALSE(b.overlaps({W * 0.45f, H * 0.4f, W * 0.55f, H})) << "over the route line";
        if (i > 0) {
            EXPECT_GT(b.x0, row[i - 1].x + row[i - 1].w) << "apart from the one before";
        }
        for (const Placed& c : controls) EXPECT_FALSE(b.overlaps(c.box)) << "over " << c.object->name;
        EXPECT_GE(controls.size(), 9u);
    }
}

// The prompts under the direction arrow (the first flight's coaching, the taxi prompt)
// stay clear of the speed dial's face and of the controls at every screen shape.
TEST_P(SpeedDialLayout, PromptsStayClearOfTheDialAndTheControls) {
    const float W = static_cast<float>(GetParam().width);
    load();
    seconds(3);
    speedometer* dial = world().findObjectOfType<speedometer>();
    ASSERT_TRUE(dial && dial->dialTex);
    // The markers' rings draw with the same texture: only the dial is wanted here.
    for (const auto& op : world().objects())
        if (auto* p = op->get<pointer>()) p->setEnabled(false);
    std::vector<Box> prompts;
    for (const char* name : {"coachPrompt", "taxiPrompt"}) {
        engine::GameObject* o = world().findAny(name);
        ASSERT_TRUE(o) << name;
        o->setActive(true);
        prompts.push_back(pixels(*o->get<engine::RectTransform>()));
    }
    frames(1);
    const engine::Gui::Command* face = nullptr;
    for (const auto& c : engine::Gui::commands())
        if (c.texture == dial->dialTex->name) face = &c;
    ASSERT_TRUE(face);
    const Box faceBox = covered(*face);
    for (const Box& p : prompts) {
        EXPECT_FALSE(p.overlaps(faceBox)) << "over the speed dial: prompt from " << p.x0 << " to " << p.x1;
        EXPECT_GE(p.x0, 0);
        EXPECT_LE(p.x1, W);
        EXPECT_GE(p.x1 - p.x0, 0.3f * W) << "wide enough to read";
    }
    EXPECT_FALSE(prompts[0].overlaps(prompts[1]));
}

// Paused, the mission's panel leaves the aircraft in sight: the middle of the view, where
// the camera holds the aircraft, stays clear of it.
TEST_P(SpeedDialLayout, ThePausePanelLeavesTheAircraftInSight) {
    load();
    seconds(3);
    Game_Manager* gm = Game_Manager::instance.get();
    ASSERT_TRUE(gm);
    gm->onPauseClick();
    frames(1);
    engine::GameObject* panel = world().find("pauseDialogue panel");
    ASSERT_TRUE(panel);
    const Box covered = pixels(*panel->get<engine::RectTransform>());
    const engine::Camera* cam = engine::Camera::main();
    ASSERT_TRUE(cam);
    engine::GameObject* plane = world().findWithTag("Player");
    ASSERT_TRUE(plane);
    const float H = static_cast<float>(GetParam().height);
    for (engine::Vec3 offset : {engine::Vec3{0, 0, 0}, engine::Vec3{0, 0, 3}, engine::Vec3{0, 0, -3}}) {
        const engine::Vec3 p = cam->worldToScreenPoint(plane->transform().position() + offset);
        ASSERT_GT(p.z, 0) << "in front of the camera";
        const Box point{p.x - 1, H - p.y - 1, p.x + 1, H - p.y + 1};
        EXPECT_FALSE(covered.overlaps(point))
            << "the aircraft at " << p.x << ", " << H - p.y << " is under it";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SpeedDialLayout,
    ::testing::Values(ScreenCase{"FourByThree", 1024, 768}, ScreenCase{"FourByThreeSmall", 960, 720},
                      ScreenCase{"SixteenByNine", 1280, 720}, ScreenCase{"FullHd", 1920, 1080},
                      ScreenCase{"Wide1600x720", 1600, 720}, ScreenCase{"Phone2340x1080", 2340, 1080},
                      ScreenCase{"TwentyOneByNine", 2520, 1080}),
    [](const auto& i) { return std::string(i.param.name); });

} // namespace
