// Scene "Level2": the second runway landing, at night under low cloud. The mission starts
// in the air 89 units up, a thousand short of the destination runway, and the approach is
// a long descent that bends left: straight on for the first 180 units, then a few degrees
// left across the river, a sharper left turn past the village and a right turn onto the
// final at x -80, from where the lit runway lies straight ahead. It takes a steady flight
// about three minutes.
//
// The aircraft hang from a route parent 95 units up, so that the revive's checkpoints
// (local z 171, 537 and 843, at local heights -21, -56 and -79) lie on that descent: 74
// over the fields, 39 at the start of the left turn (where the gear button comes out) and
// 16 on the final, 150 short of the threshold. A revive leaves the aircraft level and
// heading along +z, which from the last checkpoint is straight down the final.
#include "app/SceneList.h"
#include "app/scenes/MissionKit.h"
#include "engine/render/Render.h"

#include <iterator>
#include <vector>

namespace app {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
using mission::BuildingDef;

namespace {

const Color kHangar = Color::rgb(150, 156, 168);
const Color kHouse = Color::rgb(176, 160, 140);
const Color kApron = Color::rgb(70, 72, 78);
const Color kParked = Color::rgb(214, 218, 226);
const Color kParkedTail = Color::rgb(40, 80, 150);
// Glowing at night: the beacons that lead along the route, the apron floodlights and the
// stand number.
const Color kBeacon = Color::rgb(255, 120, 60);
const Color kFlood = Color::rgb(255, 226, 170);
const Color kStandPaint = Color::rgb(250, 210, 60);

// The route, as the aircraft flies it over the ground (x, z): straight on, a few degrees
// left across the river, the sharper left turn past the village, and the final onto the runway.
struct RoutePoint {
    float x, z;
};
constexpr RoutePoint kRoute[] = {{0, -40},   {0, 180},   {-28, 537}, {-30, 552},
                                 {-77, 722}, {-79, 740}, {-80, 900}};

// Off-route volumes: for each band of z, the corridor the route keeps within (60 either
// side of the line, widened on the bends); everything beside it, 300 deep, is off route.
struct Corridor {
    float zFrom, zTo, left, right;
};
constexpr Corridor kCorridor[] = {{-400, 200, -60, 60}, {200, 380, -73, 59}, {380, 560, -91, 47},
                                  {560, 650, -116, 29}, {650, 740, -138, 4}, {740, 1600, -140, -18}};
constexpr float kVolumeDepth = 300;
constexpr float kVolumeHeight = 150;

// The destination airport: the runway along x -80 from z 990 to 1390.
constexpr float kRunwayX = -80;
constexpr float kThresholdZ = 990;
constexpr float kRunwayLength = 400;

mission::Weather nightWeather() {
    mission::Weather w;
    w.night = true;
    engine::Lighting& l = w.lighting;
    // A cool, dim moon low ahead on the left; enough ambient that the fields and
    // buildings still read as shapes, and a fog the colour of the horizon that swallows
    // the far fields but lets the runway lights through.
    l.sunDirection = {0.45f, -0.27f, -0.85f};
    l.sunColor = Color{0.26f, 0.3f, 0.42f};
    l.ambient = 0.42f;
    l.skyTop = Color::rgb(4, 7, 20);
    l.skyHorizon = Color::rgb(24, 32, 58);
    l.fog = l.skyHorizon;
    l.fogStart = 320;
    l.fogEnd = 1700;
    l.ground = Color::rgb(24, 40, 30);
    // Low, heavy cloud over the whole route, above the start height and below the ceiling.
    w.cloudColor = Color::rgb(84, 92, 114, 0.9f);
    w.clouds = {{.at = {-20, 122, 60}, .size = 90},    {.at = {90, 132, 180}, .size = 110},
                {.at = {-110, 118, 260}, .size = 80},  {.at = {10, 128, 380}, .size = 120},
                {.at = {-70, 136, 520}, .size = 100},  {.at = {60, 120, 640}, .size = 90},
                {.at = {-150, 126, 700}, .size = 110}, {.at = {-60, 118, 840}, .size = 100},
                {.at = {-170, 134, 980}, .size = 90},  {.at = {20, 128, 1060}, .size = 110},
                {.at = {-90, 124, 1220}, .size = 120}, {.at = {-200, 120, 1380}, .size = 90}};
    return w;
}

/// A parked airliner as plain blocks, nose along `heading`; solid, like the rest of the
/// airport.
void addParkedAircraft(engine::World& w, GameObject& root, Vec3 at, float heading) {
    GameObject& p = kit::addObject(
        w, {.name = "parkedAircraft", .parent = &root, .position = at, .rotation = {0, heading, 0}});
    const struct {
        const char* name;
        Vec3 at, size;
        Color color;
    } parts[] = {{"fuselage", {0, 2.6f, 0}, {3, 3, 18}, kParked},
                 {"wing", {0, 2, -0.5f}, {18, 0.5f, 3.5f}, kParked},
                 {"tailplane", {0, 3.2f, -8}, {7, 0.4f, 2}, kParked},
                 {"fin", {0, 5.4f, -7.8f}, {0.4f, 4, 2.6f}, kParkedTail}};
    for (const auto& part : parts)
        kit::addMesh(w, {.name = part.name,
                         .parent = &p,
                         .position = part.at,
                         .size = part.size,
                         .color = part.color,
                         .tag = "Environment",
                         .collider = true});
}

/// The apron beside the runway with its floodlights and parked aircraft, the empty stand
/// "2" painted in glowing yellow, and the beacons that lead along the route at night.
void addNightAirport(engine::World& w, GameObject& root) {
    kit::addMesh(w, {.name = "apron",
                     .parent = &root,
                     .position = {-42.5f, 0.015f, 1190},
                     .size = {39, 0.02f, 150},
                     .color = kApron});
    addParkedAircraft(w, root, {-37, 0, 1145}, 90);
    addParkedAircraft(w, root, {-37, 0, 1235}, 90);
    addParkedAircraft(w, root, {-30, 0, 1312}, 90);

    // Stand 2, between the two parked aircraft: its number and the lead-in line, read
    // from the runway (the digit's up is +x, its right -z).
    GameObject& stand = kit::addObject(
        w, {.name = "stand2", .parent = &root, .position = {-40, 0.03f, 1190}, .rotation = {0, 90, 0}});
    constexpr float kW = 8, kH = 12, kS = 1.4f;
    const struct {
        Vec3 at, size;
    } strokes[] = {{{0, 0, kH / 2}, {kW, 0.01f, kS}},  {{kW / 2, 0, kH / 4}, {kS, 0.01f, kH / 2}},
                   {{0, 0, 0}, {kW, 0.01f, kS}},       {{-kW / 2, 0, -kH / 4}, {kS, 0.01f, kH / 2}},
                   {{0, 0, -kH / 2}, {kW, 0.01f, kS}}, {{0, 0, -14}, {0.8f, 0.01f, 8}}};
    for (const auto& s : strokes)
        kit::addGlow(
            w,
            {.name = "standPaint", .parent = &stand, .position = s.at, .size = s.size, .color = kStandPaint});

    for (float z : {1130.0f, 1170.0f, 1210.0f, 1250.0f}) {
        GameObject& pole = kit::addMesh(w, {.name = "floodlight",
                                            .parent = &root,
                                            .position = {-24, 5, z},
                                            .size = {0.5f, 10, 0.5f},
                                            .color = Color::rgb(90, 90, 96),
                                            .tag = "Environment",
                                            .collider = true});
        kit::addGlow(w, {.name = "floodlightHead",
                         .parent = &pole,
                         .position = {-0.6f, 5.2f, 0},
                         .size = {1.6f, 0.6f, 2.4f},
                         .color = kFlood});
    }

    // Beacons 14 either side of the route line, a pair every 60 units along it, up to
    // the approach lights.
    float next = 0;
    for (size_t i = 0; i + 1 < std::size(kRoute); ++i) {
        const Vec3 from{kRoute[i].x, 0.4f, kRoute[i].z}, to{kRoute[i + 1].x, 0.4f, kRoute[i + 1].z};
        const float length = (to - from).length();
        const Vec3 dir = (to - from) / length, side{dir.z, 0, -dir.x};
        for (; next < length; next += 60)
            for (float s : {-14.0f, 14.0f})
                kit::addGlow(w, {.name = "routeBeacon",
                                 .parent = &root,
                                 .position = from + dir * next + side * s,
                                 .size = {1.4f, 1, 1.4f},
                                 .color = kBeacon});
        next -= length;
    }
}

mission::Layout level2Layout() {
    mission::Layout l;
    l.current_Level = 2;

    l.routeOrigin = {0, 95, 0};
    l.start = {0, -6, 0};
    l.flying = true;
    // A new pilot may not find the throttle at once: half throttle keeps the flying start
    // in the air until they do.
    l.startThrottle = 0.5f;

    // Above the start (89) and every checkpoint; the ceiling stays at 150.
    l.alitude_limit_val = 100;
    l.routeCentre = {-40, 40, 650};
    l.boundry_val = 800;

    l.groundColor = Color::rgb(58, 92, 54);
    l.runways = {{.name = "Runway2",
                  .centre = {kRunwayX, 0, kThresholdZ + kRunwayLength * 0.5f},
                  .length = kRunwayLength,
                  .touchdownAt = 30,
                  .approachLights = 8}};
    // The landing zone from the touchdown markers to near the runway's end.
    l.zoneCentre = {kRunwayX, 4, (1020 + 1375) * 0.5f};
    l.zoneSize = {36, 8, 1375 - 1020};
    // The approach-path lights show the long shallow final.
    l.approachAngle = 4;

    for (size_t i = 0; i + 1 < std::size(kRoute); ++i)
        l.routeLine.push_back({.from = {kRoute[i].x, 0.05f, kRoute[i].z},
                               .to = {kRoute[i + 1].x, 0.05f, kRoute[i + 1].z},
                               .step = 30});
    for (const Corridor& c : kCorridor) {
        const float z = (c.zFrom + c.zTo) * 0.5f, depth = c.zTo - c.zFrom;
        l.offRoute.push_back({.centre = {c.left - kVolumeDepth * 0.5f, kVolumeHeight * 0.5f, z},
                              .size = {kVolumeDepth, kVolumeHeight, depth}});
        l.offRoute.push_back({.centre = {c.right + kVolumeDepth * 0.5f, kVolumeHeight * 0.5f, z},
                              .size = {kVolumeDepth, kVolumeHeight, depth}});
    }

    // Markers on the descent a steady flight makes, each facing along it: over the fields,
    // before the river, in the left turn and on the final.
    l.markers = {{.at = {0, 78.1f, 120}},
                 {.at = {-11.5f, 60.1f, 330}, .heading = -4.6f},
                 {.at = {-53.6f, 30.9f, 640}, .heading = -15.9f},
                 {.at = {-79.1f, 12.8f, 880}}};

    // The airport east of the runway: the terminal behind its apron, the tower and two
    // hangars; a village on the outside of the left turn and farms along the way.
    l.buildings = {
        {.name = "terminal", .at = {-5, 7, 1190}, .size = {36, 14, 80}, .color = kHangar, .shadow = true},
        {.name = "tower",
         .at = {-12, 16, 1090},
         .size = {6, 32, 6},
         .color = Color::rgb(196, 196, 188),
         .kind = BuildingDef::Kind::Tower},
        {.name = "hangar", .at = {0, 8, 1290}, .size = {30, 16, 36}, .color = kHangar, .shadow = true},
        {.name = "hangar", .at = {0, 8, 1335}, .size = {30, 16, 36}, .color = kHangar, .shadow = true},
        {.name = "house", .at = {70, 4, 600}, .size = {10, 8, 14}, .color = kHouse},
        {.name = "house", .at = {88, 4, 628}, .size = {12, 8, 10}, .color = kHouse},
        {.name = "house", .at = {66, 5, 655}, .size = {10, 10, 16}, .color = kHouse},
        {.name = "house", .at = {96, 4, 680}, .size = {14, 8, 12}, .color = kHouse},
        {.name = "house", .at = {74, 4, 708}, .size = {10, 8, 12}, .color = kHouse},
        {.name = "farm", .at = {90, 5, 240}, .size = {14, 10, 20}, .color = kHouse},
        {.name = "farm", .at = {-110, 5, 120}, .size = {16, 10, 12}, .color = kHouse},
        {.name = "farm", .at = {-180, 5, 860}, .size = {14, 10, 18}, .color = kHouse},
    };
    l.trees = {{.count = 12, .zStart = -200, .zStep = 38, .xNear = 95, .xSpread = 150},
               {.count = 7, .zStart = 260, .zStep = 40, .xNear = 100, .xSpread = 120, .xCentre = -15},
               {.count = 6, .zStart = 740, .zStep = 40, .xNear = 95, .xSpread = 110, .xCentre = -80}};
    // The river the route crosses before the left turn.
    l.water = {{.name = "river",
                .centre = {-100, 0.05f, 470},
                .size = {460, 0.05f, 40},
                .color = Color::rgb(30, 48, 86)}};
    l.weather = nightWeather();
    l.extras = [](engine::World& w, mission::Built& b) { addNightAirport(w, *b.sceneryRoot); };
    return l;
}

} // namespace

void buildLevel2(engine::World& w) {
    mission::buildMission(w, level2Layout());
}

} // namespace app
