// The water probe, the GUI speed dial and the direction arrow.
#include "TestField.h"

#include "aircraft/indictorDir.h"
#include "aircraft/speedometer.h"
#include "engine/ui/Gui.h"
#include "missions/level5handler.h"

using namespace gametest;
using engine::Vec3;

namespace {

// Exercises three cockpit instruments: a probe that tells water from land, a speed dial and a
// turning arrow. The probe tests move a held aircraft between land at x 0 and sea at x 600, let
// game time pass, then read the static rayCast::isWater. The dial test runs one frame with a
// moving body and reads the numbers and GUI commands it leaves. The arrow test runs no frames and
// calls update itself.
class WaterProbe : public FieldTest {};

TEST_F(WaterProbe, SwitchesWithinHalfASecondAndKeepsItsValueOverNothing) {
    // Each wait covers the probe's half-second delay. The empty spot comes after the sea because
    // the flag is true there, so a reset to false would show.
    loadHeldAt({0, 30, 0});
    seconds(0.6f);
    EXPECT_FALSE(rayCast::isWater);
    placeAt({600, 30, 0});
    seconds(0.5f);
    EXPECT_TRUE(rayCast::isWater);
    placeAt({5000, 30, 0}); // beyond the world: the ray hits nothing
    seconds(1);
    EXPECT_TRUE(rayCast::isWater);
    placeAt({0, 30, 0});
    seconds(0.5f);
    EXPECT_FALSE(rayCast::isWater);
}

TEST_F(WaterProbe, FreezesOnceTheLevelHasFailed) {
    fieldLayout().missionTime = 0;
    loadHeldAt({0, 30, 0});
    seconds(0.6f);
    Game_Manager::isFailed = true;
    // The flag is raised before the move, so a probe still running would report the sea within
    // this second.
    placeAt({600, 30, 0});
    seconds(1);
    EXPECT_FALSE(rayCast::isWater);
}

struct FadeCase {
    int scene;
    bool fadeShown;
    bool water;
};

class WaterUnderTheFade : public WaterProbe, public ::testing::WithParamInterface<FadeCase> {};

// On the long flights the sea counts as land while the rescue's fade picture is up.
TEST_P(WaterUnderTheFade, CountsAsLandOnlyOnTheLongFlights) {
    const FadeCase& c = GetParam();
    fieldLayout().level5 = true;
    loadHeldAt({600, 30, 0}, c.scene);
    // The picture is switched after the load but before the wait, so the probe looks with it
    // already in its final state.
    object("fadingImg").setActive(c.fadeShown);
    seconds(0.6f);
    EXPECT_EQ(rayCast::isWater, c.water);
}

INSTANTIATE_TEST_SUITE_P(Instruments, WaterUnderTheFade,
                         ::testing::Values(FadeCase{6, true, false}, FadeCase{5, true, false},
                                           FadeCase{6, false, true}, FadeCase{4, true, true}));

TEST_F(FieldTest, SpeedDialReadsItsBodyAndTurnsItsNeedleInTheGuiPass) {
    load();
    frames(1);
    engine::GameObject& o = world().create("dial");
    auto& rb = o.add<engine::Rigidbody>();
    auto& dial = o.add<speedometer>();
    auto text = std::make_shared<engine::Text>();
    engine::GameObject& label = world().create("dialText");
    label.add<engine::Text>();
    dial.speedText = &label;
    dial.dialTex = std::make_shared<GuiTexture>(GuiTexture{"circle", 256, 256});
    dial.needleTex = std::make_shared<GuiTexture>(GuiTexture{"needle", 32, 100});
    dial.topSpeed = 10;
    dial.stopAngle = -90;
    dial.topSpeedAngle = 90;
    frames(1);
    rb.setKinematic(false);
    rb.setVelocity({3, 4, 0}); // 5 units a second
    // One frame of 1/60 s gives 5 * 3.6 / 60 = 0.3 for kph and 3.000 on the label. speedMov is
    // twice the shown value, 6, so the needle stands at -90 + 0.6 * 180 = 18 degrees.
    frames(1);
    // kph = 5 * 3.6 * dt, shown times ten with three decimals.
    EXPECT_NEAR(dial.kph, 5 * 3.6 / 60, 1e-4);
    EXPECT_NEAR(dial.displayV, 3, 1e-3);
    EXPECT_EQ(label.get<engine::Text>()->text, "3.000");
    EXPECT_NEAR(dial.speedMov, 6, 1e-3);
    EXPECT_NEAR(dial.needleAngle(), 18, 1e-2); // Lerp(-90, 90, 6 / 10)

    const float H = static_cast<float>(engine::Screen::height);
    const engine::Gui::Command* face = nullptr;
    const engine::Gui::Command* needle = nullptr;
    // The pointers reach into the command list of the last frame, so no further frame may run
    // before the checks below are done.
    for (const auto& c : engine::Gui::commands()) {
        if (c.texture == "circle") face = &c;
        if (c.texture == "needle") needle = &c;
    }
    ASSERT_NE(face, nullptr);
    ASSERT_NE(needle, nullptr);
    // A square a quarter of the screen's height, in the top left corner.
    EXPECT_FLOAT_EQ(face->rect.x, 0.111f * H);
    EXPECT_FLOAT_EQ(face->rect.y, 0.125f * H);
    EXPECT_FLOAT_EQ(face->rect.w, 0.25f * H);
    EXPECT_FLOAT_EQ(face->rect.h, 0.25f * H);
    EXPECT_FLOAT_EQ(face->rotation, 0);
    // The needle turns about the centre of the face. At a height of 720 that is (169.92, 180), so
    // the unturned needle has its left edge at 170 and spans rows 130 to 180, ending at the pivot.
    const engine::Vec2 pivot{0.111f * H + 0.125f * H, 0.125f * H + 0.125f * H};
    EXPECT_NEAR(needle->rotation, 18, 1e-2);
    EXPECT_NEAR(needle->pivot.x, pivot.x, 1e-3);
    EXPECT_NEAR(needle->pivot.y, pivot.y, 1e-3);
    EXPECT_FLOAT_EQ(needle->rect.x, std::round(pivot.x));
    EXPECT_FLOAT_EQ(needle->rect.y, std::round(pivot.y - 50));
    EXPECT_FLOAT_EQ(needle->rect.w, 0.1f * H);
    EXPECT_FLOAT_EQ(needle->rect.h, 50);
    (void)text;
}

TEST(SpeedDial, WithNoRangeTheNeedleRests) {
    speedometer dial;
    dial.topSpeed = 0;
    dial.stopAngle = 12;
    // A speed over a zero range would divide by zero, so needleAngle must fall back to stopAngle.
    dial.speedMov = 5;
    EXPECT_FLOAT_EQ(dial.needleAngle(), 12);
}

TEST(DirectionArrow, TurnsByTheAngleToTheLastTarget) {
    engine::World w;
    w.makeCurrent();
    engine::GameObject& arrow = w.create("arrow");
    engine::GameObject& player = w.create("player");
    player.transform().setPosition({0, 0, 10}); // read as the direction +z
    engine::GameObject& east = w.create("east");
    east.transform().setEulerAngles({0, 90, 0});
    engine::GameObject& south = w.create("south");
    south.transform().setEulerAngles({0, 180, 0});
    arrow.transform().setLocalEulerAngles({10, 20, 0});
    auto& dir = arrow.add<indictorDir>();
    dir.update(); // no player: nothing turns
    EXPECT_NEAR(arrow.transform().localEulerAngles().z, 0, 1e-3);
    dir.player_obj = &player;
    dir.update(); // no targets: nothing turns
    EXPECT_NEAR(arrow.transform().localEulerAngles().z, 0, 1e-3);
    dir.targets = {&east};
    // East lies 90 degrees from +z and leaves z at 0, just as if nothing had turned. South, at 180
    // degrees, gives 90, which proves both the turn and the use of the last target. DeltaAngle
    // accepts a zero reported as nearly 360.
    dir.update();
    EXPECT_NEAR(engine::DeltaAngle(0, arrow.transform().localEulerAngles().z), 0, 1e-3);
    dir.targets = {&east, &south};
    dir.update();
    const Vec3 e = arrow.transform().localEulerAngles();
    EXPECT_NEAR(engine::DeltaAngle(0, e.z), 90, 1e-3);
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    w.clear();
}

} // namespace
