// Scene "Level4": the passenger flight, at night under a cloudy sky. The aircraft waits on
// the threshold of runway 2 at the home airport with its 22 passengers aboard, takes off
// north, climbs over the fields in a gentle right-hand drift to cruise at 47, lines up
// with the destination airport's runway 1450 units north of the start and lands there:
// about 3 minutes from brakes off to the stop.
//
// The world origin is the destination runway's threshold, north is +z.
//
// The aircraft hang from a route parent at (644, 0, -750), so that the revive's
// checkpoints (local (-786, 16, -335) and (-644, 47, 121)) are world (-142, 16, -1085),
// just past the end of the home runway on its centreline, and (0, 47, -629), at the top of
// the climb on the destination runway's centreline: a revived aircraft faces north, level,
// and from the second point looks straight down the final approach.
//
// A long flight has no off-route volumes: the route is held by the distance from its
// centre, a circle that just takes in the start and the destination runway's far end, and
// by an altitude limit above the cruise and under the clouds.
#include "app/SceneList.h"
#include "app/scenes/MissionKit.h"
#include "app/scenes/SceneKit.h"

#include <vector>

namespace app {

using engine::Color;
using engine::Vec3;
using mission::BuildingDef;
using mission::CloudDef;

namespace {

const Color kHangar = Color::rgb(150, 156, 168);
const Color kTerminal = Color::rgb(176, 170, 158);
const Color kTower = Color::rgb(200, 200, 192);
const Color kBrick = Color::rgb(150, 104, 84);
const Color kPlaster = Color::rgb(186, 178, 160);
const Color kConcrete = Color::rgb(140, 146, 150);

// The home runways, side by side: 2 (the one the flight leaves from) and 1 west of it.
constexpr float kHomeSouth = -1470, kHomeNorth = -1130;
constexpr float kRunway2X = -142, kRunway1X = -212;
// The destination runway, on the line of the second revive point.
constexpr float kDestX = 0, kDestSouth = 0, kDestNorth = 420;

/// A runway number painted in seven-segment bars, read from the south: the bars' centres
/// (x across, z along, from the digit's bottom middle) and sizes.
struct Digit {
    float x, z;
    struct Bar {
        float x, z, w, l;
    };
    std::vector<Bar> bars;
};

// "1" and "2", 12 long and 7 wide, north of each home runway's threshold bars, in
// front of an aircraft waiting there.
const std::vector<Digit> kRunwayNumbers = {
    {kRunway1X, kHomeSouth + 34, {{0, 6, 1.4f, 12}}},
    {kRunway2X,
     kHomeSouth + 34,
     {{0, 12, 7, 1.4f}, {3.5f, 9, 1.4f, 6}, {0, 6, 7, 1.4f}, {-3.5f, 3, 1.4f, 6}, {0, 0, 7, 1.4f}}},
};

/// What only this place has: the runway numbers and the arrow's westward-looking target.
/// And the throttle hint stays off: only the demo mission takes it down once obeyed, so
/// here it would stand beside the throttle for the whole flight.
void level4Extras(engine::World& w, mission::Built& b) {
    for (const Digit& d : kRunwayNumbers)
        for (const Digit::Bar& bar : d.bars)
            kit::addMesh(w, {.name = "runwayNumber",
                             .parent = b.sceneryRoot,
                             .position = {d.x + bar.x, 0.05f, d.z + bar.z},
                             .size = {bar.w, 0.01f, bar.l},
                             .color = kit::kMarking});
}

mission::Layout level4Layout() {
    mission::Layout l;
    l.current_Level = 4;

    l.routeOrigin = {644, 0, -750};
    // On runway 2's threshold, engine idle, gear down.
    l.start = Vec3{kRunway2X, 2, kHomeSouth + 20} - l.routeOrigin;
    l.flying = false;

    // The circle from the middle of the route takes in the start and the destination
    // runway's far end with 50 or more to spare; the climb, the cruise and the approach lie
    // well inside it.
    l.routeCentre = {-71, 25, -525};
    l.boundry_val = 1000;
    l.alitude_limit_val = 70;
    // Untimed; the boost panel's dialogue starts the clock when it closes, and then the
    // whole flight must still fit: twice the 3 minutes it takes at normal speed.
    l.timed = false;
    l.missionTime = 360;
    l.boostPanel = true;

    l.runways = {
        {.name = "Runway2", .centre = {kRunway2X, 0, (kHomeSouth + kHomeNorth) * 0.5f}, .length = 340},
        {.name = "Runway1", .centre = {kRunway1X, 0, (kHomeSouth + kHomeNorth) * 0.5f}, .length = 340},
        {.name = "RunwayDest",
         .centre = {kDestX, 0, (kDestSouth + kDestNorth) * 0.5f},
         .length = kDestNorth - kDestSouth,
         .touchdownAt = 30,
         .approachLights = 8}};
    // The landing zone from the touchdown markers to 15 short of the far end.
    l.zoneCentre = {kDestX, 4, (kDestSouth + 30 + kDestNorth - 15) * 0.5f};
    l.zoneSize = {36, 8, kDestNorth - 15 - (kDestSouth + 30)};
    // The approach-path lights show the short steep final past the last marker.
    l.approachAngle = 12;
    // Painted along the flight: the drift from runway 2 to the destination's centreline,
    // then straight on to its approach lights.
    l.routeLine = {{.from = {kRunway2X, 0.05f, kHomeNorth + 20}, .to = {kDestX, 0.05f, -629}},
                   {.from = {kDestX, 0.05f, -599}, .to = {kDestX, 0.05f, kDestSouth - 90}}};

    // On the flight a steady climb, cruise and approach make (see the golden replay): on
    // the climb, at the top of it, in the cruise and on the final descent.
    l.markers = {{.at = {-118.9f, 25.2f, -1000}, .heading = 17.1f},
                 {.at = {-42, 47.5f, -750}, .heading = 17.1f},
                 {.at = {kDestX, 47.5f, -350}},
                 {.at = {kDestX, 23.4f, -30}}};

    l.buildings = {
        // The home airport: terminal and hangars west of runway 1, the tower east of 2.
        {.name = "terminal",
         .at = {-277, 7, -1310},
         .size = {34, 14, 90},
         .color = kTerminal,
         .shadow = true},
        {.name = "hangar", .at = {-272, 8, -1420}, .size = {32, 16, 40}, .color = kHangar, .shadow = true},
        {.name = "hangar", .at = {-272, 8, -1200}, .size = {32, 16, 40}, .color = kHangar, .shadow = true},
        {.name = "tower",
         .at = {-82, 15, -1350},
         .size = {6, 30, 6},
         .color = kTower,
         .kind = BuildingDef::Kind::Tower},
        // Its town, a little way west.
        {.name = "house", .at = {-402, 6, -1450}, .size = {18, 12, 22}, .color = kBrick},
        {.name = "house", .at = {-442, 5, -1410}, .size = {16, 10, 18}, .color = kPlaster},
        {.name = "flats", .at = {-422, 11, -1350}, .size = {22, 22, 30}, .color = kConcrete, .shadow = true},
        {.name = "house", .at = {-472, 6, -1310}, .size = {18, 12, 20}, .color = kBrick},
        {.name = "flats", .at = {-392, 14, -1270}, .size = {20, 28, 26}, .color = kConcrete, .shadow = true},
        {.name = "house", .at = {-462, 5, -1230}, .size = {16, 10, 22}, .color = kPlaster},
        // The destination airport: terminal and hangars east of its runway, the tower west.
        {.name = "terminal", .at = {73, 7, 180}, .size = {34, 14, 100}, .color = kTerminal, .shadow = true},
        {.name = "hangar", .at = {70, 8, 310}, .size = {32, 16, 40}, .color = kHangar, .shadow = true},
        {.name = "hangar", .at = {70, 8, 360}, .size = {32, 16, 40}, .color = kHangar, .shadow = true},
        {.name = "tower",
         .at = {-62, 15, 250},
         .size = {6, 30, 6},
         .color = kTower,
         .kind = BuildingDef::Kind::Tower},
        // Its town, east beyond the terminal.
        {.name = "flats", .at = {188, 13, 110}, .size = {24, 26, 30}, .color = kConcrete, .shadow = true},
        {.name = "house", .at = {158, 5, 170}, .size = {16, 10, 20}, .color = kPlaster},
        {.name = "house", .at = {218, 6, 200}, .size = {18, 12, 22}, .color = kBrick},
        {.name = "flats", .at = {178, 16, 260}, .size = {22, 32, 26}, .color = kConcrete, .shadow = true},
        {.name = "house", .at = {238, 5, 310}, .size = {16, 10, 18}, .color = kPlaster},
        {.name = "house", .at = {158, 6, 340}, .size = {18, 12, 20}, .color = kBrick},
    };
    // Woods either side of the open country between the airports, clear of the flight.
    l.trees = {{.count = 26, .zStart = -1050, .zStep = 38, .xNear = 130, .xSpread = 160, .xCentre = -71}};
    l.water = {{.name = "lake", .centre = {-482, 0.05f, -620}, .size = {200, 0.05f, 320}}};

    // Night: a dim blue moon from the south-west, a dark sky, fog the colour of the
    // horizon; the ground stays readable in the low ambient light.
    l.weather.night = true;
    l.weather.lighting = {.sunDirection = {0.3f, -0.8f, 0.5f},
                          .sunColor = Color{0.22f, 0.25f, 0.33f},
                          .ambient = 0.4f,
                          .skyTop = Color::rgb(6, 10, 24),
                          .skyHorizon = Color::rgb(28, 36, 60),
                          .fog = Color::rgb(18, 24, 40),
                          .fogStart = 300,
                          .fogEnd = 1800,
                          .ground = Color::rgb(30, 45, 35)};
    l.groundColor = Color::rgb(70, 105, 62);
    // Cloudy: a broken layer above the altitude limit, along the whole route.
    l.weather.cloudColor = Color::rgb(120, 128, 146, 0.8f);
    l.weather.clouds = {
        CloudDef{{-202, 95, -1350}, 120}, CloudDef{{-22, 110, -1200}, 90},  CloudDef{{-262, 100, -1000}, 140},
        CloudDef{{-62, 120, -850}, 110},  CloudDef{{118, 100, -710}, 130},  CloudDef{{-122, 105, -530}, 120},
        CloudDef{{58, 125, -370}, 100},   CloudDef{{-222, 100, -230}, 130}, CloudDef{{8, 110, -100}, 120},
        CloudDef{{178, 120, 70}, 110},    CloudDef{{-82, 100, 250}, 140},   CloudDef{{78, 115, 500}, 120}};

    l.extras = level4Extras;
    return l;
}

} // namespace

void buildLevel4(engine::World& w) {
    mission::buildMission(w, level4Layout());
}

} // namespace app
