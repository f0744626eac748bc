// Scene "Level5": a timed night flight to the coastal airport, a rescue at sea and an air
// race, under a cloudy night sky.
//
// The timed flight starts in the air 18 up over the fields south of the coast, on a
// heading of 17 degrees, climbs through the revive points (-786, 16, -335) and
// (-644, 47, 121) (the route parent is the world origin, so they are world points on the
// line), turns left onto the runway's heading and lands on the coastal runway (z 280 to
// 660, x -644): about 900 units, 100 s at full throttle, with 120 s on the clock.
//
// The rescue: from where the aircraft stopped it takes off again straight ahead, out over
// the coast (z 800) to the fishing boat at z 1150, 700 units on, with two bags of cash on
// the way; the man waits in the water on the boat's right, under a beacon.
//
// The race: the fade puts the aircraft on the race strip south-west of the fields, at
// (-1125, 2.03, -827.9) facing 140. Six gates stand along that heading from 210 to 560
// units down the course, between 14 and 22 up; the finish gate stands at 650. The rival
// flies big S-curves about a line beside the course, 50 waypoints, about 1.46 times the
// player's distance: it passes waypoint 46 (the finish) about 79 s after the start, so a
// player at full throttle (about 68 s) wins and one much below it loses. Enemy jets weave
// beside the course, clear of it.
#include "app/SceneList.h"
#include "app/scenes/MenuKit.h"
#include "app/scenes/MissionKit.h"
#include "app/scenes/SceneKit.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "missions/EnemyJetAI.h"
#include "missions/Translate.h"
#include "missions/level5handler.h"
#include "missions/selfrotate.h"

#include <cmath>
#include <string>
#include <vector>

namespace app {

using engine::AnimProperty;
using engine::Color;
using engine::GameObject;
using engine::Vec3;
using kit::numbered;
using mission::BuildingDef;

namespace {

const Color kHangar = Color::rgb(150, 156, 166);
const Color kGateGlow = Color::rgb(80, 220, 255);
const Color kGatePane = Color::rgb(80, 220, 255, 0.2f);
const Color kFinishGlow = Color::rgb(255, 80, 200);
const Color kFinishPane = Color::rgb(255, 120, 220, 0.25f);

// ---- the race course, along heading 140 from the race start ------------------------------

constexpr Vec3 kRaceStart{-1125, 2.03f, -827.9f};
constexpr float kRaceHeading = 140;
/// Along the course: the direction of heading 140 and its right hand.
const Vec3 kAlong{std::sin(kRaceHeading * engine::kDeg2Rad), 0, std::cos(kRaceHeading* engine::kDeg2Rad)};
const Vec3 kRight{kAlong.z, 0, -kAlong.x};

Vec3 onCourse(float along, float right, float height) {
    const Vec3 p = kRaceStart + kAlong * along + kRight * right;
    return {p.x, height, p.z};
}

struct GateDef {
    float along, height;
};
/// The six race planes, then the finish.
constexpr GateDef kGates[] = {{210, 14}, {280, 18}, {350, 22}, {420, 22}, {490, 18}, {560, 15}, {650, 12}};
constexpr float kGateSide = 16;

/// The rival flies S-curves of this amplitude and wavelength about a line this far to the
/// course's right, its waypoints evenly spaced along the curve; waypoint 46 is level with
/// the finish.
constexpr float kRivalLine = 16;
constexpr float kRivalAmplitude = 50;
constexpr float kRivalWave = 200;
constexpr int kRivalWaypoints = 50;
constexpr int kRivalFinish = 46;

struct JetDef {
    float along, right, height;
};
constexpr JetDef kJets[] = {{250, -85, 26}, {420, -95, 30}, {330, 120, 24}, {580, -80, 22}};

// ---- the rescue -----------------------------------------------------------------------------

constexpr Vec3 kBoat{-658, 0, 1100};
constexpr Vec3 kMan{-644, 0, 1100};
const Vec3 kCash[] = {{-644, 16.5f, 760}, {-644, 8, 900}};

/// A square gate to fly through: a glowing frame and the pane inside it, which is what the
/// aircraft touches.
GameObject& addGate(engine::World& w, GameObject& parent, const std::string& name, const std::string& tag,
                    Vec3 at, Color frame, Color pane) {
    GameObject& g = kit::addObject(w, {.name = name,
                                       .parent = &parent,
                                       .position = at,
                                       .rotation = {0, kRaceHeading, 0},
                                       .tag = tag,
                                       .active = false});
    g.add<engine::BoxCollider>(Vec3{kGateSide, kGateSide, 2}, Vec3{}, false);
    auto& p =
        g.add<engine::MeshRenderer>(engine::MeshKind::Plane, Vec3{kGateSide - 2, 1, kGateSide - 2}, pane);
    p.rotation = {90, 0, 0};
    p.unlit = true;
    const float h = kGateSide * 0.5f;
    kit::addGlow(w, {.name = "frame",
                     .parent = &g,
                     .position = {0, h, 0},
                     .size = {kGateSide + 1, 1, 0.6f},
                     .color = frame});
    kit::addGlow(w, {.name = "frame",
                     .parent = &g,
                     .position = {0, -h, 0},
                     .size = {kGateSide + 1, 1, 0.6f},
                     .color = frame});
    kit::addGlow(w, {.name = "frame",
                     .parent = &g,
                     .position = {-h, 0, 0},
                     .size = {1, kGateSide, 0.6f},
                     .color = frame});
    kit::addGlow(
        w,
        {.name = "frame", .parent = &g, .position = {h, 0, 0}, .size = {1, kGateSide, 0.6f}, .color = frame});
    return g;
}

/// A dark fighter built from a few blocks, its solid box the crash rules' "Environment".
GameObject& addEnemyJet(engine::World& w, GameObject& parent, int i) {
    GameObject& jet =
        kit::addObject(w, {.name = numbered("enemyJet", i), .parent = &parent, .tag = "Environment"});
    jet.add<engine::BoxCollider>(Vec3{9, 2, 10}, Vec3{}, false);
    const Color hull = Color::rgb(58, 62, 70);
    kit::addMesh(w, {.name = "fuselage", .parent = &jet, .size = {1.4f, 1.3f, 10}, .color = hull});
    kit::addMesh(w, {.name = "nose",
                     .parent = &jet,
                     .position = {0, 0, 5.6f},
                     .rotation = {90, 0, 0},
                     .mesh = engine::MeshKind::Cone,
                     .size = {1.3f, 1.6f, 1.3f},
                     .color = hull});
    kit::addMesh(w, {.name = "wing",
                     .parent = &jet,
                     .position = {0, -0.2f, -1},
                     .mesh = engine::MeshKind::Wedge,
                     .size = {9, 0.25f, 4.5f},
                     .color = Color::rgb(48, 52, 58)});
    kit::addMesh(
        w,
        {.name = "fin", .parent = &jet, .position = {0, 1.3f, -4}, .size = {0.25f, 2.2f, 2}, .color = hull});
    kit::addGlow(w, {.name = "canopy",
                     .parent = &jet,
                     .position = {0, 0.8f, 2.2f},
                     .size = {0.9f, 0.6f, 2},
                     .color = Color::rgb(255, 90, 60)});
    kit::addGlow(w, {.name = "exhaust",
                     .parent = &jet,
                     .position = {0, 0, -5.1f},
                     .size = {0.9f, 0.9f, 0.3f},
                     .color = Color::rgb(255, 150, 60)});
    kit::addGlow(w, {.name = "navLight_l",
                     .parent = &jet,
                     .position = {-4.5f, -0.1f, -1.5f},
                     .size = {0.4f, 0.3f, 0.4f},
                     .color = Color::rgb(255, 40, 40)});
    kit::addGlow(w, {.name = "navLight_r",
                     .parent = &jet,
                     .position = {4.5f, -0.1f, -1.5f},
                     .size = {0.4f, 0.3f, 0.4f},
                     .color = Color::rgb(40, 255, 80)});
    auto& ai = jet.add<EnemyJetAI>();
    ai.LowerX = -8;
    ai.UpperX = 8;
    ai.LowerY = -4;
    ai.UpperY = 4;
    ai.FixedTime = 4;
    ai.RandomTime = 3;
    return jet;
}

/// A text panel of the race canvas.
GameObject& picture(engine::World& w, GameObject& canvas, const std::string& name, const std::string& text,
                    Color color, engine::Vec2 at = {0, 120}, engine::Vec2 size = {560, 110},
                    int fontSize = 44) {
    GameObject& p = kit::addUi(w, {.name = name,
                                   .parent = &canvas,
                                   .position = at,
                                   .size = size,
                                   .color = kit::kDialog,
                                   .sprite = "rounded",
                                   .active = false});
    kit::addText(w, {.name = name + " text",
                     .parent = &p,
                     .size = size,
                     .text = text,
                     .fontSize = fontSize,
                     .color = color,
                     .bold = true});
    return p;
}

/// A hint that fades itself out a few seconds after it comes up (its object stays active).
void fadesAfter(GameObject& o, float seconds) {
    auto& a = o.add<engine::Animation>();
    std::vector<kit::CurveDef> curves;
    curves.push_back({"", AnimProperty::ColorAlpha, {{0, 1}, {seconds, 1}, {seconds + 1, 0}}});
    for (engine::Transform* c : o.transform().children())
        curves.push_back(
            {c->gameObject().name, AnimProperty::ColorAlpha, {{0, 1}, {seconds, 1}, {seconds + 1, 0}}});
    a.addClip(kit::makeClip("fade", seconds + 1, curves));
    a.playAutomatically = true;
}

void buildLevel5Extras(engine::World& w, mission::Built& b) {
    GameObject& root = *b.sceneryRoot;
    auto& l5 = w.create("level5handler").add<level5handler>();

    // ---- the timed flight's pointers ----
    // Green beacon beside the coastal runway; an arrow over the route points the way there.
    GameObject& green =
        kit::addObject(w, {.name = "greenPointer", .parent = &root, .position = {-606, 0, 470}});
    kit::addGlow(w, {.name = "beam",
                     .parent = &green,
                     .position = {0, 60, 0},
                     .mesh = engine::MeshKind::Cylinder,
                     .size = {3, 120, 3},
                     .color = Color::rgb(60, 255, 120, 0.35f)});
    kit::addGlow(w, {.name = "top",
                     .parent = &green,
                     .position = {0, 124, 0},
                     .rotation = {180, 0, 0},
                     .mesh = engine::MeshKind::Cone,
                     .size = {8, 8, 8},
                     .color = Color::rgb(60, 255, 120)});
    l5.greenPointer = &green;
    GameObject& arrow =
        kit::addObject(w, {.name = "arrowcube", .parent = &root, .position = {-655, 70, 160}});
    kit::addGlow(w, {.name = "shaft",
                     .parent = &arrow,
                     .position = {0, 0, 0},
                     .size = {2, 2, 14},
                     .color = Color::rgb(255, 200, 60)});
    kit::addGlow(w, {.name = "head",
                     .parent = &arrow,
                     .position = {0, 0, 9},
                     .rotation = {90, 0, 0},
                     .mesh = engine::MeshKind::Cone,
                     .size = {5, 5, 5},
                     .color = Color::rgb(255, 200, 60)});
    l5.arrowcube = &arrow;
    GameObject& purple = kit::addObject(
        w, {.name = "purplePointer", .parent = &root, .position = onCourse(0, 0, 0), .active = true});
    kit::addGlow(w, {.name = "beam",
                     .parent = &purple,
                     .position = {0, 60, 0},
                     .mesh = engine::MeshKind::Cylinder,
                     .size = {3, 120, 3},
                     .color = Color::rgb(190, 90, 255, 0.35f)});
    l5.purplePointer = &purple;

    // ---- the rescue ----
    // The fishing boat rides at anchor, swinging slowly about it; the man is in the water on
    // its right, his solid float tall enough for a low pass to reach.
    GameObject& boat = kit::addObject(w, {.name = "boat", .parent = &root, .position = kBoat});
    boat.add<Translate>().RotationSpeedY = 0.03f;
    GameObject& hull = kit::addMesh(w, {.name = "hull",
                                        .parent = &boat,
                                        .position = {0, 0.8f, 0},
                                        .size = {4.5f, 1.8f, 13},
                                        .color = Color::rgb(150, 40, 40),
                                        .tag = "Environment",
                                        .collider = true});
    kit::addMesh(w, {.name = "bow",
                     .parent = &hull,
                     .position = {0, 0, 7.5f},
                     .rotation = {0, 0, 0},
                     .mesh = engine::MeshKind::Wedge,
                     .size = {4.5f, 1.8f, 2.5f},
                     .color = Color::rgb(150, 40, 40)});
    kit::addMesh(w, {.name = "deck",
                     .parent = &hull,
                     .position = {0, 0.95f, 0},
                     .size = {4.2f, 0.1f, 12.6f},
                     .color = Color::rgb(170, 140, 100)});
    kit::addMesh(w, {.name = "cabin",
                     .parent = &hull,
                     .position = {0, 2.2f, -2.5f},
                     .size = {3.4f, 2.6f, 4},
                     .color = Color::rgb(230, 230, 220)});
    kit::addGlow(w, {.name = "cabinWindow",
                     .parent = &hull,
                     .position = {0, 2.6f, -0.45f},
                     .size = {2.6f, 0.8f, 0.05f},
                     .color = Color::rgb(255, 214, 120)});
    kit::addMesh(w, {.name = "mast",
                     .parent = &hull,
                     .position = {0, 5, 2},
                     .mesh = engine::MeshKind::Cylinder,
                     .size = {0.25f, 8, 0.25f},
                     .color = Color::rgb(90, 80, 70)});
    kit::addGlow(w, {.name = "mastLight",
                     .parent = &hull,
                     .position = {0, 9.2f, 2},
                     .mesh = engine::MeshKind::Sphere,
                     .size = {0.6f, 0.6f, 0.6f},
                     .color = Color::rgb(255, 255, 230)});
    l5.boat = &boat;

    // The man in the water and the beacon over him come with the rescue: before it there is
    // no one to pick up, and nothing for the target indicators to point at.
    GameObject& cylinder =
        kit::addObject(w, {.name = "cylinder", .parent = &root, .position = kMan, .active = false});
    kit::addGlow(w, {.name = "beam",
                     .parent = &cylinder,
                     .position = {0, 70, 0},
                     .mesh = engine::MeshKind::Cylinder,
                     .size = {5, 140, 5},
                     .color = Color::rgb(255, 170, 40, 0.3f)});
    kit::addGlow(w, {.name = "ring",
                     .parent = &cylinder,
                     .position = {0, 12, 0},
                     .mesh = engine::MeshKind::Ring,
                     .size = {16, 0.6f, 16},
                     .color = Color::rgb(255, 170, 40, 0.6f)});
    l5.cylinder = &cylinder;
    GameObject& man = kit::addObject(w, {.name = "boatMan", .parent = &cylinder, .tag = "boatMan"});
    man.add<engine::BoxCollider>(Vec3{12, 11, 8}, Vec3{0, 5.5f, 0}, false);
    kit::addMesh(w, {.name = "lifeRing",
                     .parent = &man,
                     .position = {0, 0.25f, 0},
                     .mesh = engine::MeshKind::Cylinder,
                     .size = {2.2f, 0.4f, 2.2f},
                     .color = Color::rgb(255, 110, 30)});
    kit::addMesh(w, {.name = "body",
                     .parent = &man,
                     .position = {0, 0.9f, 0},
                     .mesh = engine::MeshKind::Capsule,
                     .size = {0.7f, 1.6f, 0.7f},
                     .color = Color::rgb(250, 200, 40)});
    kit::addMesh(w, {.name = "head",
                     .parent = &man,
                     .position = {0, 2, 0},
                     .mesh = engine::MeshKind::Sphere,
                     .size = {0.6f, 0.6f, 0.6f},
                     .color = Color::rgb(230, 180, 150)});
    GameObject& wave = kit::addMesh(w, {.name = "arm",
                                        .parent = &man,
                                        .position = {0.5f, 2.2f, 0},
                                        .rotation = {0, 0, -20},
                                        .size = {0.25f, 1.2f, 0.25f},
                                        .color = Color::rgb(250, 200, 40)});
    auto& waving = wave.add<engine::Animation>();
    waving.addClip(kit::makeClip("wave", 1.2f,
                                 {{"", AnimProperty::RotationZ, {{0, -35}, {0.6f, 10}, {1.2f, -35}}}},
                                 engine::WrapMode::Loop));
    waving.playAutomatically = true;
    kit::addGlow(w, {.name = "strobe",
                     .parent = &man,
                     .position = {0, 2.8f, 0},
                     .mesh = engine::MeshKind::Sphere,
                     .size = {0.35f, 0.35f, 0.35f},
                     .color = Color::rgb(255, 255, 255)});

    // Bags of cash over the way out, turning.
    for (size_t i = 0; i < std::size(kCash); ++i) {
        GameObject& cash = kit::addObject(w, {.name = numbered("cash", static_cast<int>(i)),
                                              .parent = &root,
                                              .position = kCash[i],
                                              .tag = "popup"});
        cash.add<engine::BoxCollider>(Vec3{9, 9, 6}, Vec3{}, false);
        cash.add<Translate>().RotationSpeedY = 2;
        kit::addGlow(w, {.name = "coin",
                         .parent = &cash,
                         .position = {},
                         .rotation = {90, 0, 0},
                         .mesh = engine::MeshKind::Cylinder,
                         .size = {5, 0.8f, 5},
                         .color = Color::rgb(255, 210, 50)});
        kit::addGlow(w, {.name = "sign",
                         .parent = &cash,
                         .position = {0, 0, 0.45f},
                         .size = {1.2f, 3, 0.1f},
                         .color = Color::rgb(120, 90, 10)});
    }

    // ---- the race ----
    // The race strip along heading 140, its lights, and the start arches: one per aircraft,
    // in its own colours; the player's goes up at the race start.
    const Vec3 stripAt = onCourse(120, 0, 0.02f);
    GameObject& strip = kit::addMesh(w, {.name = "raceStrip",
                                         .parent = &root,
                                         .position = stripAt,
                                         .rotation = {0, kRaceHeading, 0},
                                         .size = {50, 0.04f, 420},
                                         .color = kit::kRunway,
                                         .tag = "Environment",
                                         .collider = true});
    for (int i = 0; i < 14; ++i)
        kit::addMesh(w, {.name = "centreline",
                         .parent = &strip,
                         .position = {0, 0.03f, -180 + i * 28.0f},
                         .size = {0.8f, 0.01f, 12},
                         .color = kit::kMarking});
    for (int i = 0; i <= 14; ++i)
        for (float side : {-1.0f, 1.0f})
            kit::addGlow(w, {.name = "edgeLight",
                             .parent = &strip,
                             .position = {side * 26, 0.25f, -210 + i * 30.0f},
                             .size = {0.7f, 0.5f, 0.7f},
                             .color = Color::rgb(120, 180, 255)});
    for (int i = 0; i < kit::kAircraftModels; ++i) {
        const kit::AircraftLook& look = kit::kAircraftLooks[i];
        GameObject& arch = kit::addObject(w, {.name = numbered("racingPlane", i),
                                              .parent = &root,
                                              .position = onCourse(40, 0, 0),
                                              .rotation = {0, kRaceHeading, 0},
                                              .active = false});
        for (float side : {-1.0f, 1.0f})
            kit::addGlow(w, {.name = "pillar",
                             .parent = &arch,
                             .position = {side * 28, 10, 0},
                             .size = {1.5f, 20, 1.5f},
                             .color = look.body});
        kit::addGlow(w, {.name = "beam",
                         .parent = &arch,
                         .position = {0, 20.5f, 0},
                         .size = {57.5f, 2, 1.5f},
                         .color = look.trim});
        l5.racingPlane.emplace_back(&arch);
    }

    GameObject& course = kit::addObject(w, {.name = "raceCourse", .parent = &root});
    for (size_t i = 0; i < std::size(kGates); ++i) {
        const bool last = i + 1 == std::size(kGates);
        l5.racePlanes.emplace_back(&addGate(w, course, numbered("racePlane", static_cast<int>(i)),
                                            last ? "racePlaneLast" : "racePlane",
                                            onCourse(kGates[i].along, 0, kGates[i].height),
                                            last ? kFinishGlow : kGateGlow, last ? kFinishPane : kGatePane));
    }

    // The rival, on the strip to the player's right, and its path: S-curves about a line
    // beside the course, waypoints evenly spaced along the curve.
    GameObject& rival = kit::addObject(w, {.name = "rival",
                                           .parent = &root,
                                           .position = onCourse(0, kRivalLine, 2),
                                           .rotation = {0, kRaceHeading, 0}});
    kit::buildAircraftModel(w, rival, kit::kAircraftLooks[5]);
    kit::addGlow(w, {.name = "navLight_l",
                     .parent = &rival,
                     .position = {-6.4f, 0, 0},
                     .size = {0.4f, 0.3f, 0.4f},
                     .color = Color::rgb(255, 40, 40)});
    kit::addGlow(w, {.name = "navLight_r",
                     .parent = &rival,
                     .position = {6.4f, 0, 0},
                     .size = {0.4f, 0.3f, 0.4f},
                     .color = Color::rgb(40, 255, 80)});
    auto& mover = rival.add<engine::WaypointMover>();
    mover.moveOnStart = false;
    mover.speed = 7;
    {
        const auto curve = [](float a) {
            const float lateral =
                a < 60 ? 0 : kRivalAmplitude * std::sin(2 * engine::kPi * (a - 60) / kRivalWave);
            const float height = a < 40 ? 2 : std::min(20.0f, 2 + (a - 40) * 0.25f);
            return onCourse(a, kRivalLine + lateral, height);
        };
        const float finish = kGates[std::size(kGates) - 1].along + 10;
        std::vector<Vec3> dense;
        std::vector<float> arc{0};
        for (float a = 0; a <= finish * 1.2f; a += 0.5f) {
            dense.push_back(curve(a));
            if (dense.size() > 1)
                arc.push_back(arc.back() + engine::distance(dense[dense.size() - 2], dense.back()));
        }
        size_t atFinish = 0;
        while (atFinish + 1 < dense.size() && static_cast<float>(atFinish) * 0.5f < finish) ++atFinish;
        const float step = arc[atFinish] / static_cast<float>(kRivalFinish + 1);
        size_t j = 0;
        for (int k = 0; k < kRivalWaypoints; ++k) {
            const float s = step * static_cast<float>(k + 1);
            while (j + 1 < arc.size() && arc[j] < s) ++j;
            mover.waypoints.push_back(dense[j]);
        }
    }

    // Enemy jets weave beside the course, each in its own box of sky.
    for (size_t i = 0; i < std::size(kJets); ++i) {
        GameObject& station =
            kit::addObject(w, {.name = numbered("jetStation", static_cast<int>(i)),
                               .parent = &root,
                               .position = onCourse(kJets[i].along, kJets[i].right, kJets[i].height),
                               .rotation = {0, kRaceHeading + 180, 0}});
        addEnemyJet(w, station, static_cast<int>(i));
    }

    // The moon, low over the sea.
    kit::addGlow(w, {.name = "moon",
                     .parent = &root,
                     .position = {-300, 700, 2600},
                     .mesh = engine::MeshKind::Sphere,
                     .size = {120, 120, 120},
                     .color = Color::rgb(235, 235, 210)});

    // ---- the mission's pictures and texts, over the flight screen ----
    GameObject& ui = kit::addCanvas(w, "RaceUI", 1);
    GameObject& fade = kit::addUi(w, {.name = "fadingImg",
                                      .parent = &ui,
                                      .size = {4000, 2000},
                                      .color = Color{0, 0, 0, 0},
                                      .active = false});
    l5.fadingImg = &fade;

    GameObject& objective = kit::addUi(w, {.name = "xbtn1",
                                           .parent = &ui,
                                           .anchor = {0.5f, 1},
                                           .position = {0, -220},
                                           .size = {520, 46},
                                           .color = kit::kPanel,
                                           .sprite = "rounded",
                                           .active = false});
    kit::addText(w, {.name = "xbtn1 text",
                     .parent = &objective,
                     .size = {520, 46},
                     .text = "RESCUE THE MAN UNDER THE BEACON",
                     .fontSize = 24,
                     .color = kit::kAccent,
                     .bold = true});
    fadesAfter(objective, 6);
    l5.xbtn1 = &objective;
    GameObject& near = kit::addUi(w, {.name = "passinginstr",
                                      .parent = &ui,
                                      .anchor = {0.5f, 1},
                                      .position = {0, -275},
                                      .size = {620, 46},
                                      .color = kit::kPanel,
                                      .sprite = "rounded",
                                      .active = false});
    kit::addText(w, {.name = "passinginstr text",
                     .parent = &near,
                     .size = {620, 46},
                     .text = "FLY LOW PAST THE MAN BESIDE THE BOAT",
                     .fontSize = 24,
                     .bold = true});
    fadesAfter(near, 8);
    l5.passinginstr = &near;

    l5.popupImg = &picture(w, ui, "popupImg", "+100 CASH", kit::kAccent, {0, 60}, {300, 80}, 40);
    l5.missionCompleteImg = &picture(w, ui, "missionCompleteImg", "WELL DONE!", kit::kGood);

    // The rescue instruction holds the game until its button.
    kit::Dialogue rescue = kit::addDialogue(
        w,
        {.name = "rescueBoatText",
         .parent = &ui,
         .title = "RESCUE AT SEA",
         .size = {640, 400},
         .titleColor = kit::kAccent,
         .message = "A fisherman has gone overboard off the coast.\nTake off again, fly out to his boat and\n"
                    "pick him up with a low pass in 2 minutes.",
         .messagePosition = {0, 30},
         .messageSize = {600, 140},
         .messageFontSize = 24});
    kit::addButton(w, {.name = "GotItFtn",
                       .parent = rescue.panel,
                       .anchor = {0.5f, 0},
                       .position = {0, 60},
                       .size = {220, 64},
                       .color = kit::kGood,
                       .label = "GOT IT"})
        .bind(l5, &level5handler::GotItFtn);
    l5.rescueBoatText = rescue.root;

    // The countdown: 3, 2, 1, GO, each fading itself out in a second.
    const char* labels[] = {"GO!", "1", "2", "3"};
    for (int i = 0; i < 4; ++i) {
        engine::Text& t = kit::addText(w, {.name = numbered("countDown", i),
                                           .parent = &ui,
                                           .position = {0, 80},
                                           .size = {400, 200},
                                           .text = labels[i],
                                           .fontSize = 140,
                                           .color = i == 0 ? kit::kGood : kit::kAccent,
                                           .bold = true,
                                           .active = false});
        auto& fadeOut = t.gameObject().add<engine::Animation>();
        fadeOut.addClip(kit::makeClip("fade", 1, {{"", AnimProperty::ColorAlpha, {{0, 1}, {1, 0}}}}));
        fadeOut.playAutomatically = true;
        l5.countDown.emplace_back(&t.gameObject());
    }
}

mission::Layout level5Layout() {
    mission::Layout l;
    l.current_Level = 5;
    // The last mission: nothing comes after it, so its complete dialogue has no NEXT.
    l.nextMission = false;
    l.timed = true;
    l.missionTime = 120;
    l.boostPanel = true;
    l.targetTags = {"checkpoint", "boatMan", "racePlane", "racePlaneLast"};

    l.routeOrigin = {0, 0, 0};
    l.start = {-812, 18, -420};
    l.startHeading = 17.3f;
    l.flying = true;
    // As on the other flying starts, half throttle keeps the aircraft in the air until a new
    // pilot finds the throttle; closed, it stalled into the fields within seconds.
    l.startThrottle = 0.5f;
    l.groundColor = Color::rgb(52, 84, 46);

    // No route-distance or altitude limit in this mission; the ceiling stays.
    l.routeCentre = {-700, 20, 200};
    l.boundry_val = 3000;
    l.alitude_limit_val = 150;
    l.transform_y_val = 150;

    // The home field behind the start; the coastal runway from z 280 to 660, its zone from
    // the touchdown markers to near its end.
    l.runways = {
        {.name = "Runway", .centre = {-860, 0, -640}, .length = 300},
        {.name = "Runway2", .centre = {-644, 0, 470}, .length = 380, .touchdownAt = 30, .approachLights = 6}};
    l.zoneCentre = {-644, 4, (310 + 650) * 0.5f};
    l.zoneSize = {36, 8, 650 - 310};
    // The approach-path lights show the steep final past the last marker.
    l.approachAngle = 12;
    l.routeLine = {{.from = {-812, 0.05f, -400}, .to = {-644, 0.05f, 121}},
                   {.from = {-644, 0.05f, 150}, .to = {-644, 0.05f, 200}}};

    l.buildings = {
        {.name = "hangar", .at = {-930, 7, -700}, .size = {30, 14, 36}, .color = kHangar, .shadow = true},
        {.name = "hangar", .at = {-930, 7, -655}, .size = {30, 14, 36}, .color = kHangar, .shadow = true},
        {.name = "terminal", .at = {-720, 7, 470}, .size = {40, 14, 90}, .color = kHangar, .shadow = true},
        {.name = "tower",
         .at = {-580, 15, 420},
         .size = {6, 30, 6},
         .color = Color::rgb(200, 200, 190),
         .kind = BuildingDef::Kind::Tower},
        // The lighthouse on the point, the harbour sheds by the shore.
        {.name = "lighthouse",
         .at = {-520, 18, 760},
         .size = {6, 36, 6},
         .color = Color::rgb(230, 230, 230),
         .kind = BuildingDef::Kind::Tower},
        {.name = "shed", .at = {-780, 5, 750}, .size = {24, 10, 20}, .color = Color::rgb(140, 110, 90)},
        {.name = "shed", .at = {-812, 5, 740}, .size = {20, 10, 18}, .color = Color::rgb(120, 120, 130)},
        // A hangar at the race strip, well off the course.
        {.name = "raceHangar",
         .at = {-1190, 8, -900},
         .size = {30, 16, 40},
         .color = kHangar,
         .shadow = true},
    };
    l.trees = {{.count = 40, .zStart = -560, .zStep = 30, .xNear = 95, .xSpread = 160, .xCentre = -730}};
    l.water = {{.name = "sea",
                .centre = {-644, 0.05f, 1600},
                .size = {1800, 0.05f, 1600},
                .color = Color::rgb(30, 60, 110)}};

    // Cloudy night: a low moon, a dark sky and a little ambient, clouds drifting over the route.
    engine::Lighting& light = l.weather.lighting;
    light.sunDirection = {0.35f, -0.6f, 0.7f};
    light.sunColor = Color{0.36f, 0.40f, 0.55f};
    light.ambient = 0.32f;
    light.skyTop = Color::rgb(6, 9, 22);
    light.skyHorizon = Color::rgb(28, 36, 62);
    light.fog = Color::rgb(20, 26, 44);
    light.fogStart = 350;
    light.fogEnd = 2300;
    light.ground = Color::rgb(26, 40, 30);
    l.weather.night = true;
    l.weather.cloudColor = Color::rgb(70, 76, 92, 0.8f);
    l.weather.clouds = {{.at = {-900, 95, -300}, .size = 110},  {.at = {-560, 110, 0}, .size = 130},
                        {.at = {-760, 100, 320}, .size = 120},  {.at = {-520, 120, 900}, .size = 140},
                        {.at = {-800, 105, 1300}, .size = 120}, {.at = {-1000, 100, -950}, .size = 110},
                        {.at = {-700, 115, -1150}, .size = 130}};

    // Four markers on the timed flight: level at the start, on the climb, at the top and on
    // the descent after the turn.
    l.markers = {{.at = {-802.5f, 18, -389.4f}, .heading = 17.3f},
                 {.at = {-774.3f, 22.8f, -299}, .heading = 17.3f},
                 {.at = {-693.6f, 47.6f, -39.9f}, .heading = 17.3f},
                 {.at = {-646, 34, 190.5f}, .heading = 0}};

    l.extras = buildLevel5Extras;
    return l;
}

} // namespace

void buildLevel5(engine::World& w) {
    mission::buildMission(w, level5Layout());
}

} // namespace app
