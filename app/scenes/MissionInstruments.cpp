// The mission kit's aircraft instruments: each model's controls and read-outs on the flight
// screen (speed dial, boost, brake and gear buttons, alerts, height and climb dials, the pull-up
// warning), and the cockpit's panel with its gauges.
#include "app/scenes/MissionParts.h"

#include "aircraft/FlightReadouts.h"
#include "aircraft/HeliController.h"
#include "aircraft/PullUpWarning.h"
#include "app/scenes/MenuKit.h"

#include <array>
#include <string>

namespace app::mission {

using engine::AnimProperty;
using engine::World;
using kit::numbered;

void buildAircraftCanvas(World& w, const Screens& sc, HeliController& h, int slot, bool shown) {
    GameObject& cv = kit::addUi(w, {.name = numbered("conves", slot),
                                    .parent = sc.gamePlay,
                                    .size = {0, 0},
                                    .stretch = {1, 1},
                                    .image = false,
                                    .active = shown});

    // Speed read-out with its needle, left of centre, clear of the route line up the middle.
    // Measured from the left edge, just right of the stick, so that on a narrow 4:3 screen
    // it does not slide over the stick and on a wide one it stays by the left thumb.
    GameObject& dial = kit::addUi(w, {.name = "speedDial",
                                      .parent = &cv,
                                      .anchor = {0, 0},
                                      .position = {420, 100},
                                      .size = {180, 180},
                                      .color = kit::kPanel,
                                      .sprite = "circle"});
    h.speedText = &kit::addText(w, {.name = "speedText",
                                    .parent = &dial,
                                    .position = {0, -40},
                                    .size = {120, 44},
                                    .text = "000",
                                    .fontSize = 36,
                                    .bold = true})
                       .gameObject();
    kit::addText(w, {.name = "speedUnit",
                     .parent = &dial,
                     .position = {0, -70},
                     .size = {120, 24},
                     .text = "KNOTS",
                     .fontSize = 16});
    h.uiNeedle = &kit::addUi(w, {.name = "uiNeedle",
                                 .parent = &dial,
                                 .size = {10, 76},
                                 .pivot = {0.5f, 0},
                                 .color = kit::kBad,
                                 .sprite = "needle"});
    h.uiNeedle->transform().setLocalEulerAngles({0, 0, 108});

    // The mission clock at the top right under the buttons, clear of the view ahead where
    // the markers and their rings are and of the dials on the left; the roster enables it on
    // timed missions.
    kit::addText(w, {.name = numbered("Score", slot),
                     .parent = &cv,
                     .anchor = {1, 1},
                     .position = {-300, -172},
                     .size = {320, 44},
                     .text = "Time : ",
                     .fontSize = 30,
                     .color = kit::kAccent,
                     .bold = true})
        .setEnabled(false);

    // Pitch angle meter on the left edge.
    GameObject& meterBack = kit::addUi(w, {.name = "angleMeterBack",
                                           .parent = &cv,
                                           .anchor = {0, 0.5f},
                                           .position = {40, 60},
                                           .size = {24, 260},
                                           .color = kit::kPanel,
                                           .sprite = "rounded"});
    h.angleMeter =
        &kit::addUi(w, {.name = "angleMeter", .parent = &meterBack, .size = {44, 10}, .color = kit::kAccent});

    // Boost: the button shows its 1x look or its boosted look.
    engine::Button& boost = kit::addButton(w, {.name = "boostButton",
                                               .parent = &cv,
                                               .anchor = {1, 0},
                                               .position = {-230, 90},
                                               .size = {112, 112},
                                               .color = kit::kPanelLight,
                                               .sprite = "circle"});
    boost.bind(h, &HeliController::boostButton);
    const kit::Looks looks = kit::addLooks(
        w, boost,
        {.offName = "x1Btn", .onName = "xxBtn", .offText = "BOOST", .onText = "BOOST ON", .onFontSize = 22});
    h.x1Btn = looks.off;
    h.xxBtn = looks.on;

    // Hold-to-brake, out on the ground: hidden at a flying start, where the gear button
    // comes out in the same place.
    GameObject& brakeObj = kit::addUi(w, {.name = "brakeObj",
                                          .parent = &cv,
                                          .anchor = {1, 0},
                                          .position = {-370, 90},
                                          .size = {112, 112},
                                          .image = false,
                                          .active = false});
    auto& brakeAnim = brakeObj.add<engine::Animation>();
    brakeAnim.addClip(kit::makeClip("brake_anim", 0.67f, {{"", AnimProperty::Scale, {{0, 0}, {0.67f, 1}}}}));
    h.anim_Brake_btn = &brakeAnim;
    GameObject& press = kit::addUi(w, {.name = "pressed",
                                       .parent = &brakeObj,
                                       .size = {112, 112},
                                       .color = kit::kPanelLight,
                                       .sprite = "circle",
                                       .raycastTarget = true});
    auto& trig = press.add<engine::EventTrigger>();
    trig.bindDown(h, &HeliController::pressed);
    trig.bindUp(h, &HeliController::notpressed);
    kit::addText(w, {.name = "brakeLabel",
                     .parent = &press,
                     .size = {112, 40},
                     .text = "BRAKE",
                     .fontSize = 24,
                     .bold = true});
    h.btnHold = &kit::addUi(w, {.name = "btnHold",
                                .parent = &brakeObj,
                                .size = {120, 120},
                                .color = Color{1, 0.3f, 0.2f, 0.45f},
                                .sprite = "ring",
                                .active = false});
    h.brakeObj = &brakeObj;

    // Landing gear: out between heights 3 and 40, so it shares its place with the brake,
    // which shows only on the ground.
    GameObject& gearBtn = kit::addUi(w, {.name = "landingGear",
                                         .parent = &cv,
                                         .anchor = {1, 0},
                                         .position = {-370, 90},
                                         .size = {112, 112},
                                         .image = false,
                                         .active = false});
    auto& gearBtnAnim = gearBtn.add<engine::Animation>();
    // It grows out in its place, as the brake does: slid up from below the screen it showed
    // cut by the bottom edge for most of its second (a mission starting in the air, the
    // fifth's, opens on that).
    gearBtnAnim.addClip(kit::makeClip("landing_gear_btn", 1, {{"", AnimProperty::Scale, {{0, 0}, {1, 1}}}}));
    gearBtnAnim.addClip(
        kit::makeClip("landing_gear_btn_blink", 1,
                      {{"landingDownGear", AnimProperty::ColorAlpha, {{0, 1}, {0.5f, 0.35f}, {1, 1}}}},
                      engine::WrapMode::Loop));
    h.anim_Gear_btn = &gearBtnAnim;
    engine::Button& gearPress = kit::addButton(w, {.name = "landingDownGear",
                                                   .parent = &gearBtn,
                                                   .size = {112, 112},
                                                   .color = kit::kPanelLight,
                                                   .sprite = "circle"});
    gearPress.bind(h, &HeliController::landingDownGear);
    h.landingGearPressed = &kit::addText(w, {.name = "landingGearPressed",
                                             .parent = &gearBtn,
                                             .size = {112, 40},
                                             .text = "GEAR",
                                             .fontSize = 24,
                                             .color = kit::kGood,
                                             .bold = true})
                                .gameObject();
    h.landingGearUnpressed = &kit::addText(w, {.name = "landingGearUnpressed",
                                               .parent = &gearBtn,
                                               .size = {112, 40},
                                               .text = "GEAR",
                                               .fontSize = 24,
                                               .color = kit::kBad,
                                               .bold = true,
                                               .active = false})
                                  .gameObject();
    h.landingGearUnpressed_txt = &kit::addText(w, {.name = "landingGearUnpressed_txt",
                                                   .parent = &gearBtn,
                                                   .anchor = {0.5f, 1},
                                                   .position = {0, 24},
                                                   .size = {200, 30},
                                                   .text = "GEAR UP",
                                                   .fontSize = 18,
                                                   .active = false})
                                      .gameObject();
    h.landingGear = &gearBtn;

    engine::Button& cam = iconButton(
        w,
        {.name = "switchCamera", .parent = &cv, .anchor = {1, 1}, .position = {-165, -60}, .size = {84, 84}},
        "icon:camera");
    cam.bind(h, &HeliController::switchCamera);

    // Limit warnings.
    GameObject& route = kit::addUi(w, {.name = "alert_for_route",
                                       .parent = &cv,
                                       .anchor = {0.5f, 0.72f},
                                       .size = {520, 110},
                                       .color = Color::rgb(150, 30, 30, 0.85f),
                                       .sprite = "rounded",
                                       .active = false});
    kit::addText(w, {.name = "alert_for_route text",
                     .parent = &route,
                     .position = {0, 20},
                     .size = {500, 40},
                     .text = "RETURN TO THE ROUTE",
                     .fontSize = 28,
                     .bold = true});
    h.counter_text = &kit::addText(w, {.name = "counter_text",
                                       .parent = &route,
                                       .position = {0, -24},
                                       .size = {200, 44},
                                       .text = "10",
                                       .fontSize = 36,
                                       .color = kit::kAccent,
                                       .bold = true});
    h.alert_for_route = &route;
    h.alert_for_Altitude = &kit::addText(w, {.name = "alert_for_Altitude",
                                             .parent = &cv,
                                             .anchor = {0.5f, 0.86f},
                                             .size = {520, 40},
                                             .text = "ALTITUDE TOO HIGH",
                                             .fontSize = 28,
                                             .color = kit::kBad,
                                             .bold = true,
                                             .active = false})
                                .gameObject();
    h.counter_val = &kit::addText(w, {.name = "counter_val",
                                      .parent = &cv,
                                      .anchor = {0.5f, 0.62f},
                                      .size = {700, 40},
                                      .text = "Move Back To Mission",
                                      .fontSize = 28,
                                      .color = kit::kAccent});
    h.landingtext = &kit::addText(w, {.name = "landingtext",
                                      .parent = &cv,
                                      .anchor = {0.5f, 0.55f},
                                      .size = {600, 40},
                                      .text = "SLOW DOWN AND STOP ON THE RUNWAY",
                                      .fontSize = 26,
                                      .active = false})
                         .gameObject();
    GameObject& red = kit::addUi(w, {.name = "redmeter",
                                     .parent = &dial,
                                     .size = {190, 190},
                                     .color = Color{1, 0.15f, 0.1f, 0.55f},
                                     .sprite = "ring",
                                     .tag = "redmeter"});
    red.get<engine::Image>()->setEnabled(false);
}

void addHeightAndClimb(World& w, GameObject& root, engine::Camera& cockpit, int slot) {
    GameObject* cv = w.findAny(numbered("conves", slot));
    if (!cv) return;
    auto& r = root.add<FlightReadouts>();
    r.aircraft = &root;
    r.cockpitCamera = &cockpit;
    const auto dial = [&](const char* name, float x, const char* unit, engine::Handle<engine::Text>& text) {
        GameObject& d = kit::addUi(w, {.name = name,
                                       .parent = cv,
                                       .anchor = {0, 0.5f},
                                       .position = {x, 25},
                                       .size = {124, 124},
                                       .color = kit::kPanel,
                                       .sprite = "circle"});
        text = &kit::addText(w, {.name = std::string(name) + "Text",
                                 .parent = &d,
                                 .position = {0, 8},
                                 .size = {120, 40},
                                 .text = "000",
                                 .fontSize = 32,
                                 .bold = true});
        kit::addText(w, {.name = std::string(name) + "Unit",
                         .parent = &d,
                         .position = {0, -30},
                         .size = {120, 24},
                         .text = unit,
                         .fontSize = 16});
        return &d;
    };
    r.altimeter = dial("altimeter", 142, "HEIGHT", r.heightText);
    r.variometer = dial("variometer", 276, "CLIMB /S", r.climbText);
    r.climbText->text = "+0.0";
}

void addPullUpWarning(World& w, GameObject& root, HeliController& h, int slot) {
    GameObject* cv = w.findAny(numbered("conves", slot));
    if (!cv) return;
    auto& p = root.add<PullUpWarning>();
    p.readouts = root.get<FlightReadouts>();
    p.heli = &h;
    p.pullUpClip = kit::clip("pull_up");
    p.warning = &kit::addText(w, {.name = "pullUpWarning",
                                  .parent = cv,
                                  .anchor = {0.5f, 0.36f},
                                  .size = {420, 64},
                                  .text = "PULL UP",
                                  .fontSize = 54,
                                  .color = kit::kBad,
                                  .bold = true,
                                  .active = false})
                     .gameObject();
}

CockpitNeedles buildCockpitInterior(World& w, GameObject& root, Vec3 seat, const kit::AircraftLook& look) {
    CockpitNeedles out;
    using engine::MeshKind;
    GameObject& inside = kit::addObject(w, {.name = "cockpitInterior", .parent = &root, .position = seat});
    inside.layer = kit::kCockpitLayer;
    const float halfWidth = look.bodyWidth * 0.5f;
    const Color panel = Color::rgb(52, 55, 62);
    const Color shield = Color::rgb(24, 24, 28);
    const Color face = Color::rgb(18, 18, 22);
    const Color bezel = Color::rgb(190, 192, 198);
    const auto part = [&](const kit::MeshDef& d) -> GameObject& {
        GameObject& o = kit::addMesh(w, d);
        o.layer = kit::kCockpitLayer;
        return o;
    };
    GameObject& dash = part({.name = "instrumentPanel",
                             .parent = &inside,
                             .position = {0, -0.45f, 0.95f},
                             .size = {look.bodyWidth, 0.52f, 0.08f},
                             .color = panel});
    part({.name = "glareShield",
          .parent = &inside,
          .position = {0, -0.18f, 0.89f},
          .size = {look.bodyWidth, 0.05f, 0.14f},
          .color = shield});
    // Round gauges in two rows, the main five along the top where the pilot looks, climb
    // and throttle below; the cockpit's gauges behaviour turns their needles.
    const struct {
        const char* name;
        float x, y, needle;
    } gauges[] = {{"gauge_airspeed", -0.48f, 0.17f, 40}, {"gauge_attitude", -0.24f, 0.17f, 0},
                  {"gauge_altitude", 0, 0.17f, -70},     {"gauge_turn", 0.24f, 0.17f, 90},
                  {"gauge_heading", 0.48f, 0.17f, 15},   {"gauge_climb", -0.36f, -0.04f, -100},
                  {"gauge_rpm", 0.36f, -0.04f, 60}};
    for (std::size_t i = 0; i < std::size(gauges); ++i) {
        const auto& g = gauges[i];
        const bool horizon = i == 1;
        GameObject& dial = part({.name = g.name,
                                 .parent = &dash,
                                 .position = {g.x * look.bodyWidth / 1.3f, g.y, -0.05f},
                                 .rotation = {90, 0, 0},
                                 .mesh = MeshKind::Cylinder,
                                 .size = {0.15f, 0.03f, 0.15f},
                                 .color = face});
        part({.name = "bezel",
              .parent = &dial,
              .rotation = {90, 0, 0},
              .mesh = MeshKind::Ring,
              .size = {0.19f, 0.19f, 0.3f},
              .color = bezel});
        GameObject& needle = part({.name = "needle",
                                   .parent = &dial,
                                   .position = {0, -0.02f, 0},
                                   .rotation = {0, g.needle, 0},
                                   .size = horizon ? Vec3{0.13f, 0.01f, 0.012f} : Vec3{0.012f, 0.01f, 0.07f},
                                   .color = kit::kAccent});
        // A needle turns about the dial's centre; the horizon bar is centred on it.
        if (!horizon) needle.get<engine::MeshRenderer>()->offset = {0, 0, 0.03f};
        needle.get<engine::MeshRenderer>()->unlit = true;
        out.needles[i] = &needle;
        if (horizon) {
            // The little aircraft the horizon moves against.
            GameObject& wings = part({.name = "wingsMark",
                                      .parent = &dial,
                                      .position = {0, -0.025f, 0},
                                      .size = {0.06f, 0.01f, 0.008f},
                                      .color = Color::white()});
            wings.get<engine::MeshRenderer>()->unlit = true;
        }
    }
    // The gear lamp beside the throttle gauge: green with the gear down, red with it up.
    GameObject& lamp = part({.name = "gearLamp",
                             .parent = &dash,
                             .position = {0.19f * look.bodyWidth / 1.3f, -0.04f, -0.05f},
                             .mesh = MeshKind::Sphere,
                             .size = {0.06f, 0.06f, 0.06f},
                             .color = Color::rgb(60, 230, 90)});
    lamp.get<engine::MeshRenderer>()->unlit = true;
    out.gearLamp = &lamp;
    // Window frame: the two front posts leaning in towards the roof, the roof, the sills.
    for (float side : {-1.0f, 1.0f}) {
        part({.name = side < 0 ? "framePost_l" : "framePost_r",
              .parent = &inside,
              .position = {side * (halfWidth - 0.06f), 0.13f, 0.8f},
              .rotation = {-25, 0, -side * 10},
              .size = {0.05f, 0.62f, 0.05f},
              .color = look.body});
        part({.name = side < 0 ? "sill_l" : "sill_r",
              .parent = &inside,
              .position = {side * (halfWidth + 0.02f), -0.3f, 0.2f},
              .size = {0.08f, 0.34f, 1.6f},
              .color = look.body});
    }
    part({.name = "frameTop",
          .parent = &inside,
          .position = {0, 0.43f, 0.62f},
          .size = {look.bodyWidth, 0.07f, 0.08f},
          .color = look.body});
    part({.name = "cockpitRoof",
          .parent = &inside,
          .position = {0, 0.48f, 0.05f},
          .size = {look.bodyWidth + 0.1f, 0.05f, 1.2f},
          .color = look.body});
    return out;
}

} // namespace app::mission
