// Scene "Level3": the third runway landing, on a cloudy evening by the sea. The mission
// starts in the air 78 units up, 1080 short of the destination runway; the player comes
// down in three stages along the coast (the sea lies 200 units to the left), jogs 47 units
// to the right on the way, where the route line bends towards the airport, and lands on a
// runway whose seaside town lies between it and the beach. The low sun sets over the sea
// ahead on the player's left.
//
// It is the seagull mission: the kit's bird flies at the aircraft from 58 ahead, watched
// from behind it, in slow motion from 4.5 s, and strikes it at the ring 28 ahead of the
// start 6.5 s in; the flight screen comes up a second later, and the hit has knocked the
// aircraft 3 degrees off its heading, to the right.
//
// The aircraft hang from a route parent 100 units up, so that the revive's checkpoints
// (local z 161, 594 and 1043, at local heights -22, -52 and -85) lie on the glide path: 78
// at the end of the level leg, 48 before the jog, and 15 on the final approach, 37 short of
// the threshold and lined up with it, heading straight on.
#include "app/SceneList.h"
#include "app/scenes/MissionKit.h"

namespace app {

using engine::Color;
using mission::BuildingDef;

namespace {

const Color kHangar = Color::rgb(176, 176, 184);
const Color kTerminal = Color::rgb(214, 204, 186);
const Color kSand = Color::rgb(218, 196, 148);
const Color kWhiteWash = Color::rgb(238, 232, 220);

/// A small house of the seaside town.
BuildingDef house(float x, float z, Color color) {
    return {.name = "house", .at = {x, 4, z}, .size = {10, 8, 13}, .color = color, .shadow = true};
}

mission::Layout level3Layout() {
    mission::Layout l;
    l.current_Level = 3;
    l.isDemo_level = false;
    l.isSegull_level = true;

    l.routeOrigin = {0, 100, 0};
    l.start = {0, -22, 0};
    l.flying = true;
    // Until the flight screen comes up the aircraft flies on at half throttle, which brings
    // its nose to the ring as the bird gets there, and keeps it from stalling.
    l.startThrottle = 0.5f;

    // The whole approach stays below 100: the start and the first checkpoint are at 78.
    l.alitude_limit_val = 100;
    l.routeCentre = {20, 40, 720};
    l.boundry_val = 850;

    // The destination runway from z 1080 to 1480, on the jogged line x = 47; its landing
    // zone from the touchdown markers at 1110 to near its end at 1465.
    l.runways = {
        {.name = "Runway", .centre = {47, 0, 1280}, .length = 400, .touchdownAt = 30, .approachLights = 8}};
    l.zoneCentre = {47, 4, (1110 + 1465) * 0.5f};
    l.zoneSize = {36, 8, 1465 - 1110};
    // The approach-path lights show the final over the beach.
    l.approachAngle = 6;
    // The route line: straight out from the start, the bend to the right between z 630 and
    // 790, then straight on to the approach lights.
    l.routeLine = {{.from = {0, 0.05f, -40}, .to = {0, 0.05f, 630}},
                   {.from = {0, 0.05f, 630}, .to = {47, 0.05f, 790}},
                   {.from = {47, 0.05f, 790}, .to = {47, 0.05f, 1000}}};
    // Off-route volumes 60 either side of the line, stepping right with the bend.
    l.offRoute = {
        // Left: over the fields, the beach and the sea.
        {.centre = {-210, 75, 200}, .size = {300, 150, 1000}},    // x -360..-60, z -300..700
        {.centre = {-200, 75, 750}, .size = {320, 150, 100}},     // x -360..-40, z 700..800
        {.centre = {-186.5f, 75, 1250}, .size = {347, 150, 900}}, // x -360..-13, z 800..1700
        // Right: over the fields and the airport's buildings.
        {.centre = {210, 75, 165}, .size = {300, 150, 930}},   // x 60..360, z -300..630
        {.centre = {232.5f, 75, 665}, .size = {295, 150, 70}}, // x 85..380, z 630..700
        {.centre = {257, 75, 1200}, .size = {300, 150, 1000}}, // x 107..407, z 700..1700
    };
    // Markers along the flight a steady approach makes: level at 78, on the first step of
    // the descent, in the bend (facing along it) and level at 15 over the approach lights.
    l.markers = {{.at = {0, 78, 110}},
                 {.at = {0, 67.3f, 300}},
                 {.at = {35.4f, 37.3f, 740}, .heading = 18.6f},
                 {.at = {47, 15.7f, 1000}}};

    // The airport east of its runway: the tower at the touchdown end, the terminal, two
    // hangars. The seaside town between the runway and the beach, and the lighthouse on the
    // shore where the route bends.
    l.buildings = {
        {.name = "tower",
         .at = {100, 15, 1150},
         .size = {6, 30, 6},
         .color = kWhiteWash,
         .kind = BuildingDef::Kind::Tower},
        {.name = "terminal", .at = {125, 6, 1240}, .size = {36, 12, 90}, .color = kTerminal, .shadow = true},
        {.name = "hangar", .at = {125, 8, 1335}, .size = {32, 16, 40}, .color = kHangar, .shadow = true},
        {.name = "hangar", .at = {125, 8, 1383}, .size = {32, 16, 40}, .color = kHangar, .shadow = true},
        house(-118, 960, Color::rgb(226, 196, 160)),
        house(-142, 1000, Color::rgb(200, 214, 226)),
        house(-120, 1045, Color::rgb(236, 220, 190)),
        house(-150, 1090, Color::rgb(214, 170, 150)),
        house(-124, 1140, Color::rgb(230, 230, 214)),
        house(-152, 1190, Color::rgb(196, 206, 180)),
        house(-118, 1240, Color::rgb(226, 196, 160)),
        house(-146, 1290, Color::rgb(200, 214, 226)),
        {.name = "lighthouse",
         .at = {-160, 14, 720},
         .size = {5, 28, 5},
         .color = Color::rgb(214, 74, 64),
         .kind = BuildingDef::Kind::Tower},
        // The beach: a strip of sand along the water's edge.
        {.name = "beach", .at = {-185, 0.03f, 700}, .size = {30, 0.06f, 3600}, .color = kSand},
    };
    // Trees beside the straight leg, clear of the beach, and beside the approach after the
    // bend, clear of the town and the tower.
    l.trees = {{.count = 22, .zStart = -100, .zStep = 36, .xNear = 90, .xSpread = 70},
               {.count = 8, .zStart = 780, .zStep = 36, .xNear = 80, .xSpread = 60, .xCentre = 47}};
    l.water = {{.name = "sea",
                .centre = {-1085, 0.05f, 700},
                .size = {1770, 0.05f, 3600},
                .color = Color::rgb(58, 96, 146)}};

    // Evening: a low warm sun in the west, an orange-pink horizon under a dusky sky, a warm
    // haze and a little less light in the shadows.
    mission::Weather& e = l.weather;
    e.lighting.sunDirection = {0.9f, -0.25f, -0.25f};
    e.lighting.sunColor = Color{1.0f, 0.68f, 0.42f};
    e.lighting.ambient = 0.78f;
    e.lighting.skyTop = Color::rgb(72, 82, 150);
    e.lighting.skyHorizon = Color::rgb(250, 168, 128);
    e.lighting.fog = Color::rgb(226, 164, 138);
    e.lighting.fogStart = 300;
    e.lighting.fogEnd = 2000;
    e.lighting.ground = Color::rgb(92, 112, 70);
    l.groundColor = Color::rgb(92, 138, 68);
    // Cloudy: a broken layer high over the route and a few low banks far to the sides.
    e.cloudColor = Color::rgb(250, 222, 222, 0.85f);
    e.clouds = {
        {.at = {-260, 150, 100}, .size = 140}, {.at = {180, 170, 40}, .size = 160},
        {.at = {-80, 185, 260}, .size = 120},  {.at = {300, 140, 380}, .size = 150},
        {.at = {-340, 130, 520}, .size = 130}, {.at = {90, 175, 600}, .size = 170},
        {.at = {-180, 160, 760}, .size = 140}, {.at = {260, 150, 880}, .size = 160},
        {.at = {-20, 190, 980}, .size = 130},  {.at = {-300, 140, 1120}, .size = 150},
        {.at = {200, 165, 1240}, .size = 140}, {.at = {-120, 180, 1400}, .size = 170},
        {.at = {340, 135, 1560}, .size = 150}, {.at = {40, 170, 1720}, .size = 160},
        {.at = {-520, 95, 400}, .size = 120},  {.at = {560, 100, 900}, .size = 130},
    };
    return l;
}

} // namespace

void buildLevel3(engine::World& w) {
    mission::buildMission(w, level3Layout());
}

} // namespace app
