// The shared mission scene: see MissionKit.h for what it builds and in which order.
#include "app/scenes/MissionKit.h"

#include "aircraft/Aircraft_Handle.h"
#include "aircraft/CamController.h"
#include "aircraft/CockpitGauges.h"
#include "aircraft/FlightReadouts.h"
#include "aircraft/HeliController.h"
#include "aircraft/PullUpWarning.h"
#include "aircraft/RotateProperller.h"
#include "aircraft/Yoke.h"
#include "aircraft/indictorDir.h"
#include "aircraft/plane_activator.h"
#include "aircraft/rayCast.h"
#include "aircraft/speedometer.h"
#include "app/scenes/AdsKit.h"
#include "app/scenes/MenuKit.h"
#include "app/scenes/SceneKit.h"
#include "app/scenes/TerrainKit.h"
#include "audio/PlaySound.h"
#include "cameras/CockpitCam.h"
#include "cameras/SmoothFollow.h"
#include "cameras/SmoothFollowBB.h"
#include "cameras/SmoothFollowBB1.h"
#include "cameras/pointer.h"
#include "engine/input/Joystick.h"
#include "engine/physics/Physics.h"
#include "frontend/ControlSettings.h"
#include "frontend/Store_Manager.h"
#include "frontend/gamePlayPurcheHandler.h"
#include "missions/ApproachLights.h"
#include "missions/FailureReason.h"
#include "missions/FirstFlightCoach.h"
#include "missions/Follow_Checkpoints.h"
#include "missions/Game_Manager.h"
#include "missions/LandingQuality.h"
#include "missions/LookAt.h"
#include "missions/ObjectiveGuide.h"
#include "missions/TaxiPrompt.h"
#include "missions/Translate.h"
#include "missions/animateArrow.h"
#include "missions/collisionDetect.h"
#include "missions/destroyThis.h"
#include "missions/destroy_this.h"
#include "missions/getPosition.h"
#include "missions/segal_mov.h"
#include "missions/selfrotate.h"
#include "missions/triggerEnterRing.h"

#include <string>
#include <utility>
#include <vector>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace app::mission {

using engine::AnimProperty;
using engine::Vec2;
using engine::World;
using kit::numbered;

namespace {

constexpr int kModels = 5;
static_assert(kModels <= kit::kAircraftModels);

// ---- scenery -------------------------------------------------------------------------------

struct Scenery {
    GameObject* root = nullptr;
    GameObject* routeCentre = nullptr;
    GameObject* markers = nullptr;
};

const Color kTreeTrunk = Color::rgb(110, 80, 50);
const Color kTreeCrown = Color::rgb(50, 120, 60);
const Color kApproachLight = Color::rgb(255, 240, 170);
const Color kTowerCab = Color::rgb(70, 110, 140);
// Night lights: warm white runway edges, green thresholds, yellow windows.
const Color kEdgeLight = Color::rgb(255, 236, 180);
const Color kThresholdLight = Color::rgb(90, 255, 120);
const Color kWindowLight = Color::rgb(255, 214, 120);
// Clouds drift this far each frame (about a unit a second at 60 frames a second).
constexpr float kCloudDrift = 0.02f;
// Checkpoint markers glow, so they read at night and against the fields alike.
const Color kMarkerColor = Color::rgb(255, 190, 40);
const Color kMarkerPane = Color::rgb(255, 200, 60, 0.22f);
constexpr float kMarkerSide = 12;

void paintRunway(World& w, GameObject& rw, float length, float width) {
    const int dashes = static_cast<int>(length / 26) - 1;
    for (int i = 0; i < dashes; ++i)
        kit::addMesh(w, {.name = "centreline",
                         .parent = &rw,
                         .position = {0, 0.03f, -length * 0.5f + 30 + i * 26.0f},
                         .size = {0.8f, 0.01f, 12},
                         .color = kit::kMarking});
    for (float side : {-1.0f, 1.0f})
        kit::addMesh(w, {.name = "edge",
                         .parent = &rw,
                         .position = {side * (width * 0.5f - 1), 0.03f, 0},
                         .size = {0.6f, 0.01f, length},
                         .color = kit::kMarking});
    for (float end : {-1.0f, 1.0f})
        for (int i = 0; i < 6; ++i)
            kit::addMesh(w, {.name = "threshold",
                             .parent = &rw,
                             .position = {-12.5f + i * 5.0f, 0.03f, end * (length * 0.5f - 8)},
                             .size = {2.5f, 0.01f, 9},
                             .color = kit::kMarking});
}

/// A glowing point light drawn as a small unlit block: cheap enough for hundreds.
GameObject& addLamp(World& w, GameObject& parent, const std::string& name, Vec3 at, Vec3 size, Color color) {
    GameObject& o =
        kit::addMesh(w, {.name = name, .parent = &parent, .position = at, .size = size, .color = color});
    o.get<engine::MeshRenderer>()->unlit = true;
    return o;
}

/// Runway edge lights every 30 units and a green bar of lights across each end.
void lightRunway(World& w, GameObject& rw, const RunwayDef& r) {
    const int n = static_cast<int>(r.length / 30);
    for (int i = 0; i <= n; ++i)
        for (float side : {-1.0f, 1.0f})
            addLamp(w, rw, "edgeLight",
                    {side * (r.width * 0.5f + 1), 0.25f, -r.length * 0.5f + i * r.length / n},
                    {0.7f, 0.5f, 0.7f}, kEdgeLight);
    for (float end : {-1.0f, 1.0f})
        for (int i = 0; i < 8; ++i)
            addLamp(w, rw, "thresholdLight",
                    {-r.width * 0.5f + 2 + i * (r.width - 4) / 7, 0.25f, end * (r.length * 0.5f + 1.5f)},
                    {0.8f, 0.5f, 0.8f}, kThresholdLight);
}

/// Rows of lit windows on the two long faces of a building.
void lightWindows(World& w, GameObject& b, Vec3 size) {
    const int rows = std::max(1, static_cast<int>(size.y / 5));
    const int cols = std::max(1, static_cast<int>(size.z / 6));
    for (float side : {-1.0f, 1.0f})
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                addLamp(w, b, "window",
                        {side * (size.x * 0.5f + 0.05f), -size.y * 0.5f + 2.5f + r * 5.0f,
                         -size.z * 0.5f + 3 + c * (size.z - 6) / std::max(1, cols - 1)},
                        {0.1f, 1.6f, 2.4f}, kWindowLight);
}

/// The tower's top: an airport beacon turning on the roof and a radar dish that keeps its
/// face to the aircraft.
void addTowerTop(World& w, GameObject& cab) {
    // Its own z axis points up, so its turn about z sweeps the horizon.
    GameObject& beacon = kit::addObject(
        w, {.name = "towerBeacon", .parent = &cab, .position = {0, 2.6f, 0}, .rotation = {-90, 0, 0}});
    beacon.add<selfrotate>();
    for (const auto& [name, color, side] : {std::tuple{"beaconGreen", Color::rgb(90, 255, 120), 1.0f},
                                            std::tuple{"beaconWhite", Color::rgb(255, 255, 240), -1.0f}})
        addLamp(w, beacon, name, {side * 0.6f, 0, 0}, {0.7f, 0.4f, 0.4f}, color);
    GameObject& dish = kit::addObject(w, {.name = "radarDish", .parent = &cab, .position = {2.5f, 3, 0}});
    dish.add<LookAt>();
    kit::addMesh(w, {.name = "dish",
                     .parent = &dish,
                     .position = {0, 0, 0.2f},
                     .rotation = {90, 0, 0},
                     .mesh = engine::MeshKind::Cylinder,
                     .size = {1.8f, 0.15f, 1.8f},
                     .color = Color::rgb(220, 222, 226)});
}

/// Where the route line turns, two chevrons on the ground that blink in turn, leading the
/// eye the way the route goes.
void addTurnArrows(World& w, GameObject& root, const std::vector<RouteDash>& line) {
    for (size_t i = 1; i < line.size(); ++i) {
        const Vec3 in = (line[i - 1].to - line[i - 1].from).normalized();
        const Vec3 out = (line[i].to - line[i].from).normalized();
        if (engine::dot(in, out) > 0.999f) continue; // straight on: no turn to show
        const float yaw = std::atan2(out.x, out.z) * engine::kRad2Deg;
        GameObject& turn = kit::addObject(w, {.name = "turnArrows",
                                              .parent = &root,
                                              .position = line[i].from + Vec3{0, 0.08f, 0},
                                              .rotation = {0, yaw, 0}});
        engine::MeshRenderer* chevrons[2] = {};
        for (int k = 0; k < 2; ++k) {
            // A flattened cone laid on the ground, its tip ahead: an arrowhead.
            GameObject& c = kit::addMesh(w, {.name = k == 0 ? "Arrow1" : "Arrow2",
                                             .parent = &turn,
                                             .position = {0, 0, 12.0f + k * 14.0f},
                                             .mesh = engine::MeshKind::Cone,
                                             .size = {7, 9, 0.3f},
                                             .color = kMarkerColor});
            c.get<engine::MeshRenderer>()->rotation = {90, 0, 0};
            c.get<engine::MeshRenderer>()->unlit = true;
            chevrons[k] = c.get<engine::MeshRenderer>();
        }
        chevrons[1]->setEnabled(false);
        auto& blink = turn.add<animateArrow>();
        blink.Arrow1 = chevrons[0];
        blink.Arrow2 = chevrons[1];
    }
}

/// A taxiway beside the runway, joined to it at both ends and the middle, painted flat on
/// the grass (the ground under it is the same flat ground), on whichever side no building
/// stands on it.
void addTaxiway(World& w, GameObject& root, const RunwayDef& r, const std::vector<BuildingDef>& buildings) {
    kit::Shape s;
    const float y = 0.03f, paint = 0.035f;
    const float half = 8, len = r.length * 0.9f, off = r.width * 0.5f + 26;
    float side = 0;
    for (float trySide : {-1.0f, 1.0f}) {
        const float cx = r.centre.x + trySide * off;
        bool blocked = false;
        for (const BuildingDef& b : buildings)
            blocked = blocked || (std::fabs(b.at.x - cx) < b.size.x * 0.5f + half + 4 &&
                                  std::fabs(b.at.z - r.centre.z) < b.size.z * 0.5f + len * 0.5f);
        if (!blocked) {
            side = trySide;
            break;
        }
    }
    if (side == 0) return;
    // Drawn for the west side and mirrored for the east.
    const float x = -off;
    const Color asphalt = Color::rgb(72, 74, 80), yellow = Color::rgb(236, 190, 40);
    const Vec3 below{0, -5, 0};
    auto strip = [&](float x0, float z0, float x1, float z1, float h, Color c) {
        s.quad({x0, h, z0}, {x1, h, z0}, {x1, h, z1}, {x0, h, z1},
               Vec3{(x0 + x1) * 0.5f, 0, (z0 + z1) * 0.5f} + below, c);
    };
    strip(x - half, -len / 2, x + half, len / 2, y, asphalt);
    strip(x - 0.25f, -len / 2, x + 0.25f, len / 2, paint, yellow);
    for (float z : {-len / 2 + half, 0.0f, len / 2 - half}) {
        strip(x + half, z - half, -r.width * 0.5f, z + half, y, asphalt);
        strip(x, z - 0.25f, -r.width * 0.5f, z + 0.25f, paint, yellow);
        // The hold line before the runway.
        strip(-r.width * 0.5f - 8, z - half, -r.width * 0.5f - 7.4f, z + half, paint, yellow);
    }
    kit::addShape(
        w, {.name = "taxiway", .parent = &root, .position = {r.centre.x, 0, r.centre.z}, .shape = s.done()});
}

/// The face of a block: a parapet round its roof, rows of windows by day, and on a hangar
/// a ribbed door facing the runway (at x 0). Dressing on the block's own faces, so the
/// block stays the one solid thing.
void dressBuilding(World& w, GameObject& o, const BuildingDef& b, bool night) {
    kit::Shape s;
    const Vec3 h = b.size * 0.5f;
    const Color rim = kit::shade(b.color, -0.3f), glass = Color::rgb(52, 78, 104);
    for (float side : {-1.0f, 1.0f}) {
        s.box({side * (h.x - 0.3f), h.y + 0.3f, 0}, {0.6f, 0.6f, b.size.z}, rim);
        s.box({0, h.y + 0.3f, side * (h.z - 0.3f)}, {b.size.x, 0.6f, 0.6f}, rim);
    }
    const bool hangar = b.name.find("angar") != std::string::npos;
    // The long faces look along x when the block is longer in z, and the other way round.
    const bool alongZ = b.size.z >= b.size.x;
    const float len = alongZ ? b.size.z : b.size.x, out = (alongZ ? h.x : h.z) + 0.06f;
    const float towardsRunway = b.at.x < 0 ? 1.0f : -1.0f;
    auto onFace = [&](float side, float along, float up) {
        return alongZ ? Vec3{side * out, up, along} : Vec3{along, up, side * out};
    };
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 inside{};
        if (hangar && alongZ && side == towardsRunway) {
            const float dh = b.size.y * 0.78f, dl = len * 0.8f;
            const Color door = kit::shade(b.color, 0.12f), rib = kit::shade(b.color, -0.12f);
            s.quad(onFace(side, -dl / 2, -h.y), onFace(side, dl / 2, -h.y), onFace(side, dl / 2, -h.y + dh),
                   onFace(side, -dl / 2, -h.y + dh), inside, door);
            for (float a = -dl / 2 + 2; a < dl / 2 - 1; a += 3) {
                const Vec3 d = alongZ ? Vec3{side * 0.03f, 0, 0} : Vec3{0, 0, side * 0.03f};
                s.quad(onFace(side, a, -h.y) + d, onFace(side, a + 0.4f, -h.y) + d,
                       onFace(side, a + 0.4f, -h.y + dh) + d, onFace(side, a, -h.y + dh) + d, inside, rib);
            }
            s.quad(onFace(side, -dl / 2, -h.y + dh), onFace(side, dl / 2, -h.y + dh),
                   onFace(side, dl / 2, -h.y + dh + 0.8f), onFace(side, -dl / 2, -h.y + dh + 0.8f), inside,
                   Color::rgb(60, 64, 72));
            continue;
        }
        if (night) continue; // its lit windows are lamps of their own
        const int rows = std::max(1, static_cast<int>((b.size.y - 2) / 4));
        const int cols = std::max(1, static_cast<int>((len - 2) / 4));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const float a =
                    -len / 2 + 2 + (static_cast<float>(c) + 0.5f) * (len - 4) / static_cast<float>(cols);
                const float y = -h.y + 2.2f + static_cast<float>(r) * 4;
                s.quad(onFace(side, a - 1.1f, y), onFace(side, a + 1.1f, y), onFace(side, a + 1.1f, y + 1.5f),
                       onFace(side, a - 1.1f, y + 1.5f), inside, glass, 0.1f);
            }
    }
    kit::addShape(w, {.name = "facade", .parent = &o, .shape = s.done()});
}

/// The fields, woods, towns and hills round the place, kept off everything the flight uses.
void dressLand(World& w, GameObject& root, const Layout& l) {
    kit::TerrainDef t;
    t.centre = {0, 0, 300};
    t.grass = l.groundColor;
    t.night = l.weather.night;
    const auto around = [](Vec3 c, Vec3 size) {
        return kit::Area{c.x - size.x * 0.5f, c.z - size.z * 0.5f, c.x + size.x * 0.5f, c.z + size.z * 0.5f};
    };
    const Vec3 c = l.routeCentre;
    const auto b = static_cast<float>(l.boundry_val);
    kit::Area flat{c.x - b, c.z - b, c.x + b, c.z + b};
    for (const RunwayDef& r : l.runways) {
        const kit::Area a = around(r.centre, {r.width, 0, r.length});
        flat.include(a.grown(500));
        t.clear.push_back({a.x0 - 60, a.z0 - 120, a.x1 + 60, a.z1 + 120});
        t.mown.push_back(a.grown(30));
    }
    t.clear.push_back(around(l.zoneCentre, l.zoneSize).grown(40));
    for (const RouteDash& d : l.routeLine) {
        const kit::Area a{std::min(d.from.x, d.to.x), std::min(d.from.z, d.to.z), std::max(d.from.x, d.to.x),
                          std::max(d.from.z, d.to.z)};
        t.clear.push_back(a.grown(80));
        flat.include(a.grown(400));
    }
    for (const MarkerDef& m : l.markers) t.clear.push_back(around(m.at, {0, 0, 0}).grown(60));
    for (const BuildingDef& bd : l.buildings) {
        t.clear.push_back(around(bd.at, bd.size).grown(20));
        flat.include(around(bd.at, bd.size).grown(300));
    }
    const Vec3 start = l.routeOrigin + l.start;
    t.clear.push_back(around(start, {0, 0, 0}).grown(120));
    for (const WaterDef& wd : l.water) {
        t.water.push_back(around(wd.centre, wd.size));
        flat.include(around(wd.centre, wd.size).grown(200));
    }
    for (const Layout::Volume& v : l.offRoute) flat.include(around(v.centre, v.size));
    t.flat = flat.grown(200);
    // The fields in full round the airports and the route; coarser beyond.
    kit::Area detail{c.x, c.z, c.x, c.z};
    for (const RunwayDef& r : l.runways) detail.include(around(r.centre, {r.width, 0, r.length}));
    for (const RouteDash& d : l.routeLine) {
        detail.include(around(d.from, {}));
        detail.include(around(d.to, {}));
    }
    for (const MarkerDef& m : l.markers) detail.include(around(m.at, {}));
    detail.include(around(start, {}));
    t.detail = detail.grown(700);
    t.halfSize =
        std::max({flat.x1 - t.centre.x, t.centre.x - flat.x0, flat.z1 - t.centre.z, t.centre.z - flat.z0}) +
        2000;
    // A small town beside each airport, on whichever side is clear of the water.
    for (const RunwayDef& r : l.runways) {
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 at{r.centre.x + side * (r.width * 0.5f + 230), 0, r.centre.z};
            bool wet = false;
            for (const kit::Area& a : t.water) wet = wet || a.grown(260).contains(at.x, at.z);
            if (wet) continue;
            t.towns.push_back(at);
            break;
        }
    }
    kit::buildTerrain(w, root, t);
    // A clear day still has a few fair-weather clouds, far off and lit by the day's sun.
    if (!l.weather.night && l.weather.clouds.empty()) {
        const Color sun = l.weather.lighting.sunColor;
        const Color tint{0.78f + 0.22f * sun.r, 0.78f + 0.22f * sun.g, 0.8f + 0.2f * sun.b};
        kit::addSkyClouds(w, root, {c.x, 0, c.z}, 1500, 230, 14, tint);
    }
}

Scenery buildScenery(World& w, const Layout& l) {
    Scenery s;
    const bool night = l.weather.night;
    // Everything solid here is scenery to crash into; the roster shows this root.
    GameObject& root = kit::addObject(w, {.name = "environment_Enable"});
    s.root = &root;
    const auto solid = [&](kit::MeshDef d) -> GameObject& {
        if (!d.parent) d.parent = &root;
        d.tag = "Environment";
        d.collider = true;
        return kit::addMesh(w, d);
    };
    // Deep, so that a wreck the flight keeps pushing down while the revive is offered rests
    // on it instead of slipping through.
    GameObject& ground = solid(
        {.name = "Ground", .position = {0, -50, 300}, .size = {6000, 100, 6000}, .color = l.groundColor});
    // The land's own dressing (fields, woods, towns, hills) is what shows of the ground.
    ground.get<engine::MeshRenderer>()->setEnabled(false);

    std::vector<std::pair<GameObject*, const RunwayDef*>> runways;
    for (const RunwayDef& r : l.runways) {
        GameObject& rw = solid({.name = r.name,
                                .position = {r.centre.x, 0.02f, r.centre.z},
                                .size = {r.width, 0.04f, r.length},
                                .color = kit::kRunway});
        paintRunway(w, rw, r.length, r.width);
        addTaxiway(w, root, r, l.buildings);
        // Touchdown markers where the zone begins.
        if (r.touchdownAt > 0)
            for (float side : {-1.0f, 1.0f})
                kit::addMesh(w, {.name = "touchdown",
                                 .parent = &rw,
                                 .position = {side * 7, 0.03f, -r.length * 0.5f + r.touchdownAt + 15},
                                 .size = {5, 0.01f, 24},
                                 .color = kit::kMarking});
        runways.emplace_back(&rw, &r);
    }
    kit::addVolume(w, {.name = "landstay",
                       .parent = &root,
                       .position = l.zoneCentre,
                       .size = l.zoneSize,
                       .tag = "landstay"});

    // The route: a line painted on the fields, with approach lights before each runway
    // that has them, and the off-route volumes either side.
    for (const RouteDash& d : l.routeLine) {
        const Vec3 along = d.to - d.from;
        const float length = along.length();
        const int dashes = static_cast<int>(length / d.step) + 1;
        const Vec3 dir = length > 0 ? along / length : Vec3{0, 0, 1};
        const float yaw = std::atan2(dir.x, dir.z) * engine::kRad2Deg;
        for (int i = 0; i < dashes; ++i)
            kit::addMesh(w, {.name = "routeLine",
                             .parent = &root,
                             .position = d.from + dir * (static_cast<float>(i) * d.step),
                             .rotation = {0, yaw, 0},
                             .size = {2.2f, 0.04f, 14},
                             .color = l.routeLineColor});
    }
    addTurnArrows(w, root, l.routeLine);
    for (const auto& [rw, r] : runways)
        for (int i = 0; i < r->approachLights; ++i)
            for (float side : {-1.0f, 1.0f}) {
                GameObject& lamp = kit::addMesh(
                    w, {.name = "approachLight",
                        .parent = &root,
                        .position = {r->centre.x + side * 10, 0.3f,
                                     r->centre.z - r->length * 0.5f - r->approachLights * 10.0f + i * 10.0f},
                        .size = {1.2f, 0.6f, 1.2f},
                        .color = kApproachLight});
                if (night) lamp.get<engine::MeshRenderer>()->unlit = true;
            }
    for (const Layout::Volume& v : l.offRoute)
        kit::addVolume(
            w,
            {.name = "box_Trig", .parent = &root, .position = v.centre, .size = v.size, .tag = "box_Trig"});
    s.routeCentre = &kit::addObject(w, {.name = "center_object", .parent = &root, .position = l.routeCentre});

    // The checkpoint markers: square frames to fly through, each with a trigger volume a
    // little larger than the frame, so that a pass through the frame always counts.
    GameObject& markers = kit::addObject(w, {.name = "Checkpoints", .parent = &root});
    s.markers = &markers;
    for (size_t i = 0; i < l.markers.size(); ++i) {
        GameObject& m = kit::addObject(w, {.name = kit::numbered("checkpoint", static_cast<int>(i)),
                                           .parent = &markers,
                                           .position = l.markers[i].at,
                                           .rotation = {0, l.markers[i].heading, 0},
                                           .tag = "checkpoint"});
        m.add<engine::BoxCollider>(Vec3{kMarkerSide + 4, kMarkerSide + 4, 4}, Vec3{}, true);
        // The faint pane inside the frame is the marker's own picture: it turns green when
        // the marker is collected.
        auto& pane = m.add<engine::MeshRenderer>(engine::MeshKind::Plane, Vec3{kMarkerSide, 1, kMarkerSide},
                                                 kMarkerPane);
        pane.rotation = {90, 0, 0};
        pane.unlit = true;
        m.add<destroy_this>().this_number = static_cast<int32_t>(i);
        // Markers 0 and 1 show from the start; collecting them reveals the next ones.
        if (i >= 2) m.setActive(false);
        const float h = kMarkerSide * 0.5f;
        const struct {
            Vec3 at, size;
        } bars[] = {{{0, h, 0}, {kMarkerSide + 1, 1, 0.6f}},
                    {{0, -h, 0}, {kMarkerSide + 1, 1, 0.6f}},
                    {{-h, 0, 0}, {1, kMarkerSide, 0.6f}},
                    {{h, 0, 0}, {1, kMarkerSide, 0.6f}}};
        for (const auto& b : bars) {
            GameObject& bar = kit::addMesh(
                w, {.name = "frame", .parent = &m, .position = b.at, .size = b.size, .color = kMarkerColor});
            bar.get<engine::MeshRenderer>()->unlit = true;
        }
    }

    for (const BuildingDef& b : l.buildings) {
        GameObject& o =
            solid({.name = b.name, .position = b.at, .size = b.size, .color = b.color, .shadow = b.shadow});
        // Only blocks that stand up: a beach or an apron is a block too.
        if (b.kind == BuildingDef::Kind::Block && b.size.y >= 4) dressBuilding(w, o, b, night);
        if (b.kind == BuildingDef::Kind::Tower) {
            GameObject& cab = kit::addMesh(w, {.name = b.name + "Cab",
                                               .parent = &o,
                                               .position = {0, b.size.y * 0.5f + 2, 0},
                                               .size = {b.size.x + 4, 4, b.size.z + 4},
                                               .color = kTowerCab});
            if (night) cab.get<engine::MeshRenderer>()->unlit = true;
            addTowerTop(w, cab);
        } else if (night) {
            lightWindows(w, o, b.size);
        }
    }

    // Trees either side of the route, well clear of the line itself.
    for (const TreeBand& band : l.trees)
        for (int i = 0; i < band.count; ++i) {
            const float side = (i % 2 == 0) ? -1.0f : 1.0f;
            const float x = band.xCentre + side * (band.xNear + static_cast<float>((i * 37) % band.xSpread));
            const float z = band.zStart + static_cast<float>(i) * band.zStep;
            GameObject& trunk =
                solid({.name = "tree", .position = {x, 3, z}, .size = {1.2f, 6, 1.2f}, .color = kTreeTrunk});
            kit::addMesh(w, {.name = "crown",
                             .parent = &trunk,
                             .position = {0, 6, 0},
                             .mesh = engine::MeshKind::Cone,
                             .size = {7, 10, 7},
                             .color = kTreeCrown});
        }
    for (const WaterDef& wd : l.water) {
        GameObject& water = kit::addMesh(w, {.name = wd.name,
                                             .parent = &root,
                                             .position = wd.centre,
                                             .size = wd.size,
                                             .color = wd.color,
                                             .tag = "Water",
                                             .collider = true});
        // Drawn as a moving surface the size of its collider.
        auto& look = *water.get<engine::MeshRenderer>();
        look.custom = kit::waterSheet(wd.size, wd.color);
        look.size = {1, 1, 1};
        look.color = Color::white();
        look.surface = engine::Surface::Water;
    }
    dressLand(w, root, l);

    // At night the runways are lit; by day their lights are not worth the draws.
    if (night)
        for (const auto& [rw, r] : runways) lightRunway(w, *rw, *r);
    // Clouds: a few overlapping soft slabs each, high over the route.
    for (const CloudDef& c : l.weather.clouds) {
        GameObject& cloud = kit::addObject(w, {.name = "cloud", .parent = &root, .position = c.at});
        // Drifting with the wind, a little each frame.
        cloud.add<Translate>().TranslationSpeedX = kCloudDrift;
        const struct {
            Vec3 at, size;
        } puffs[] = {{{0, 0, 0}, {1, 0.16f, 0.6f}},
                     {{0.25f, 0.06f, 0.1f}, {0.6f, 0.14f, 0.5f}},
                     {{-0.3f, 0.04f, -0.1f}, {0.5f, 0.12f, 0.45f}}};
        for (const auto& p : puffs)
            kit::addMesh(w, {.name = "puff",
                             .parent = &cloud,
                             .position = p.at * c.size,
                             .mesh = engine::MeshKind::Sphere,
                             .size = p.size * c.size,
                             .color = l.weather.cloudColor});
    }
    return s;
}

// ---- the shared screens -------------------------------------------------------------------

struct Screens {
    GameObject* canvas = nullptr;
    GameObject* gamePlay = nullptr;
    GameObject* joyStick = nullptr;
    GameObject* handJoystick = nullptr;
    engine::Slider* throttle = nullptr;
    GameObject* throttleObj = nullptr;
    GameObject* handleAnim = nullptr;
    GameObject* hand = nullptr;
    engine::Text* levelText = nullptr;
    std::vector<engine::ObjectRef> health;
    GameObject* pause = nullptr;
    GameObject* complete = nullptr;
    engine::Text* landingQuality = nullptr;
    GameObject* failed = nullptr;
    engine::Text* failReason = nullptr;
    GameObject* alert = nullptr;
    GameObject* revive = nullptr;
    GameObject* counterImg = nullptr;
    engine::Button* watchVideo = nullptr;
    engine::Button* declineVideo = nullptr;
    GameObject* arrow = nullptr;
    engine::Button* cameraCycle = nullptr;
    GameObject* loading = nullptr;
    GameObject* indicators = nullptr;
    /// The 2x speed panel's two dialogues, when the mission carries the panel.
    GameObject* boostDialog = nullptr;
    GameObject* cashDialog = nullptr;
    engine::Image* arrowTemplate = nullptr;
    std::vector<engine::ObjectRef> stars;
    engine::Text* cashEarned = nullptr;
    engine::Text *bestTime = nullptr, *bestLanding = nullptr, *bestStars = nullptr;
    engine::Button* pauseButton = nullptr;
    std::vector<std::pair<engine::Button*, void (Game_Manager::*)()>> gmButtons;
};

/// With tilt steering: RECENTRE, bottom middle, makes the way the device is held now level.
GameObject& addRecentreButton(World& w, GameObject& gamePlay, ControlSettings& settings) {
    engine::Button& b = kit::addButton(w, {.name = "recentreTilt",
                                           .parent = &gamePlay,
                                           .anchor = {0.5f, 0},
                                           .position = {0, 56},
                                           .size = {190, 88},
                                           .color = kit::kPanel,
                                           .label = "RECENTRE",
                                           .labelSize = 24,
                                           .active = false});
    b.bind(settings, &ControlSettings::recentreTilt);
    return b.gameObject();
}

/// A round dark button with a white icon on it: an icon alone is lost against a bright sky.
engine::Button& iconButton(World& w, const kit::ButtonDef& d, const std::string& icon) {
    kit::ButtonDef round = d;
    round.color = kit::kPanel;
    round.sprite = "circle";
    engine::Button& b = kit::addButton(w, round);
    kit::addUi(w, {.name = d.name + " icon",
                   .parent = &b.gameObject(),
                   .size = {d.size.x * 0.58f, d.size.y * 0.58f},
                   .color = Color::white(),
                   .sprite = icon});
    return b;
}

Screens buildScreens(World& w, bool throttleHint, bool nextMission) {
    Screens s;
    GameObject& canvas = kit::addCanvas(w, "UI", 0);
    s.canvas = &canvas;

    // The flight screen, brought in by its "game_play" clip 0.5 s after the start and on
    // each resume. The clip only settles the screen by a few per cent: the throttle and the
    // stick stand where the finger expects them from the first frame they are seen, as a
    // new player reaches for the throttle at once (sliding them in from the edges left them
    // out of reach for half a second, long enough to stall).
    GameObject& gp = kit::addUi(w, {.name = "gamePlay",
                                    .parent = &canvas,
                                    .size = {0, 0},
                                    .stretch = {1, 1},
                                    .image = false,
                                    .active = false});
    s.gamePlay = &gp;
    auto& anim = gp.add<engine::Animation>();
    anim.addClip(kit::makeClip("game_play", 0.5f, {{"", AnimProperty::Scale, {{0, 1.03f}, {0.5f, 1}}}}));
    anim.addClip(kit::makeClip(
        "joystick_hand", 1.6f,
        {{"joyStick/Hand_joystick", AnimProperty::Active, {{0, 1}}},
         {"joyStick/Hand_joystick", AnimProperty::PositionX, {{0, -60}, {0.8f, 60}, {1.6f, -60}}},
         {"joyStick/Hand_joystick",
          AnimProperty::PositionY,
          {{0, -20}, {0.4f, 30}, {1.2f, -30}, {1.6f, -20}}}},
        engine::WrapMode::Loop));

    // Throttle on the right, the stick on the left.
    GameObject& thr = kit::addUi(w, {.name = "Throttle",
                                     .parent = &gp,
                                     .anchor = {1, 0.5f},
                                     .position = {-90, -40},
                                     .size = {64, 380},
                                     .color = kit::kPanel,
                                     .sprite = "rounded",
                                     .raycastTarget = true});
    auto& slider = thr.add<engine::Slider>();
    slider.vertical = true;
    kit::addText(w, {.name = "throttleLabel",
                     .parent = &thr,
                     .anchor = {0.5f, 1},
                     .position = {0, 28},
                     .size = {160, 30},
                     .text = "THROTTLE",
                     .fontSize = 20,
                     .bold = true});
    s.throttle = &slider;
    s.throttleObj = &thr;
    GameObject& hint = kit::addUi(w, {.name = "handle_anim",
                                      .parent = &gp,
                                      .anchor = {1, 0.5f},
                                      .position = {-190, -30},
                                      .size = {120, 120},
                                      .color = Color{1, 1, 1, 0.9f},
                                      .sprite = "arrow",
                                      .active = throttleHint});
    // Two short lines under the arrow, clear of the slider on its right.
    kit::addText(w, {.name = "handle_anim text",
                     .parent = &hint,
                     .anchor = {0.5f, 0},
                     .position = {0, -30},
                     .size = {150, 54},
                     .text = "Push the\nthrottle up",
                     .fontSize = 20,
                     .bold = true});
    s.handleAnim = &hint;
    s.hand = &kit::addUi(w, {.name = "hand",
                             .parent = &gp,
                             .anchor = {1, 0.5f},
                             .position = {-190, 60},
                             .size = {90, 90},
                             .color = Color{1, 1, 1, 0.9f},
                             .sprite = "icon:hand",
                             .active = false});

    GameObject& stick = kit::addUi(w, {.name = "joyStick",
                                       .parent = &gp,
                                       .anchor = {0, 0},
                                       .position = {190, 190},
                                       .size = {260, 260},
                                       .color = Color{1, 1, 1, 0.18f},
                                       .sprite = "circle",
                                       .raycastTarget = true,
                                       .active = false});
    GameObject& knob = kit::addUi(w, {.name = "knob",
                                      .parent = &stick,
                                      .size = {110, 110},
                                      .color = Color{1, 1, 1, 0.55f},
                                      .sprite = "circle"});
    stick.add<engine::Joystick>().knob = knob.get<engine::RectTransform>();
    s.handJoystick = &kit::addUi(w, {.name = "Hand_joystick",
                                     .parent = &stick,
                                     .size = {80, 80},
                                     .color = Color{1, 1, 1, 0.9f},
                                     .sprite = "icon:hand",
                                     .active = false});
    s.joyStick = &stick;

    s.pauseButton = &iconButton(
        w,
        {.name = "onPauseClick", .parent = &gp, .anchor = {1, 1}, .position = {-60, -60}, .size = {84, 84}},
        "icon:pause");
    s.levelText = &kit::addText(w, {.name = "current_level_text",
                                    .parent = &gp,
                                    .anchor = {0.5f, 1},
                                    .position = {0, -40},
                                    .size = {200, 50},
                                    .text = "1",
                                    .fontSize = 36,
                                    .bold = true});
    kit::addText(w, {.name = "missionLabel",
                     .parent = &gp,
                     .anchor = {0.5f, 1},
                     .position = {-90, -40},
                     .size = {160, 50},
                     .text = "MISSION",
                     .fontSize = 24});
    // The direction arrow under the mission number, and the outside views' button.
    s.arrow = &kit::addUi(w, {.name = "directionArrow",
                              .parent = &gp,
                              .anchor = {0.5f, 1},
                              .position = {0, -105},
                              .size = {56, 56},
                              .color = Color{1, 1, 1, 0.85f},
                              .sprite = "arrow"});
    s.cameraCycle = &kit::addButton(w, {.name = "switching_Cam",
                                        .parent = &gp,
                                        .anchor = {1, 1},
                                        .position = {-270, -60},
                                        .size = {84, 84},
                                        .color = kit::kPanel,
                                        .sprite = "circle",
                                        .label = "VIEW",
                                        .labelSize = 20});

    // Energy: one picture per bar count 0..10; the level flow shows the current one.
    for (int bars = 0; bars <= 10; ++bars)
        s.health.emplace_back(
            &kit::addMeter(w, numbered("health", bars), gp, {0, 1}, {170, -40}, bars, false));

    // Target indicators draw over the flight screen and under the dialogues; under this
    // group the units are screen pixels, as the arrows' placement wants.
    GameObject& marks =
        kit::addUi(w, {.name = "targetIndicators", .parent = &canvas, .size = {0, 0}, .image = false});
    marks.get<engine::RectTransform>()->pixelUnits = true;
    s.indicators = &marks;
    GameObject& arrowObj = kit::addUi(w, {.name = "targetArrow",
                                          .parent = &marks,
                                          .size = {44, 44},
                                          .color = Color::white(),
                                          .sprite = "icon:down",
                                          .active = false});
    s.arrowTemplate = arrowObj.get<engine::Image>();

    // The dialogues, all hidden at the start.
    auto button = [&](GameObject& parent, const char* op, const char* label, Vec2 at,
                      void (Game_Manager::*fn)(), float width = 170, Color color = kit::kButton) {
        engine::Button& b = kit::addButton(w, {.name = op,
                                               .parent = &parent,
                                               .anchor = {0.5f, 0},
                                               .position = at,
                                               .size = {width, 64},
                                               .color = color,
                                               .label = label});
        s.gmButtons.emplace_back(&b, fn);
    };
    // Every dialogue but the revive offer ends on RESTART and MENU, side by side.
    auto restartAndMenu = [&](GameObject& panel, float dx, float y) {
        button(panel, "onRestartClick", "RESTART", {-dx, y}, &Game_Manager::onRestartClick);
        button(panel, "onMenuClick", "MENU", {dx, y}, &Game_Manager::onMenuClick);
    };
    {
        // A band across the top of the screen, its three buttons in a row: the aircraft,
        // in the middle of the view, stays in sight while the game is paused.
        kit::Dialogue d = kit::addDialogue(w, {.name = "pauseDialogue",
                                               .parent = &canvas,
                                               .title = "PAUSED",
                                               .size = {640, 210},
                                               .anchor = {0.5f, 1},
                                               .position = {0, -145}});
        button(*d.panel, "onResumeClick", "RESUME", {-200, 52}, &Game_Manager::onResumeClick);
        button(*d.panel, "onRestartClick", "RESTART", {0, 52}, &Game_Manager::onRestartClick);
        button(*d.panel, "onMenuClick", "MENU", {200, 52}, &Game_Manager::onMenuClick);
        s.pause = d.root;
    }
    {
        kit::Dialogue d = kit::addDialogue(w, {.name = "completeDialogue",
                                               .parent = &canvas,
                                               .title = "MISSION COMPLETE",
                                               .size = {620, 520},
                                               .titleColor = kit::kGood});
        // Three slots across the middle, each an empty star that a won star covers, so one
        // or two stars read as a score out of three.
        for (int i = 0; i < 3; ++i) {
            const Vec2 at{-110 + i * 110.0f, i == 1 ? -140.0f : -130.0f};
            kit::addUi(w, {.name = numbered("starSlot", i),
                           .parent = d.panel,
                           .anchor = {0.5f, 1},
                           .position = at,
                           .size = {96, 96},
                           .color = Color{1, 1, 1, 0.18f},
                           .sprite = "star"});
            GameObject& star = kit::addUi(w, {.name = numbered("stars_on_Complete", i),
                                              .parent = d.panel,
                                              .anchor = {0.5f, 1},
                                              .position = at,
                                              .size = {96, 96},
                                              .color = kit::kAccent,
                                              .sprite = "star",
                                              .active = false});
            s.stars.emplace_back(&star);
        }
        kit::addText(w, {.name = "rewardLabel",
                         .parent = d.panel,
                         .anchor = {0.5f, 0.5f},
                         .position = {-70, -10},
                         .size = {200, 50},
                         .text = "REWARD",
                         .fontSize = 30});
        s.cashEarned = &kit::addText(w, {.name = "cashEarned",
                                         .parent = d.panel,
                                         .anchor = {0.5f, 0.5f},
                                         .position = {90, -10},
                                         .size = {200, 50},
                                         .text = "0",
                                         .fontSize = 40,
                                         .color = kit::kAccent,
                                         .bold = true});
        // The last mission has no next one to load: its dialogue ends on RESTART and MENU.
        if (nextMission) button(*d.panel, "onNextClick", "NEXT", {0, 110}, &Game_Manager::onNextClick);
        restartAndMenu(*d.panel, 190, 34);
        s.complete = d.root;
        // How the landing went, between the reward and the buttons; LandingQuality fills it in.
        s.landingQuality = &kit::addText(w, {.name = "landingQuality",
                                             .parent = d.panel,
                                             .position = {0, -44},
                                             .size = {580, 30},
                                             .text = "",
                                             .fontSize = 20});
        // The bests under it, "NEW BEST" where this flight improved on them; the level flow
        // fills them in.
        const auto bestLine = [&](const char* name, Vec2 at, Vec2 size, engine::Vec2 anchor) {
            return &kit::addText(w, {.name = name,
                                     .parent = d.panel,
                                     .anchor = anchor,
                                     .position = at,
                                     .size = size,
                                     .text = "",
                                     .fontSize = 20,
                                     .color = kit::kAccent,
                                     .bold = true});
        };
        s.bestTime = bestLine("bestTime", {0, -70}, {580, 26}, {0.5f, 0.5f});
        s.bestLanding = bestLine("bestLanding", {0, -96}, {580, 26}, {0.5f, 0.5f});
        s.bestStars = bestLine("bestStars", {0, -188}, {300, 26}, {0.5f, 1});
    }
    {
        kit::Dialogue d = kit::addDialogue(w, {.name = "failedDialogue",
                                               .parent = &canvas,
                                               .title = "MISSION FAILED",
                                               .size = {520, 300},
                                               .titleColor = kit::kBad,
                                               .message = "Try the mission again?",
                                               .messagePosition = {0, 20},
                                               .messageSize = {460, 40}});
        restartAndMenu(*d.panel, 100, 50);
        s.failed = d.root;
        // Why it failed, between the title and the question; FailureReason fills it in.
        s.failReason = &kit::addText(w, {.name = "failReason",
                                         .parent = d.panel,
                                         .position = {0, 58},
                                         .size = {480, 36},
                                         .text = "",
                                         .fontSize = 24,
                                         .color = kit::kAccent,
                                         .bold = true});
    }
    {
        kit::Dialogue d = kit::addDialogue(w, {.name = "Alert",
                                               .parent = &canvas,
                                               .title = "OUT OF ENERGY",
                                               .titleColor = kit::kAccent,
                                               .message = "Energy refills one bar every six minutes.",
                                               .messagePosition = {0, 40},
                                               .messageSize = {560, 90}});
        button(*d.panel, "bonus_health_granted", "+1 ENERGY", {0, 150}, &Game_Manager::bonus_health_granted,
               240, kit::kGood);
        restartAndMenu(*d.panel, 100, 50);
        s.alert = d.root;
    }
    // The revive offer: up while its ring runs down, about three seconds.
    {
        kit::Dialogue d = kit::addDialogue(w, {.name = "reviveDlg",
                                               .parent = &canvas,
                                               .title = "CONTINUE?",
                                               .titleColor = kit::kAccent,
                                               .message = "Watch a video to fly on from the last checkpoint",
                                               .messagePosition = {0, 80},
                                               .messageFontSize = 24});
        GameObject& ring = kit::addUi(w, {.name = "counterImg",
                                          .parent = d.panel,
                                          .position = {0, -10},
                                          .size = {120, 120},
                                          .color = kit::kAccent,
                                          .sprite = "ring"});
        auto* img = ring.get<engine::Image>();
        img->filled = true;
        img->fillMethod = engine::FillMethod::Radial360;
        s.counterImg = &ring;
        s.watchVideo = &kit::addButton(w, {.name = "playVideo",
                                           .parent = d.panel,
                                           .anchor = {0.5f, 0},
                                           .position = {-110, 70},
                                           .size = {200, 64},
                                           .color = kit::kGood,
                                           .label = "WATCH VIDEO",
                                           .labelSize = 24});
        s.declineVideo = &kit::addButton(w, {.name = "videonotWatchedTest",
                                             .parent = d.panel,
                                             .anchor = {0.5f, 0},
                                             .position = {110, 70},
                                             .size = {200, 64},
                                             .label = "NO THANKS",
                                             .labelSize = 24});
        s.revive = d.root;
    }

    s.loading = &kit::addLoading(w, {.parent = &canvas});
    return s;
}

// ---- the seagull strike ------------------------------------------------------------------

/// The seagull, its view and the ring it strikes in, ahead of the aircraft's start. Made
/// before the level flow, so that the bird reads the energy the mission starts with.
GameObject& addSeagull(World& w, const Layout& l, const Screens& sc, engine::Camera& mainCamera,
                       GameObject& aircraft) {
    const float yaw = l.startHeading * engine::kDeg2Rad;
    const Vec3 ahead{std::sin(yaw), 0, std::cos(yaw)};
    const Vec3 start = l.routeOrigin + l.start;
    const Vec3 ringAt = start + ahead * l.seagullRingAhead;

    GameObject& ring = kit::addVolume(w, {.name = "triggerEnterRing", .position = ringAt, .size = {8, 8, 4}});
    ring.transform().setLocalEulerAngles({0, l.startHeading, 0});
    // Every aircraft number flies at the same ring; the bird aims at its centre.
    std::vector<engine::ObjectRef> targets;
    for (int i = 0; i < kit::kAircraftModels; ++i)
        targets.emplace_back(&kit::addObject(w, {.name = numbered("target_obj", i), .parent = &ring}));

    // The bird faces back along the aircraft's way, toward the ring.
    GameObject& bird = kit::addObject(w, {.name = "seagull",
                                          .position = ringAt + ahead * (l.seagullRingAhead + 2),
                                          .rotation = {0, l.startHeading + 180, 0},
                                          .tag = "segull"});
    bird.add<engine::Rigidbody>().setKinematic(true);
    bird.add<engine::BoxCollider>(Vec3{2.4f, 0.6f, 1}, Vec3{}, false);
    const Color feather = Color::rgb(245, 245, 240);
    kit::addMesh(w, {.name = "body", .parent = &bird, .size = {0.45f, 0.4f, 1.1f}, .color = feather});
    kit::addMesh(w, {.name = "head",
                     .parent = &bird,
                     .position = {0, 0.15f, 0.6f},
                     .mesh = engine::MeshKind::Sphere,
                     .size = {0.35f, 0.35f, 0.35f},
                     .color = feather});
    kit::addMesh(w, {.name = "beak",
                     .parent = &bird,
                     .position = {0, 0.12f, 0.85f},
                     .size = {0.1f, 0.1f, 0.25f},
                     .color = Color::rgb(240, 170, 40)});
    for (float side : {-1.0f, 1.0f})
        kit::addMesh(w, {.name = side < 0 ? "wing_l" : "wing_r",
                         .parent = &bird,
                         .position = {side * 0.7f, 0.05f, 0},
                         .rotation = {0, 0, side * -12},
                         .size = {1.3f, 0.06f, 0.5f},
                         .color = Color::rgb(200, 205, 210)});
    auto& flight = bird.add<segal_mov>();
    flight.target_obj = targets;

    // The view from behind the bird, looking past it at the aircraft coming.
    engine::Camera& view = kit::addCamera(w, {.name = "segull",
                                              .parent = &bird,
                                              .position = {1.2f, 1.8f, -8},
                                              .rotation = {6, 0, 0},
                                              .fieldOfView = 55});
    view.cullingMask = kit::kOutsideViewMask;
    view.depth = 1;
    view.gameObject().setActive(false);

    // Smoke from the aircraft once the bird has hit it.
    GameObject& smoke =
        kit::addObject(w, {.name = "activate_SmokeTrail", .parent = &aircraft, .active = false});
    auto& ps = smoke.add<engine::ParticleSystem>();
    ps.kind = engine::ParticleSystem::Kind::Smoke;
    ps.color = Color::rgb(90, 90, 95);

    auto& hit = ring.add<triggerEnterRing>();
    hit.activate_SmokeTrail = &smoke;
    hit.segull_obj = &view.gameObject();
    hit.main_camera = &mainCamera;
    hit.game_play = sc.gamePlay;
    hit.joystick = sc.joyStick;
    return view.gameObject();
}

// ---- target indicators and the boost panel ---------------------------------------------------

/// Every dialogue of the mission that can come up over the flight screen.
std::vector<engine::ObjectRef> dialogues(const Screens& sc) {
    std::vector<engine::ObjectRef> d = {sc.pause, sc.complete, sc.failed, sc.alert, sc.revive};
    if (sc.boostDialog) d.emplace_back(sc.boostDialog);
    if (sc.cashDialog) d.emplace_back(sc.cashDialog);
    return d;
}

/// Marks every object tagged `tag`: a ring over it on screen, a red arrow on the border
/// towards it off screen.
void addTargetIndicator(World& w, const Screens& sc, const std::string& tag) {
    GameObject& o =
        kit::addUi(w, {.name = "pointer " + tag, .parent = sc.indicators, .size = {0, 0}, .image = false});
    auto& p = o.add<pointer>();
    p.arrowPrefeb = sc.arrowTemplate;
    p.PlayerTag = "Player";
    p.EnemyTag = tag;
    p.IndicatorTex = std::make_shared<engine::GuiTexture>(engine::GuiTexture{"ring", 64, 64});
    // Not over the mission's title and the buttons beside it.
    p.keepClearAtTop = kit::kFlightTopBar;
}

/// The 2x speed button beside the pause button, with its purchase and not-enough-cash
/// dialogues and the recommendation under it.
void addBoostPanel(World& w, Screens& sc) {
    auto& panel = w.create("gamePlayPurcheHandler").add<gamePlayPurcheHandler>();
    engine::Button& toggle = kit::addButton(w, {.name = "xToggleFtn",
                                                .parent = sc.gamePlay,
                                                .anchor = {1, 1},
                                                .position = {-375, -60},
                                                .size = {84, 84},
                                                .color = kit::kPanel,
                                                .sprite = "circle"});
    toggle.bind(panel, &gamePlayPurcheHandler::xToggleFtn);
    const kit::Looks speeds = kit::addLooks(w, toggle,
                                            {.offName = "Btn1X",
                                             .onName = "Btn2X",
                                             .offText = "1X",
                                             .onText = "2X",
                                             .size = {84, 40},
                                             .offFontSize = 28,
                                             .onFontSize = 28});
    panel.Btn1X = speeds.off;
    panel.Btn2X = speeds.on;
    panel.recomendText = &kit::addText(w, {.name = "recomendText",
                                           .parent = sc.gamePlay,
                                           .anchor = {1, 1},
                                           .position = {-375, -125},
                                           .size = {260, 40},
                                           .text = "Try 2X speed!",
                                           .fontSize = 20,
                                           .color = kit::kAccent,
                                           .active = false})
                              .gameObject();
    const auto button = [&](GameObject& parent, const char* op, const char* label, float x,
                            void (gamePlayPurcheHandler::*fn)(), Color color = kit::kButton) {
        kit::addButton(w, {.name = op,
                           .parent = &parent,
                           .anchor = {0.5f, 0},
                           .position = {x, 50},
                           .size = {200, 64},
                           .color = color,
                           .label = label,
                           .labelSize = 24})
            .bind(panel, fn);
    };
    kit::Dialogue buy = kit::addDialogue(
        w, {.name = "purchase2Xdlg",
            .parent = sc.canvas,
            .title = "2X SPEED",
            .size = {560, 320},
            .titleColor = kit::kAccent,
            .message = "Double the speed of the whole game\nfor 12500 cash, in every mission.",
            .messagePosition = {0, 25},
            .messageSize = {500, 80},
            .messageFontSize = 24});
    button(*buy.panel, "buyNow2X", "BUY", -110, &gamePlayPurcheHandler::buyNow2X, kit::kGood);
    button(*buy.panel, "close2xDlg", "NOT NOW", 110, &gamePlayPurcheHandler::close2xDlg);
    panel.purchase2Xdlg = buy.root;
    sc.boostDialog = buy.root;
    kit::Dialogue cash =
        kit::addDialogue(w, {.name = "cashPurchaseDlg",
                             .parent = sc.canvas,
                             .title = "NOT ENOUGH CASH",
                             .size = {560, 320},
                             .titleColor = kit::kBad,
                             .message = "2X speed costs 12500 cash.\nComplete missions to earn it.",
                             .messagePosition = {0, 25},
                             .messageSize = {500, 80},
                             .messageFontSize = 24});
    button(*cash.panel, "closeCashDlg", "OK", 0, &gamePlayPurcheHandler::closeCashDlg);
    panel.cashPurchaseDlg = cash.root;
    sc.cashDialog = cash.root;
}

// ---- the aircraft ---------------------------------------------------------------------------

/// The aircraft's own controls and instruments, inside the flight screen.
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

/// Height and climb dials, in the look of the speed read-out, between the GUI speed dial
/// in the top left corner and the stick; the read-outs' behaviour rides on the aircraft, which is shown only
/// when chosen.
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

/// The "PULL UP" warning under the aircraft's picture, big and red, with its voice call.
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

struct Aircraft {
    GameObject* root = nullptr;
    HeliController* heli = nullptr;
    kit::AircraftParts parts;
};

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

// The cockpit seen from the pilot's seat at `seat` (local to the aircraft): instrument
// panel with round gauges, glare shield, window frame and roof. Only the cockpit camera
// draws this layer, and it leaves the hull out, so the view ahead is open.
// The panel's needles in the order of its gauges, and the gear lamp.
struct CockpitNeedles {
    std::array<GameObject*, 7> needles{};
    GameObject* gearLamp = nullptr;
};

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

/// The landing zone's approach end (the end nearer the last marker, or the start when
/// there are none) on the ground, and the way along the zone from it.
struct ZoneApproach {
    Vec3 start{};
    Vec3 along{};
    float length = 0;
};

ZoneApproach zoneApproach(const Layout& l) {
    const Vec3 from = l.markers.empty() ? l.routeOrigin + l.start : l.markers.back().at;
    const bool alongZ = l.zoneSize.z >= l.zoneSize.x;
    const Vec3 half = alongZ ? Vec3{0, 0, l.zoneSize.z * 0.5f} : Vec3{l.zoneSize.x * 0.5f, 0, 0};
    const Vec3 a = l.zoneCentre - half, b = l.zoneCentre + half;
    ZoneApproach z;
    const bool fromA = (a - from).length() <= (b - from).length();
    z.start = fromA ? a : b;
    z.start.y = 0;
    z.along = (fromA ? half : half * -1.0f).normalized();
    z.length = alongZ ? l.zoneSize.z : l.zoneSize.x;
    return z;
}

/// The direction arrow's guide: the next marker ahead, then the landing zone's start.
GameObject& addObjectiveGuide(World& w, const Layout& l, GameObject* aircraft) {
    GameObject& o = kit::addObject(w, {.name = "objectiveGuide"});
    auto& guide = o.add<ObjectiveGuide>();
    guide.aircraft = aircraft;
    for (size_t i = 0; i < l.markers.size(); ++i)
        guide.markers.emplace_back(w.findAny(numbered("checkpoint", static_cast<int>(i))));
    const ZoneApproach z = zoneApproach(l);
    guide.landingStart = z.start;
    guide.landingEnd = z.start + z.along * z.length;
    return o;
}

const Color kZonePaint = Color::rgb(255, 196, 40);

/// The landing zone painted on the runway (a bar across its start, its sides and a bar
/// across its end, bright enough to pick out from the approach), and the four
/// approach-path lights on the left of its start, where the wheels should meet the runway.
void addApproachAids(World& w, const Layout& l, GameObject& root, GameObject* aircraft) {
    const ZoneApproach z = zoneApproach(l);
    const float width = std::min(l.zoneSize.x, l.zoneSize.z);
    const float yaw = std::atan2(z.along.x, z.along.z) * engine::kRad2Deg;
    const Vec3 left{-z.along.z, 0, z.along.x};
    const auto paint = [&](Vec3 at, Vec3 size) {
        GameObject& o = kit::addMesh(w, {.name = "landingZonePaint",
                                         .parent = &root,
                                         .position = at + Vec3{0, 0.07f, 0},
                                         .rotation = {0, yaw, 0},
                                         .size = size,
                                         .color = kZonePaint});
        if (l.weather.night) o.get<engine::MeshRenderer>()->unlit = true;
    };
    paint(z.start + z.along * 1.5f, {width - 4, 0.01f, 3});
    paint(z.start + z.along * (z.length - 1.5f), {width - 4, 0.01f, 3});
    for (float side : {-1.0f, 1.0f})
        paint(z.start + z.along * (z.length * 0.5f) + left * (side * (width * 0.5f - 2.5f)),
              {1.2f, 0.01f, z.length});

    auto& lights = root.add<ApproachLights>();
    lights.aircraft = aircraft;
    lights.touchdown = z.start + z.along * 15.0f;
    lights.pathAngle = l.approachAngle;
    lights.lampStep = 1.5f;
    for (int i = 0; i < 4; ++i) {
        // Outer lamp farthest from the runway.
        const Vec3 at = lights.touchdown + left * (width * 0.5f + 16 - static_cast<float>(i) * 3.5f);
        GameObject& lamp = kit::addMesh(w, {.name = numbered("approachPathLight", i),
                                            .parent = &root,
                                            .position = at + Vec3{0, 0.9f, 0},
                                            .rotation = {0, yaw, 0},
                                            .size = {2.6f, 1.4f, 1.2f},
                                            .color = ApproachLights::kRed});
        lamp.get<engine::MeshRenderer>()->unlit = true;
        lights.lamps.emplace_back(&lamp);
    }
}

/// The prompts under the direction arrow span the view ahead between the speed dial on
/// the left and its mirror on the right (270 canvas units each side), whatever the
/// screen's width: at 4:3 they are narrower and their text takes two lines.
constexpr Vec2 kPromptSize{-540, 64};

/// The first-flight prompt under the direction arrow, over the view ahead, and its coach.
void addFirstFlightCoach(World& w, const Screens& sc, GameObject& scenery, GameObject& aircraft,
                         HeliController* heli) {
    GameObject& box = kit::addUi(w, {.name = "coachPrompt",
                                     .parent = sc.gamePlay,
                                     .anchor = {0.5f, 1},
                                     .position = {0, -165},
                                     .size = kPromptSize,
                                     .stretch = {1, 0},
                                     .color = Color::rgb(20, 60, 110, 0.85f),
                                     .sprite = "rounded",
                                     .active = false});
    auto& coach = w.create("FirstFlightCoach").add<FirstFlightCoach>();
    coach.heli = heli;
    coach.readouts = aircraft.get<FlightReadouts>();
    coach.lights = scenery.get<ApproachLights>();
    coach.prompt = &box;
    coach.promptText = &kit::addText(w, {.name = "coachText",
                                         .parent = &box,
                                         .size = {-24, -8},
                                         .stretch = {1, 1},
                                         .text = "",
                                         .fontSize = 26,
                                         .bold = true});
}

/// The prompt for a stop on the destination runway outside the landing zone, under the
/// direction arrow (and under the first-flight prompt's place).
void addTaxiPrompt(World& w, const Screens& sc, const Layout& l, HeliController* heli) {
    GameObject& box = kit::addUi(w, {.name = "taxiPrompt",
                                     .parent = sc.gamePlay,
                                     .anchor = {0.5f, 1},
                                     .position = {0, -238},
                                     .size = kPromptSize,
                                     .stretch = {1, 0},
                                     .color = Color::rgb(20, 60, 110, 0.85f),
                                     .sprite = "rounded",
                                     .active = false});
    auto& taxi = w.create("TaxiPrompt").add<TaxiPrompt>();
    taxi.heli = heli;
    taxi.zoneCentre = l.zoneCentre;
    taxi.zoneSize = l.zoneSize;
    taxi.prompt = &box;
    taxi.promptText = &kit::addText(w, {.name = "taxiText",
                                        .parent = &box,
                                        .size = {-24, -8},
                                        .stretch = {1, 1},
                                        .text = "",
                                        .fontSize = 26,
                                        .bold = true});
}

} // namespace

int chosenSlot() {
    const int n = Store_Manager::plane_number;
    if (n >= 0 && n <= 3) return n;
    if (n >= 4 && n <= 6) return 4;
    return -1;
}

Built buildMission(World& w, const Layout& l) {
    const int slot = chosenSlot();
    // A banner at the top right must not cover the pause button.
    kit::keepBannersBelow(kit::kFlightTopBar);

    const kit::SoundPlayer player = kit::addSoundPlayer(w);
    PlaySound& sound = *player.player;

    Scenery scenery = buildScenery(w, l);
    engine::Environment::apply(l.weather.lighting);

    // The outside camera follows the aircraft; the opening camera watches the approach.
    const Vec3 startAt = l.routeOrigin + l.start;
    engine::Camera& mainCamera = kit::addCamera(w, {.name = "main_Camera",
                                                    .position = startAt + Vec3{0, 4.5f, -16},
                                                    .rotation = {12, 0, 0},
                                                    .tag = "MainCamera"});
    mainCamera.cullingMask = kit::kOutsideViewMask;
    auto& follow = mainCamera.gameObject().add<SmoothFollow>();
    follow.distance = 16;
    follow.height = 4.5f;
    // The camera's own colliders, which a crash into water switches off.
    GameObject& helper = kit::addObject(w, {.name = "cameraHelper", .parent = &mainCamera.gameObject()});
    helper.add<engine::BoxCollider>(Vec3{1.2f, 0.8f, 1.2f}, Vec3{}, true);
    helper.add<engine::BoxCollider>(Vec3{0.8f, 0.8f, 2}, Vec3{0, 0, 1.2f}, true);
    helper.add<engine::CapsuleCollider>().isTrigger = true;
    engine::Camera& startCam = kit::addCamera(w, {.name = "Camera_Start_anim",
                                                  .position = startAt + Vec3{30, 4, 60},
                                                  .rotation = {5, -120, 0},
                                                  .enabled = false});
    startCam.cullingMask = kit::kOutsideViewMask;
    startCam.gameObject().add<SmoothFollow>().setEnabled(false);
    startCam.gameObject().add<CamController>();

    Screens sc = buildScreens(w, l.isDemo_level, l.nextMission);
    if (l.boostPanel) addBoostPanel(w, sc);

    GameObject& route = kit::addObject(w, {.name = "Route", .position = l.routeOrigin});
    std::vector<engine::ObjectRef> models;
    Aircraft chosen;
    for (int i = 0; i < kModels; ++i) {
        Aircraft a = buildAircraft(w, sc, mainCamera, route, scenery, l, i, i == slot);
        models.emplace_back(a.root);
        if (i == slot || (slot < 0 && i == 0)) chosen = a;
    }
    follow.target = chosen.root;
    for (auto [b, fn] : {std::pair{sc.watchVideo, &getPosition::playVideo},
                         std::pair{sc.declineVideo, &getPosition::videonotWatchedTest}})
        b->bind(*chosen.root->get<getPosition>(), fn);
    auto& arrow = sc.arrow->add<indictorDir>();
    arrow.player_obj = chosen.root;
    arrow.targets = {&addObjectiveGuide(w, l, chosen.root)};
    addApproachAids(w, l, *scenery.root, chosen.root);
    {
        auto& quality = chosen.root->add<LandingQuality>();
        quality.readouts = chosen.root->get<FlightReadouts>();
        const ZoneApproach z = zoneApproach(l);
        quality.centreLine = z.start;
        quality.centreAxis = z.along;
        quality.qualityText = sc.landingQuality;
    }
    // The player's stick settings, applied once the chosen aircraft is flying.
    {
        auto& controls = w.create("ControlSettings").add<ControlSettings>();
        controls.applyInFlight = true;
        controls.recentreButton = &addRecentreButton(w, *sc.gamePlay, controls);
    }
    if (l.firstFlightCoaching) addFirstFlightCoach(w, sc, *scenery.root, *chosen.root, chosen.heli);
    addTaxiPrompt(w, sc, l, chosen.heli);

    // Two rigid views beside the chase camera, cycled by the view button.
    engine::Camera& chase = kit::addCamera(w, {.name = "chaseCamera", .fieldOfView = 55});
    chase.cullingMask = kit::kOutsideViewMask;
    auto& bb = chase.gameObject().add<SmoothFollowBB>();
    bb.target = chosen.root;
    bb.distance = 22;
    bb.RotationY = -6;
    chase.gameObject().setActive(false);
    engine::Camera& lead = kit::addCamera(w, {.name = "leadCamera", .fieldOfView = 55});
    lead.cullingMask = kit::kOutsideViewMask;
    lead.gameObject().add<SmoothFollowBB1>().target = chosen.root;
    lead.gameObject().get<SmoothFollowBB1>()->distance = 30;
    lead.gameObject().setActive(false);

    // Sound lists: loops of every model (hidden ones simply do not sound).
    sound.camera = &mainCamera.gameObject();
    sound.awakeAudioSources = {player.music};
    for (auto& m : models) {
        const auto& c = m->components();
        for (const auto& comp : c)
            if (auto* src = dynamic_cast<engine::AudioSource*>(comp.get())) {
                if (src->clip && src->clip->name == "plane_fly")
                    sound.FlyAudioSources.emplace_back(src);
                else
                    sound.PlaneAudioSources.emplace_back(src);
            }
    }
    kit::setUiSounds(sound);
    sound.explosionSound = kit::clip("explosionSound");
    sound.splashSound = kit::clip("splashSound");
    sound.collectSound = kit::clip("collectSound");
    sound.star_Sound = kit::clip("star_Sound");
    sound.landing_in = kit::clip("landing_in");
    sound.landing_out = kit::clip("landing_out");
    sound.LandedSuccessfully = kit::clip("LandedSuccessfully");
    sound.mission_complete = kit::clip("mission_complete");
    sound.mission_failed = kit::clip("mission_failed");
    sound.follow_route_line = kit::clip("follow_route_line");
    sound.out_of_route = kit::clip("out_of_route");
    sound.pass_through_squares = kit::clip("pass_through_squares");
    sound.slow_speed_down = kit::clip("slow_speed_down");
    sound.increase_speed = kit::clip("increase_speed");
    sound.Welldone = kit::clip("Welldone");
    sound.brake = kit::clip("brake");
    sound.lovely_seaside = kit::clip("lovely_seaside");
    sound.dont_worry = kit::clip("dont_worry");
    sound.oh_my_gosh = kit::clip("oh_my_gosh");
    sound.the_engine_is_almost_to_blow = kit::clip("the_engine_is_almost_to_blow");
    sound.i_will_try_my_best = kit::clip("i_will_try_my_best");

    // Tyre smoke under the flying model's wheels; the left one screeches.
    GameObject& gear = *chosen.parts.gear;
    auto smoke = [&](const char* name, Vec3 at) -> GameObject& {
        GameObject& o = kit::addObject(w, {.name = name, .parent = &gear, .position = at});
        auto& p = o.add<engine::ParticleSystem>();
        p.kind = engine::ParticleSystem::Kind::Smoke;
        p.playOnAwake = false;
        p.loop = false;
        return o;
    };
    const float half = kit::kAircraftLooks[slot < 0 ? 0 : slot].length * 0.5f;
    sound.frontTyresSmoke = &smoke("frontTyresSmoke", {0, -1.9f, half * 0.7f});
    GameObject& left = smoke("leftTyresSmoke", {-1.2f, -1.9f, -0.2f});
    kit::addSource(left, {.clip = "brake", .volume = 0.9f});
    sound.leftTyresSmoke = &left;
    sound.rightTyresSmoke = &smoke("rightTyresSmoke", {1.2f, -1.9f, -0.2f});

    // The stick's hint runs on the flight screen's animation.
    auto& stick = sc.joyStick->add<Aircraft_Handle>();
    stick.GamePlay.assign(kModels, engine::ObjectRef(sc.gamePlay));
    stick.Hand_joystick = sc.handJoystick;

    // The roster: models, their canvases and their camera sets; the mission is untimed.
    auto& roster = w.create("plane_activator").add<plane_activator>();
    roster.players = models;
    for (int i = 0; i < kModels; ++i) {
        roster.conves.emplace_back(w.findAny(numbered("conves", i)));
        roster.Score.emplace_back(w.findAny(numbered("Score", i)));
    }
    const std::vector<engine::ObjectRef> views = {&mainCamera.gameObject(), &chase.gameObject(),
                                                  &lead.gameObject()};
    roster.player1_cam = roster.player2_cam = roster.player3_cam = roster.player4_cam = roster.player5_cam =
        views;
    roster.isCam_switch = true;
    roster.isTime_Based = l.timed;
    roster.missionTime = l.missionTime;
    roster.environment_Enable = scenery.root;
    sc.cameraCycle->bind(roster, &plane_activator::switching_Cam);

    GameObject* seagullView = l.isSegull_level ? &addSeagull(w, l, sc, mainCamera, *chosen.root) : nullptr;
    sc.throttle->value = l.startThrottle;

    GameObject& gmObj = w.create("Game_Manager");
    auto& gm = gmObj.add<Game_Manager>();
    gm.isDemo_level = l.isDemo_level;
    gm.isSegull_level = l.isSegull_level;
    gm.segull = seagullView;
    gm.current_Level = l.current_Level;
    gm.current_level_text = sc.levelText;
    gm.Player_Collection = models;
    gm.gamePlay = sc.gamePlay;
    gm.pauseDialogue = sc.pause;
    gm.completeDialogue = sc.complete;
    gm.failedDialogue = sc.failed;
    gm.joyStick = sc.joyStick;
    gm.Camera_Start_anim = &startCam.gameObject();
    gm.main_Camera = &mainCamera;
    gm.loading = sc.loading;
    gm.health = sc.health;
    gm.Alert = sc.alert;
    gm.stars_on_Complete = sc.stars;
    gm.cashEarned = sc.cashEarned;
    gm.bestTimeText = sc.bestTime;
    gm.bestLandingText = sc.bestLanding;
    gm.bestStarsText = sc.bestStars;
    gm.throtle_Slider = sc.throttleObj;
    gm.handle_anim = sc.handleAnim;
    gm.hand = sc.hand;
    gm.reviveDlg = sc.revive;
    // The first marker is the square the voice prompt asks the player to pass through.
    if (!l.markers.empty()) gm.squareCheckPoint = w.findAny("checkpoint0");
    auto& chain = w.create("Follow_Checkpoints").add<Follow_Checkpoints>();
    for (size_t i = 0; i < l.markers.size(); ++i)
        chain.checkpoints.emplace_back(w.findAny(numbered("checkpoint", static_cast<int>(i))));
    auto& reason = gmObj.add<FailureReason>();
    reason.reasonText = sc.failReason;
    reason.failedDialogue = sc.failed;
    reason.reviveDialogue = sc.revive;
    sc.pauseButton->bind(gm, &Game_Manager::onPauseClick);
    for (auto& [b, fn] : sc.gmButtons) {
        // The out-of-energy alert's bar is paid by a rewarded video, as the menu's is.
        if (fn == &Game_Manager::bonus_health_granted)
            kit::grantAfterVideo(*b, gm, fn);
        else
            b->bind(gm, fn);
    }

    for (const std::string& tag : l.targetTags) addTargetIndicator(w, sc, tag);
    // The indicators' rings are drawn by the GUI pass, over every widget: they go with the
    // flight screen and step aside for any dialogue.
    auto& marksShown = sc.canvas->add<kit::ShowWhile>();
    marksShown.target = sc.indicators;
    marksShown.watched = sc.gamePlay;
    marksShown.blockers = dialogues(sc);
    marksShown.blockedByAds = true;

    Built built;
    built.canvas = sc.canvas;
    built.gamePlay = sc.gamePlay;
    built.joyStick = sc.joyStick;
    built.sceneryRoot = scenery.root;
    built.route = &route;
    built.player = chosen.root;
    built.heli = chosen.heli;
    built.models = models;
    built.mainCamera = &mainCamera;
    built.gameManager = &gm;
    built.roster = &roster;
    built.sound = &sound;
    if (l.extras) l.extras(w, built);
    return built;
}

} // namespace app::mission
