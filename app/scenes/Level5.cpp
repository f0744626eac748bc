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
//
// The pointers, the rescue, the race course and the jets' stations are tables here;
// Level5Extras.cpp builds them.
#include "app/scenes/Level5.h"
#include "app/SceneList.h"
#include "app/scenes/MissionKit.h"
#include "app/scenes/SceneKit.h"

namespace app {

using engine::Color;
using engine::MeshKind;
using engine::Vec3;
using mission::BuildingDef;

namespace level5 {

/// Where the fade puts the aircraft for the race.
constexpr Vec3 kRaceStart{-1125, 2.03f, -827.9f};

Extras extras() {
    Extras x;
    const Color green = Color::rgb(60, 255, 120), amber = Color::rgb(255, 200, 60);
    // A beacon beside the coastal runway, an arrow over the route pointing the way there,
    // and a beacon at the race start.
    x.pointers = {
        {.name = "greenPointer",
         .at = {-606, 0, 470},
         .parts = {{.name = "beam",
                    .at = {0, 60, 0},
                    .size = {3, 120, 3},
                    .color = Color::rgb(60, 255, 120, 0.35f),
                    .mesh = MeshKind::Cylinder,
                    .glow = true},
                   {.name = "top",
                    .at = {0, 124, 0},
                    .size = {8, 8, 8},
                    .color = green,
                    .mesh = MeshKind::Cone,
                    .rotation = {180, 0, 0},
                    .glow = true}}},
        {.name = "arrowcube",
         .at = {-655, 70, 160},
         .parts = {{.name = "shaft", .size = {2, 2, 14}, .color = amber, .glow = true},
                   {.name = "head",
                    .at = {0, 0, 9},
                    .size = {5, 5, 5},
                    .color = amber,
                    .mesh = MeshKind::Cone,
                    .rotation = {90, 0, 0},
                    .glow = true}}},
        {.name = "purplePointer",
         .at = {kRaceStart.x, 0, kRaceStart.z},
         .parts = {{.name = "beam",
                    .at = {0, 60, 0},
                    .size = {3, 120, 3},
                    .color = Color::rgb(190, 90, 255, 0.35f),
                    .mesh = MeshKind::Cylinder,
                    .glow = true}}},
    };

    // The rescue: the fishing boat off the coast, the man in the water on its right, his
    // solid float tall enough for a low pass to reach, and two bags of cash on the way out.
    Rescue& r = x.rescue;
    const Color boatRed = Color::rgb(150, 40, 40), yellow = Color::rgb(250, 200, 40);
    r.boatAt = {-658, 0, 1100};
    r.boatSwing = 0.03f;
    r.hull = {.name = "hull", .at = {0, 0.8f, 0}, .size = {4.5f, 1.8f, 13}, .color = boatRed, .solid = true};
    r.boat = {
        {.name = "bow",
         .at = {0, 0, 7.5f},
         .size = {4.5f, 1.8f, 2.5f},
         .color = boatRed,
         .mesh = MeshKind::Wedge},
        {.name = "deck",
         .at = {0, 0.95f, 0},
         .size = {4.2f, 0.1f, 12.6f},
         .color = Color::rgb(170, 140, 100)},
        {.name = "cabin",
         .at = {0, 2.2f, -2.5f},
         .size = {3.4f, 2.6f, 4},
         .color = Color::rgb(230, 230, 220)},
        {.name = "cabinWindow",
         .at = {0, 2.6f, -0.45f},
         .size = {2.6f, 0.8f, 0.05f},
         .color = Color::rgb(255, 214, 120),
         .glow = true},
        {.name = "mast",
         .at = {0, 5, 2},
         .size = {0.25f, 8, 0.25f},
         .color = Color::rgb(90, 80, 70),
         .mesh = MeshKind::Cylinder},
        {.name = "mastLight",
         .at = {0, 9.2f, 2},
         .size = {0.6f, 0.6f, 0.6f},
         .color = Color::rgb(255, 255, 230),
         .mesh = MeshKind::Sphere,
         .glow = true},
    };
    r.beacon = {.name = "cylinder",
                .at = {-644, 0, 1100},
                .active = false,
                .parts = {{.name = "beam",
                           .at = {0, 70, 0},
                           .size = {5, 140, 5},
                           .color = Color::rgb(255, 170, 40, 0.3f),
                           .mesh = MeshKind::Cylinder,
                           .glow = true},
                          {.name = "ring",
                           .at = {0, 12, 0},
                           .size = {16, 0.6f, 16},
                           .color = Color::rgb(255, 170, 40, 0.6f),
                           .mesh = MeshKind::Ring,
                           .glow = true}}};
    r.reach = {12, 11, 8};
    r.reachCentre = {0, 5.5f, 0};
    r.man = {
        {.name = "lifeRing",
         .at = {0, 0.25f, 0},
         .size = {2.2f, 0.4f, 2.2f},
         .color = Color::rgb(255, 110, 30),
         .mesh = MeshKind::Cylinder},
        {.name = "body",
         .at = {0, 0.9f, 0},
         .size = {0.7f, 1.6f, 0.7f},
         .color = yellow,
         .mesh = MeshKind::Capsule},
        {.name = "head",
         .at = {0, 2, 0},
         .size = {0.6f, 0.6f, 0.6f},
         .color = Color::rgb(230, 180, 150),
         .mesh = MeshKind::Sphere},
        {.name = "arm",
         .at = {0.5f, 2.2f, 0},
         .size = {0.25f, 1.2f, 0.25f},
         .color = yellow,
         .rotation = {0, 0, -20}},
        {.name = "strobe",
         .at = {0, 2.8f, 0},
         .size = {0.35f, 0.35f, 0.35f},
         .color = Color::rgb(255, 255, 255),
         .mesh = MeshKind::Sphere,
         .glow = true},
    };
    r.cash = {{-644, 16.5f, 760}, {-644, 8, 900}};
    r.cashReach = {9, 9, 6};
    r.cashSpin = 2;
    r.bag = {{.name = "coin",
              .size = {5, 0.8f, 5},
              .color = Color::rgb(255, 210, 50),
              .mesh = MeshKind::Cylinder,
              .rotation = {90, 0, 0},
              .glow = true},
             {.name = "sign",
              .at = {0, 0, 0.45f},
              .size = {1.2f, 3, 0.1f},
              .color = Color::rgb(120, 90, 10),
              .glow = true}};

    // The race, along heading 140 from the race start south-west of the fields.
    Race& c = x.race;
    c.start = kRaceStart;
    c.heading = 140;
    c.stripAlong = 120;
    c.stripSize = {50, 0.04f, 420};
    c.dashes = 14;
    c.dashFrom = -180;
    c.dashStep = 28;
    c.edgeLights = 15;
    c.edgeFrom = -210;
    c.edgeStep = 30;
    c.edgeSide = 26;
    c.edgeColor = Color::rgb(120, 180, 255);
    c.archAlong = 40;
    c.gates = {{210, 14}, {280, 18}, {350, 22}, {420, 22}, {490, 18}, {560, 15}, {650, 12}};
    c.gateSide = 16;
    c.gateGlow = Color::rgb(80, 220, 255);
    c.gatePane = Color::rgb(80, 220, 255, 0.2f);
    c.finishGlow = Color::rgb(255, 80, 200);
    c.finishPane = Color::rgb(255, 120, 220, 0.25f);
    c.rivalLook = 5;
    c.rivalLights = {{.name = "navLight_l",
                      .at = {-6.4f, 0, 0},
                      .size = {0.4f, 0.3f, 0.4f},
                      .color = Color::rgb(255, 40, 40),
                      .glow = true},
                     {.name = "navLight_r",
                      .at = {6.4f, 0, 0},
                      .size = {0.4f, 0.3f, 0.4f},
                      .color = Color::rgb(40, 255, 80),
                      .glow = true}};
    c.rivalSpeed = 7;
    c.rivalLine = 16;
    c.rivalHeight = 2;
    c.rivalStraight = 60;
    c.rivalAmplitude = 50;
    c.rivalWave = 200;
    c.rivalClimbFrom = 40;
    c.rivalClimb = 0.25f;
    c.rivalTop = 20;
    c.rivalWaypoints = 50;
    c.rivalFinish = 46;
    c.jets = {{250, -85, 26}, {420, -95, 30}, {330, 120, 24}, {580, -80, 22}};
    // A dark fighter built from a few blocks; its box is solid "Environment".
    const Color jetHull = Color::rgb(58, 62, 70);
    c.jet = {
        {.name = "fuselage", .size = {1.4f, 1.3f, 10}, .color = jetHull},
        {.name = "nose",
         .at = {0, 0, 5.6f},
         .size = {1.3f, 1.6f, 1.3f},
         .color = jetHull,
         .mesh = MeshKind::Cone,
         .rotation = {90, 0, 0}},
        {.name = "wing",
         .at = {0, -0.2f, -1},
         .size = {9, 0.25f, 4.5f},
         .color = Color::rgb(48, 52, 58),
         .mesh = MeshKind::Wedge},
        {.name = "fin", .at = {0, 1.3f, -4}, .size = {0.25f, 2.2f, 2}, .color = jetHull},
        {.name = "canopy",
         .at = {0, 0.8f, 2.2f},
         .size = {0.9f, 0.6f, 2},
         .color = Color::rgb(255, 90, 60),
         .glow = true},
        {.name = "exhaust",
         .at = {0, 0, -5.1f},
         .size = {0.9f, 0.9f, 0.3f},
         .color = Color::rgb(255, 150, 60),
         .glow = true},
        {.name = "navLight_l",
         .at = {-4.5f, -0.1f, -1.5f},
         .size = {0.4f, 0.3f, 0.4f},
         .color = Color::rgb(255, 40, 40),
         .glow = true},
        {.name = "navLight_r",
         .at = {4.5f, -0.1f, -1.5f},
         .size = {0.4f, 0.3f, 0.4f},
         .color = Color::rgb(40, 255, 80),
         .glow = true},
    };
    c.jetBox = {9, 2, 10};
    c.weaveX = 8;
    c.weaveY = 4;
    c.weaveFixed = 4;
    c.weaveRandom = 3;

    // The moon, low over the sea.
    x.sky = {{.name = "moon",
              .at = {-300, 700, 2600},
              .size = {120, 120, 120},
              .color = Color::rgb(235, 235, 210),
              .mesh = MeshKind::Sphere,
              .glow = true}};

    x.hints = {{.name = "xbtn1",
                .text = "RESCUE THE MAN UNDER THE BEACON",
                .y = -220,
                .width = 520,
                .color = kit::kAccent,
                .fadeAfter = 6},
               {.name = "passinginstr",
                .text = "FLY LOW PAST THE MAN BESIDE THE BOAT",
                .y = -275,
                .width = 620,
                .fadeAfter = 8}};
    x.rescueTitle = "RESCUE AT SEA";
    x.rescueMessage =
        "A fisherman has gone overboard off the coast.\nTake off again, fly out to his boat and\n"
        "pick him up with a low pass in 2 minutes.";
    x.countdown = {"GO!", "1", "2", "3"};
    return x;
}

} // namespace level5

namespace {

const Color kHangar = Color::rgb(150, 156, 166);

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

    l.extras = [x = level5::extras()](engine::World& w, mission::Built& b) { level5::buildExtras(w, b, x); };
    return l;
}

} // namespace

void buildLevel5(engine::World& w) {
    mission::buildMission(w, level5Layout());
}

} // namespace app
