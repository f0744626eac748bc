// The mission kit's scenery and lights: the runways with their paint and lights, the
// buildings, trees, water, markers, clouds and land round the place, and the landing zone's
// paint and approach-path lights.
#include "app/scenes/MissionParts.h"

#include "app/scenes/MenuKit.h"
#include "app/scenes/TerrainKit.h"
#include "engine/physics/Physics.h"
#include "missions/ApproachLights.h"
#include "missions/LookAt.h"
#include "missions/Translate.h"
#include "missions/animateArrow.h"
#include "missions/destroy_this.h"
#include "missions/selfrotate.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace app::mission {

using engine::AnimProperty;
using engine::World;
using kit::numbered;

namespace {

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
    return kit::addGlow(w, {.name = name, .parent = &parent, .position = at, .size = size, .color = color});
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

const Color kZonePaint = Color::rgb(255, 196, 40);

} // namespace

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

} // namespace app::mission
