// The target marks: arrows on the screen's inner border for targets off screen or behind
// the main camera, square markers in the GUI pass for targets on screen.
#include "cameras/pointer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Ui.h"
#include "missions/Game_Manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Screen;
using engine::Vec2;
using engine::Vec3;

constexpr const char* kMarker = "ring";

/// A main camera at the origin looking along +z, a canvas holding the pointer on a
/// centred pixel-unit rectangle, a hidden arrow template, and targets tagged "Enemy".
class IndicatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedW = Screen::width;
        savedH = Screen::height;
        Screen::width = 1280;
        Screen::height = 720;
        world.makeCurrent();
        engine::Time::reset();
        Game_Manager::isComplete = Game_Manager::isFailed = Game_Manager::isPause = false;
        engine::Log::setEcho(false);
        engine::Log::clear();

        camObj.tag = "MainCamera";
        cam = &camObj.add<engine::Camera>();

        canvas.add<engine::Canvas>();
        holder.transform().setParent(&canvas.transform(), false);
        holder.add<engine::RectTransform>(Vec2{0.5f, 0.5f}, Vec2{10, 10}).pixelUnits = true;
        arrowTemplate.transform().setParent(&canvas.transform(), false);
        arrowTemplate.add<engine::RectTransform>(Vec2{0.5f, 0.5f}, Vec2{40, 40});
        arrowTemplate.add<engine::Image>(engine::Color::white(), "icon:down");
        arrowTemplate.setActive(false);

        marks = &holder.add<pointer>();
        marks->arrowPrefeb = arrowTemplate.get<engine::Image>();
        marks->PlayerTag = "Player";
        marks->EnemyTag = "Enemy";
        marks->IndicatorTex = std::make_shared<engine::GuiTexture>(engine::GuiTexture{kMarker, 64, 64});
    }
    void TearDown() override {
        world.clear();
        Screen::width = savedW;
        Screen::height = savedH;
        engine::Time::reset();
        Game_Manager::isComplete = Game_Manager::isFailed = Game_Manager::isPause = false;
        engine::Log::clear();
    }

    /// A point of the world that the camera sees at these pixels, `depth` units away;
    /// a negative depth puts it behind the camera on the same line of sight.
    Vec3 seenAt(float px, float py, float depth) const {
        return cam->screenToWorldDirection({px, py}) * depth;
    }
    engine::GameObject& target(Vec3 at, const char* tag = "Enemy") {
        engine::GameObject& o = world.create("target" + std::to_string(targets.size()));
        o.tag = tag;
        o.transform().setPosition(at);
        targets.push_back(&o);
        return o;
    }
    void frame() { world.frame(1.0f / 60.0f); }

    std::vector<engine::Image*> arrows() const {
        std::vector<engine::Image*> out;
        for (const auto& h : marks->arrowPool) out.push_back(h.get());
        return out;
    }
    std::vector<engine::Rect> markers() const {
        std::vector<engine::Rect> out;
        for (const auto& c : engine::Gui::commands())
            if (c.kind == engine::Gui::Command::Kind::Texture && c.texture == kMarker) out.push_back(c.rect);
        return out;
    }
    /// Arrow objects still in the world (the template and clones share its name).
    int arrowObjects() const {
        int n = 0;
        for (const auto& o : world.objects())
            if (!o->destroyed() && o->name == "arrow(Clone)") ++n;
        return n;
    }

    int savedW = 0, savedH = 0;
    engine::World world;
    engine::GameObject& camObj = world.create("mainCamera");
    engine::Camera* cam = nullptr;
    engine::GameObject& canvas = world.create("canvas");
    engine::GameObject& holder = world.create("indicators");
    engine::GameObject& arrowTemplate = world.create("arrow");
    pointer* marks = nullptr;
    std::vector<engine::GameObject*> targets;
};

/// The arrow's turn, where its downward sprite ends up pointing, in degrees.
float pointsToward(const engine::Image& arrow) {
    return arrow.transform().localEulerAngles().z - 90;
}

// ---- where one arrow goes ---------------------------------------------------------------------

struct ArrowCase {
    const char* name;
    Vec2 seen;        ///< where the camera sees the target, pixels (W 1280, H 720)
    float depth;      ///< in front (> 0) or behind (< 0)
    Vec2 viewShift{}; ///< the camera's viewport moved by this fraction of the screen
    bool arrow;       ///< else a marker
    Vec2 at{};        ///< the arrow's place, pixels from the centre
};

class ArrowPlace : public IndicatorTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowPlace, OnTheBorderTowardsTheTargetOrAMarkerOverIt) {
    const ArrowCase& c = GetParam();
    cam->viewport.x = c.viewShift.x;
    cam->viewport.y = c.viewShift.y;
    // A shifted viewport moves the centre of view to an exact edge of the screen.
    const bool onAxis = c.viewShift.x != 0 || c.viewShift.y != 0;
    target(onAxis ? Vec3{0, 0, 20} : seenAt(c.seen.x, c.seen.y, c.depth));
    frame();

    const auto pool = arrows();
    const auto drawn = markers();
    if (!c.arrow) {
        EXPECT_TRUE(pool.empty());
        ASSERT_EQ(drawn.size(), 1u);
        // A square a tenth of the screen height, centred on the target (GUI rows count down).
        EXPECT_NEAR(drawn[0].x, c.seen.x - 36, 1e-2);
        EXPECT_NEAR(drawn[0].y, (720 - c.seen.y) - 36, 1e-2);
        EXPECT_FLOAT_EQ(drawn[0].w, 72);
        EXPECT_FLOAT_EQ(drawn[0].h, 72);
        EXPECT_NEAR(marks->indicatrPos.x, c.seen.x, 1e-2);
        EXPECT_NEAR(marks->indicatrPos.y, c.seen.y, 1e-2);
        return;
    }
    EXPECT_TRUE(drawn.empty());
    ASSERT_EQ(pool.size(), 1u);
    ASSERT_NE(pool[0], nullptr);
    const engine::Image& a = *pool[0];
    const Vec3 p = a.transform().localPosition;
    EXPECT_NEAR(p.x, c.at.x, 1e-2);
    EXPECT_NEAR(p.y, c.at.y, 1e-2);
    EXPECT_FLOAT_EQ(p.z, 0);
    EXPECT_EQ(a.color, (engine::Color{1, 0, 0, 1}));
    EXPECT_TRUE(a.gameObject().activeInHierarchy()) << "clones of a hidden template show";
    EXPECT_EQ(a.transform().parent(), &holder.transform());
    // The arrow points away from the centre, through its own place.
    const float outward = std::atan2(c.at.y, c.at.x) * engine::kRad2Deg;
    EXPECT_NEAR(engine::DeltaAngle(pointsToward(a), outward), 0, 1e-2);
}

// The border is 0.85 of the half-width (544) and half-height (306) around the centre.
INSTANTIATE_TEST_SUITE_P(
    Indicators, ArrowPlace,
    ::testing::Values(
        ArrowCase{"onScreen", {900, 200}, 20, {}, false},
        ArrowCase{"straightAbove", {640, 2000}, 20, {}, true, {0, 306}},
        ArrowCase{"straightBelow", {640, -500}, 20, {}, true, {0, -306}},
        // The line from the centre leaves through the right side first.
        ArrowCase{"farRightSlightlyAbove", {4000, 400}, 20, {}, true, {544, 544 * 40.0f / 3360}},
        ArrowCase{"farLeftBelow", {-2000, 100}, 20, {}, true, {-544, -544 * 260.0f / 2640}},
        ArrowCase{"aboveRightThroughTheTop", {1000, 1500}, 20, {}, true, {306 * 360.0f / 1140, 306}},
        // Seen at (960, 360) but behind: mirrored to (-960, -360), lower left.
        ArrowCase{"behindMirrored", {960, 360}, -20, {}, true, {-544, -544 * 720.0f / 1600}},
        ArrowCase{"behindAtTheCentre", {640, 360}, -20, {}, true, {-544, -544 * 720.0f / 1280}},
        ArrowCase{"leftEdgeExactly", {0, 360}, 20, {-0.5f, 0}, true, {-544, 0}},
        ArrowCase{"rightEdgeExactly", {1280, 360}, 20, {0.5f, 0}, true, {544, 0}},
        ArrowCase{"bottomEdgeExactly", {640, 0}, 20, {0, -0.5f}, true, {0, -306}},
        ArrowCase{"topEdgeExactly", {640, 720}, 20, {0, 0.5f}, true, {0, 306}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(IndicatorTest, ThePixelParentPutsArrowsRightOnScreenAtAnySize) {
    target(seenAt(640, 5000, 20)); // straight above
    target(seenAt(5000, 360, 20)); // straight right
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{800, 600}, std::pair{1280, 720}}) {
        Screen::width = w;
        Screen::height = h;
        frame();
        const auto pool = arrows();
        ASSERT_EQ(pool.size(), 2u);
        const Vec2 centre{w * 0.5f, h * 0.5f};
        const auto* up = pool[0]->gameObject().get<engine::RectTransform>();
        const auto* right = pool[1]->gameObject().get<engine::RectTransform>();
        const Vec2 upPx = Screen::toPixels(up->canvasRect().center());
        const Vec2 rightPx = Screen::toPixels(right->canvasRect().center());
        EXPECT_NEAR(upPx.x, centre.x, 1e-2) << w;
        EXPECT_NEAR(upPx.y, centre.y + 0.85f * h * 0.5f, 1e-2) << w;
        EXPECT_NEAR(rightPx.x, centre.x + 0.85f * w * 0.5f, 1e-2) << w;
        EXPECT_NEAR(rightPx.y, centre.y, 1e-2) << w;
    }
}

// ---- the pool --------------------------------------------------------------------------------

TEST_F(IndicatorTest, ThePoolShrinksToTheArrowsUsedAndTheTargetComingOnScreenGetsAMarker) {
    target(seenAt(-300, 360, 20));
    target(seenAt(640, 1500, 20));
    engine::GameObject& third = target(seenAt(2000, 360, 20));
    frame();
    const auto before = arrows();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(arrowObjects(), 3);
    EXPECT_TRUE(markers().empty());

    third.transform().setPosition(seenAt(1000, 500, 20));
    frame();
    const auto after = arrows();
    ASSERT_EQ(after.size(), 2u);
    // The first two keep their arrows; the last arrow made is the one that goes.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(arrowObjects(), 2);
    EXPECT_EQ(marks->arrowPoolCursor, 2);
    ASSERT_EQ(markers().size(), 1u);
    EXPECT_NEAR(markers()[0].x, 1000 - 36, 1e-2);
    EXPECT_NEAR(marks->indicatrPos.x, 1000, 1e-2);
    EXPECT_NEAR(marks->indicatrPos.y, 500, 1e-2);
}

TEST_F(IndicatorTest, ASteadyCountOfOffScreenTargetsMakesNoNewArrows) {
    engine::GameObject& a = target(seenAt(-300, 360, 20));
    engine::GameObject& b = target(seenAt(2000, 900, 20));
    target(seenAt(640, 360, -20));
    frame();
    const auto first = arrows();
    ASSERT_EQ(first.size(), 3u);
    const size_t objects = world.objects().size();
    for (int i = 0; i < 30; ++i) {
        // The targets move and trade sides; only their count stays.
        a.transform().setPosition(seenAt(2000 + 10.0f * i, 300, 20));
        b.transform().setPosition(seenAt(-500, 100 - 5.0f * i, 20));
        frame();
        EXPECT_EQ(arrows(), first) << i;
    }
    EXPECT_EQ(world.objects().size(), objects);
    EXPECT_EQ(arrowObjects(), 3);
}

TEST_F(IndicatorTest, AnArrowDestroyedFromOutsideIsMadeAgain) {
    target(seenAt(-300, 360, 20));
    target(seenAt(2000, 360, 20));
    frame();
    ASSERT_EQ(arrows().size(), 2u);
    engine::destroy(arrows()[0]->gameObject());
    frame(); // destroyed at the end of this frame
    frame();
    const auto pool = arrows();
    ASSERT_EQ(pool.size(), 2u);
    EXPECT_NE(pool[0], nullptr);
    EXPECT_NE(pool[1], nullptr);
    EXPECT_EQ(arrowObjects(), 2);
}

TEST_F(IndicatorTest, WithoutATemplateNoArrowIsPlacedAndNothingBreaks) {
    marks->arrowPrefeb.reset();
    target(seenAt(-300, 360, 20));
    target(seenAt(640, 360, 20));
    frame();
    frame();
    EXPECT_TRUE(arrows().empty());
    EXPECT_EQ(marks->arrowPoolCursor, 0);
    EXPECT_EQ(markers().size(), 1u);
}

// ---- when nothing is marked -----------------------------------------------------------------

struct StateCase {
    const char* name;
    bool complete, failed, pause;
    float timeScale;
    bool arrows, markers;
};

class MissionState : public IndicatorTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(MissionState, DecidesWhetherArrowsAndMarkersShow) {
    const StateCase& c = GetParam();
    target(seenAt(-300, 360, 20)); // off screen
    target(seenAt(700, 300, 20));  // on screen
    frame();
    ASSERT_EQ(arrows().size(), 1u);
    const engine::GameObject* made = &arrows()[0]->gameObject();

    Game_Manager::isComplete = c.complete;
    Game_Manager::isFailed = c.failed;
    Game_Manager::isPause = c.pause;
    engine::Time::timeScale = c.timeScale;
    frame();
    EXPECT_EQ(arrows().size(), c.arrows ? 1u : 0u);
    EXPECT_EQ(markers().size(), c.markers ? 1u : 0u);
    EXPECT_EQ(arrowObjects(), c.arrows ? 1 : 0);
    if (c.arrows) {
        EXPECT_EQ(&arrows()[0]->gameObject(), made);
    }
}

INSTANTIATE_TEST_SUITE_P(Indicators, MissionState,
                         ::testing::Values(StateCase{"playing", false, false, false, 1, true, true},
                                           StateCase{"boosted", false, false, false, 2, true, true},
                                           StateCase{"standingStillUnpaused", false, false, false, 0, false,
                                                     false},
                                           StateCase{"paused", false, false, true, 0, false, false},
                                           StateCase{"pauseFlagOnly", false, false, true, 1, false, true},
                                           StateCase{"failed", false, true, false, 1, false, true},
                                           StateCase{"complete", true, false, false, 1, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(IndicatorTest, WithoutAMainCameraNothingIsMarkedAndTheArrowsGo) {
    target(seenAt(-300, 360, 20));
    target(seenAt(2000, 360, 20));
    target(seenAt(640, 360, 20));
    frame();
    ASSERT_EQ(arrows().size(), 2u);
    ASSERT_EQ(markers().size(), 1u);

    camObj.tag = "Untagged";
    frame();
    EXPECT_TRUE(arrows().empty());
    EXPECT_TRUE(markers().empty());
    frame();
    EXPECT_EQ(arrowObjects(), 0);

    // A camera that is tagged but switched off is no main camera either.
    camObj.tag = "MainCamera";
    cam->setEnabled(false);
    frame();
    EXPECT_TRUE(arrows().empty());
    EXPECT_TRUE(markers().empty());
}

TEST_F(IndicatorTest, ThePlayersOwnTagIsNeverMarked) {
    target(seenAt(-300, 360, 20)); // off screen
    target(seenAt(640, 360, 20));  // on screen
    frame();
    ASSERT_EQ(arrows().size(), 1u) << "marked while they are not the player's";
    ASSERT_EQ(markers().size(), 1u);

    // The same targets, now carrying the player's tag: their arrow goes, no ring is drawn.
    marks->PlayerTag = "Enemy";
    frame();
    EXPECT_TRUE(arrows().empty());
    EXPECT_TRUE(markers().empty());
    frame();
    EXPECT_EQ(arrowObjects(), 0);
}

// ---- the log ---------------------------------------------------------------------------------

TEST_F(IndicatorTest, LogsTheCountAndEachScreenPointEveryFrame) {
    frame();
    EXPECT_EQ(engine::Log::lines(), std::vector<std::string>{"objects length0"});

    target(seenAt(-300, 360, 20));
    target(seenAt(640, 360, 20));
    engine::Log::clear();
    frame();
    const auto& lines = engine::Log::lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "objects length2");
    for (size_t i = 0; i < 2; ++i) {
        const Vec3 p = cam->worldToScreenPoint(targets[i]->transform().position());
        EXPECT_EQ(lines[i + 1], "Screen Position" + engine::toString(p));
    }

    // Over: the count is still logged, the points no more.
    Game_Manager::isComplete = true;
    engine::Log::clear();
    frame();
    EXPECT_EQ(engine::Log::lines(), std::vector<std::string>{"objects length2"});
}

// The flight screen's top bar (the mission title, the buttons) is kept clear of rings: a
// target seen up there keeps its place but gets no ring; one below it gets its ring.
TEST_F(IndicatorTest, NoRingOverTheBandKeptClearAtTheTop) {
    marks->keepClearAtTop = 104;
    struct Case {
        float y; ///< pixels from the bottom, H 720
        bool ring;
    } cases[] = {{700, false}, {640, false}, {560, true}, {360, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        for (engine::GameObject* t : targets) t->setActive(false);
        target(seenAt(640, c.y, 100));
        frame();
        EXPECT_EQ(markers().size(), c.ring ? 1u : 0u);
        EXPECT_NEAR(marks->indicatrPos.y, c.y, 0.5f) << "seen there all the same";
        for (const engine::Rect& r : markers()) EXPECT_GE(r.y, 104);
    }
}

TEST(IndicatorPlacement, PointsOnTheExactEdgeAreOffScreen) {
    const int w = Screen::width, h = Screen::height;
    Screen::width = 1280;
    Screen::height = 720;
    EXPECT_TRUE(pointer::onScreen({1, 1, 0.01f}));
    EXPECT_TRUE(pointer::onScreen({1279.9f, 719.9f, 5}));
    for (Vec3 p : {Vec3{0, 360, 5}, Vec3{1280, 360, 5}, Vec3{640, 0, 5}, Vec3{640, 720, 5}, Vec3{640, 360, 0},
                   Vec3{640, 360, -5}, Vec3{NAN, 360, 5}})
        EXPECT_FALSE(pointer::onScreen(p)) << p.x << " " << p.y << " " << p.z;
    Screen::width = w;
    Screen::height = h;
}

} // namespace
