// Scene "Level1": the first runway landing, at noon under a clear sky. The mission starts
// in the air on the approach, 42 units up and 400 short of the destination runway; the
// player lowers the gear, descends along the route between the off-route volumes and rolls
// to a stop in the landing zone. The home airfield the flight came from lies behind the
// start.
//
// The aircraft hang from a route parent 30 units up, so that the revive's checkpoints
// (local z 87, 327 and 438, at local heights 9.3, -21 and -28) lie on the glide path:
// 39.3 over the fields, 9 short of the threshold and 2, on the runway.
#include "app/SceneList.h"
#include "app/scenes/MissionKit.h"

namespace app {

using engine::Color;
using engine::Vec3;
using mission::BuildingDef;

namespace {

const Color kHangar = Color::rgb(170, 176, 186);

mission::Layout level1Layout() {
    mission::Layout l;
    l.current_Level = 1;
    l.isDemo_level = true;
    l.firstFlightCoaching = true;

    l.routeOrigin = {0, 30, 0};
    l.start = {0, 12, 0};
    l.flying = true;
    // A new pilot may not find the throttle at once: half throttle keeps the flying start
    // in the air until they do.
    l.startThrottle = 0.5f;

    l.routeCentre = {0, 20, 200};
    l.boundry_val = 600;

    // Home runway from z -380 to -60; the destination from 400 to 760, its landing zone
    // from the touchdown markers at 430 to near its end at 745.
    l.runways = {
        {.name = "Runway", .centre = {0, 0, -220}, .length = 320},
        {.name = "Runway2", .centre = {0, 0, 580}, .length = 360, .touchdownAt = 30, .approachLights = 6}};
    l.zoneCentre = {0, 4, (430 + 745) * 0.5f};
    l.zoneSize = {36, 8, 745 - 430};
    l.routeLine = {{.from = {0, 0.05f, -40}, .to = {0, 0.05f, 380}}};
    // Off-route volumes begin 60 either side of the route line.
    l.offRoute = {{.centre = {-210, 75, 300}, .size = {300, 150, 1400}},
                  {.centre = {210, 75, 300}, .size = {300, 150, 1400}}};
    // Markers along the flight a steady approach makes: level at 39 over the fields, then
    // down the glide path to the threshold.
    l.markers = {
        {.at = {0, 39.4f, 100}}, {.at = {0, 39.4f, 200}}, {.at = {0, 35.3f, 300}}, {.at = {0, 13, 380}}};

    // The home airfield: hangars on its left, the tower on its right; a small terminal
    // beside the destination runway.
    l.buildings = {
        {.name = "hangar", .at = {-70, 7, -330}, .size = {30, 14, 36}, .color = kHangar, .shadow = true},
        {.name = "hangar", .at = {-70, 7, -285}, .size = {30, 14, 36}, .color = kHangar, .shadow = true},
        {.name = "hangar", .at = {-70, 7, -240}, .size = {30, 14, 36}, .color = kHangar, .shadow = true},
        {.name = "tower",
         .at = {62, 14, -250},
         .size = {6, 28, 6},
         .color = Color::rgb(210, 210, 200),
         .kind = BuildingDef::Kind::Tower},
        {.name = "terminal", .at = {-75, 6, 560}, .size = {40, 12, 60}, .color = kHangar, .shadow = true},
    };
    l.trees = {{.count = 48, .zStart = -420, .zStep = 36, .xNear = 95, .xSpread = 170}};
    l.water = {{.name = "lake", .centre = {240, 0.05f, 160}, .size = {200, 0.05f, 360}}};
    return l;
}

} // namespace

void buildLevel1(engine::World& w) {
    mission::buildMission(w, level1Layout());
}

void buildLevel1Parked(engine::World& w) {
    mission::Layout l = level1Layout();
    l.start = {0, -28, -360};
    l.flying = false;
    // On the wheels nothing stalls: the throttle starts closed.
    l.startThrottle = 0;
    mission::buildMission(w, l);
}

} // namespace app
