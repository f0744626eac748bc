// The mission kit's aircraft rig: one model with its body and colliders, gear clips,
// sounds, cameras, flight controller, instruments, crash rules, revive and speed dial.
#include "app/scenes/MissionParts.h"

#include "aircraft/CockpitGauges.h"
#include "aircraft/FlightReadouts.h"
#include "aircraft/HeliController.h"
#include "aircraft/RotateProperller.h"
#include "aircraft/Yoke.h"
#include "aircraft/rayCast.h"
#include "aircraft/speedometer.h"
#include "app/scenes/MenuKit.h"
#include "cameras/CockpitCam.h"
#include "cameras/SmoothFollow.h"
#include "engine/physics/Physics.h"
#include "missions/collisionDetect.h"
#include "missions/destroyThis.h"
#include "missions/getPosition.h"

#include <memory>
#include <vector>

namespace app::mission {

using engine::AnimProperty;
using engine::World;
using kit::numbered;

namespace {

/// Navigation lights at night: red on the left wingtip, green on the right, white at the
/// tail, and a landing light under the nose, so the aircraft reads against a dark sky.
void addNavigationLights(World& w, GameObject& root, const kit::AircraftLook& look) {
    const struct {
        const char* name;
        Vec3 at;
        Color color;
    } lamps[] = {{"navLight_l", kit::wingTipOf(look, -1), Color::rgb(255, 40, 40)},
                 {"navLight_r", kit::wingTipOf(look, 1), Color::rgb(40, 255, 80)},
                 {"tailLight", kit::tailEndOf(look), Color::white()},
                 {"landingLight", {0, -1.2f, look.length * 0.45f}, Color::rgb(255, 250, 220)}};
    for (const auto& l : lamps) {
        GameObject& o = kit::addMesh(w, {.name = l.name,
                                         .parent = &root,
                                         .position = l.at,
                                         .mesh = engine::MeshKind::Sphere,
                                         .size = {0.35f, 0.35f, 0.35f},
                                         .color = l.color});
        o.get<engine::MeshRenderer>()->unlit = true;
        o.layer = kit::kHullLayer;
    }
}

} // namespace

Aircraft buildAircraft(World& w, Screens& sc, engine::Camera& mainCamera, GameObject& route,
                       const Scenery& scenery, const Layout& l, int slot, bool shown) {
    Aircraft a;
    const kit::AircraftLook& look = kit::kAircraftLooks[slot];
    GameObject& root = kit::addObject(w, {.name = numbered("Aircraft", slot),
                                          .parent = &route,
                                          .position = l.start,
                                          .rotation = {0, l.startHeading, 0},
                                          .tag = "Player"});
    a.root = &root;
    // Hidden before anything starts, so only the chosen model's controller wakes up.
    if (!shown) root.setActive(false);
    root.add<engine::Rigidbody>().mass = 100;
    // The hull is the aircraft's one collider against the world, so every volume reports
    // once; it clears the runway by 0.7 at rest, less with the nose down. The box is the
    // one the crash rules switch between trigger and solid, and stays switched off.
    auto& hull = root.add<engine::CapsuleCollider>();
    hull.radius = 0.6f;
    hull.height = look.length;
    hull.direction = 2;
    hull.center = {0, -0.7f, 0};
    root.add<engine::BoxCollider>(Vec3{look.span, 1.5f, look.length}, Vec3{0, -0.85f, 0}, true)
        .setEnabled(false);
    a.parts = kit::buildAircraftModel(w, root, look);
    if (a.parts.propeller) a.parts.propeller->add<RotateProperller>().speed = 24;
    if (l.weather.night) addNavigationLights(w, root, look);
    kit::addObject(w, {.name = "waterProbe", .parent = &root}).add<rayCast>();

    // The first model raises and lowers its gear with two clips; the others only raise it.
    const std::vector<kit::CurveDef> raise = {{"gear", AnimProperty::PositionY, {{0, 0}, {2, 0.9f}}},
                                              {"gear", AnimProperty::Active, {{0, 1}, {1.99f, 1}, {2, 0}}}};
    auto& gearAnim = root.add<engine::Animation>();
    if (slot == 0) {
        gearAnim.addClip(kit::makeClip("GearRaise", 2, raise));
        gearAnim.addClip(kit::makeClip("ladingGear", 2,
                                       {{"gear", AnimProperty::Active, {{0, 1}}},
                                        {"gear", AnimProperty::PositionY, {{0, 0.9f}, {2, 0}}}}));
    } else {
        gearAnim.addClip(kit::makeClip("aircraft_landing_Gear", 2, raise));
    }

    // Sounds: the engine starts muted and is unmuted once the flight may start.
    auto& engineAudio = kit::addSource(root, {.clip = "engine", .loop = true, .volume = 0.8f, .mute = true});
    auto& brakeSound = kit::addSource(root, {.clip = "wind", .loop = true, .volume = 0});
    auto& planeFly = kit::addSource(root, {.clip = "plane_fly", .loop = true, .volume = 0.8f, .mute = true});

    // Cockpit camera with the yoke in front of it, and the landing camera beside the aircraft.
    engine::Camera& cockpit = kit::addCamera(w, {.name = "cockpitCamera",
                                                 .parent = &root,
                                                 .position = {0, 0.05f, look.length * 0.18f},
                                                 .fieldOfView = 70,
                                                 .enabled = false});
    cockpit.gameObject().add<CockpitCam>().setEnabled(false);
    GameObject& yoke = kit::addMesh(w, {.name = "Yoke",
                                        .parent = &cockpit.gameObject(),
                                        .position = {0, -0.45f, 0.7f},
                                        .size = {0.5f, 0.08f, 0.08f},
                                        .color = Color::rgb(30, 30, 30)});
    yoke.add<Yoke>();
    yoke.layer = kit::kCockpitLayer;
    // The yoke's column into the panel and its two grips move with it.
    const Color yokeDark = Color::rgb(30, 30, 30);
    for (const kit::MeshDef& d : {kit::MeshDef{.name = "yokeColumn",
                                 .parent = &yoke,
                                 .position = {0, 0, 0.2f},
                                 .rotation = {90, 0, 0},
                                 .mesh = engine::MeshKind::Cylinder,
                                 .size = {0.06f, 0.4f, 0.06f},
                                 .color = Color::rgb(70, 70, 74)},
                                  kit::MeshDef{.name = "yokeGrip_l",
                                  .parent = &yoke,
                                  .position = {-0.25f, 0.07f, 0},
                                  .size = {0.07f, 0.2f, 0.08f},
                                  .color = yokeDark},
                                  kit::MeshDef{.name = "yokeGrip_r",
                                  .parent = &yoke,
                                  .position = {0.25f, 0.07f, 0},
                                  .size = {0.07f, 0.2f, 0.08f},
                                  .color = yokeDark}})
        kit::addMesh(w, d).layer = kit::kCockpitLayer;
    cockpit.cullingMask = kit::kCockpitViewMask;
    const CockpitNeedles panel = buildCockpitInterior(w, root, cockpit.transform().localPosition, look);
    engine::Camera& landed = kit::addCamera(w, {.name = "missionCompleteCamera",
                                                .parent = &root,
                                                .position = {14, 3, 18},
                                                .rotation = {8, -140, 0},
                                                .fieldOfView = 50,
                                                .enabled = false});
    landed.cullingMask = kit::kOutsideViewMask;

    GameObject& lines =
        kit::addObject(w, {.name = "natureLine", .parent = &root, .position = {0, 0, 12}, .active = false});
    auto& ps = lines.add<engine::ParticleSystem>();
    ps.kind = engine::ParticleSystem::Kind::SpeedLines;
    ps.playOnAwake = true;

    auto& h = root.add<HeliController>();
    // The level flow enables the chosen aircraft's controller.
    h.setEnabled(false);
    a.heli = &h;
    h.aircraft_obj = &root;
    h.gearAnim = &gearAnim;
    h.gearAnim2 = &gearAnim;
    h.mCameraObj = &mainCamera;
    h.cockpitCamera = &cockpit;
    h.missionCompleteCamera = &landed;
    h.Throttle = sc.throttle;
    h.engineAudio = &engineAudio;
    h.brakeSound = &brakeSound;
    h.plane_fly = &planeFly;
    h.plane_audios = {kit::clip("engine")};
    h.natureLine = &lines;
    h.isFly = l.flying;
    h.center_object = scenery.routeCentre;
    h.player_center_object = &root;
    h.boundry_val = l.boundry_val;
    h.alitude_limit_val = l.alitude_limit_val;
    h.transform_y_val = l.transform_y_val;
    h.bend_yAxis = 10;
    buildAircraftCanvas(w, sc, h, slot, shown);
    addHeightAndClimb(w, root, cockpit, slot);
    addPullUpWarning(w, root, h, slot);
    auto& gauges = root.add<CockpitGauges>();
    gauges.heli = &h;
    gauges.readouts = root.get<FlightReadouts>();
    gauges.cockpitCamera = &cockpit;
    engine::ObjectRef* const needles[] = {
        &gauges.airspeedNeedle, &gauges.attitudeBar, &gauges.altitudeNeedle, &gauges.turnNeedle,
        &gauges.headingNeedle,  &gauges.climbNeedle, &gauges.rpmNeedle};
    for (std::size_t i = 0; i < panel.needles.size(); ++i) *needles[i] = panel.needles[i];
    gauges.gearLamp = panel.gearLamp->get<engine::MeshRenderer>();

    // The shadow under the aircraft, which a crash leaves behind.
    GameObject& shadow = kit::addObject(w, {.name = "plane_Shadow", .parent = &root});
    shadow
        .add<engine::MeshRenderer>(engine::MeshKind::Box, Vec3{look.span, 0.01f, look.length}, Color::clear())
        .castsShadow = true;
    if (engine::Transform* body = root.transform().find("fuselage"))
        if (auto* m = body->gameObject().get<engine::MeshRenderer>()) m->castsShadow = false;

    // The crash rules; the splash waits hidden as the template a water crash clones.
    auto& crash = root.add<collisionDetect>();
    crash.planeObj = &root;
    crash.cameraHelper = mainCamera.gameObject().transform().find("cameraHelper")
                             ? &mainCamera.gameObject().transform().find("cameraHelper")->gameObject()
                             : nullptr;
    crash.plane_Shadow = &shadow;
    crash.sF = mainCamera.gameObject().get<SmoothFollow>();
    GameObject& splash = kit::addObject(w, {.name = "waterImpact", .parent = &root, .active = false});
    auto& ps2 = splash.add<engine::ParticleSystem>();
    ps2.kind = engine::ParticleSystem::Kind::Splash;
    ps2.loop = false;
    // The splash a water crash clones from this template clears itself away.
    splash.add<destroyThis>();
    crash.waterImpact = &splash;

    auto& revive = root.add<getPosition>();
    revive.mainCamera = &mainCamera.gameObject();
    revive.counterImg = sc.counterImg;
    revive.heliCtrl = &h;

    // The GUI speed dial reads how fast the aircraft goes. Its range ends at full throttle
    // with the boost: speed 1.35 moves the aircraft 13.5 units a second, which at 60
    // frames a second the dial reads as 13.5 x 3.6 / 60 x 10 x 2 = 16.2.
    auto& dial = root.add<speedometer>();
    dial.dialTex = std::make_shared<GuiTexture>(GuiTexture{"ring", 256, 256});
    dial.needleTex = std::make_shared<GuiTexture>(GuiTexture{"needle", 24, 160});
    dial.topSpeed = 16.2f;
    dial.stopAngle = -120;
    dial.topSpeedAngle = 120;
    // The GUI pass draws over every widget, so the dial goes with the flight screen and
    // stays off while a dialogue is up.
    auto& dialShown = root.add<kit::EnableWhile>();
    dialShown.target = &dial;
    dialShown.watched = sc.gamePlay;
    dialShown.blockers = dialogues(sc);
    dialShown.blockedByAds = true;
    dialShown.offWhileCamera = &cockpit;
    // The speed read-out likewise: the panel's airspeed gauge shows the speed in there.
    GameObject* canvas = w.findAny(numbered("conves", slot));
    if (engine::Transform* readout = canvas ? canvas->transform().find("speedDial") : nullptr) {
        auto& readoutShown = root.add<kit::ShowWhile>();
        readoutShown.target = &readout->gameObject();
        readoutShown.watched = sc.gamePlay;
        readoutShown.offWhileCamera = &cockpit;
    }
    return a;
}

} // namespace app::mission
