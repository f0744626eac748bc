// The mission kit: everything every mission scene has (the flight screen and its
// dialogues, the five aircraft models with their canvases and cockpits, the cameras, the
// sound player, the revive, the limits, the roster and the level flow), built around a
// layout that describes one mission's place: its runways and zone, its start, its route
// and off-route volumes, its markers, scenery, water, light and weather.
//
// A mission scene is a layout plus `buildMission`; anything only one mission has (the
// seagull, the rescue and the race) goes in the layout's `extras`, which runs last with
// the built scene in hand.
//
// Creation order matters and is fixed here: the sound settings and player first (their
// creation steps load the switches and set the player's link before anyone plays a
// sound), then the scenery, the cameras, the screens, the aircraft (only the chosen model
// starts shown, so only its flight controller claims HeliController.instance), the roster
// and the level flow.
#pragma once

#include "app/scenes/SceneKit.h"
#include "engine/render/Render.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HeliController;
class Game_Manager;
class PlaySound;
class plane_activator;

namespace app::mission {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

/// A runway along the world z axis, painted with its centreline, edges and thresholds.
struct RunwayDef {
    std::string name{};
    Vec3 centre{}; ///< on the ground (y is ignored)
    float length = 320;
    float width = 36;
    /// Touchdown markers this far from the runway's south end (none at 0).
    float touchdownAt = 0;
    /// Rows of approach lights before the south end.
    int approachLights = 0;
};

/// A solid block of scenery: a hangar, a terminal, a tower (with its cab), a house.
struct BuildingDef {
    enum class Kind { Block, Tower };
    std::string name{};
    Vec3 at{}; ///< centre
    Vec3 size{10, 10, 10};
    Color color = Color::rgb(170, 176, 186);
    Kind kind = Kind::Block;
    bool shadow = false;
};

/// A band of trees either side of the route, alternating sides: tree i stands at
/// z = zStart + i · zStep, |x| = xNear + (i · 37 mod xSpread) (a spread that reads as
/// scattered without a random draw), on the left for even i.
struct TreeBand {
    int count = 0;
    float zStart = 0;
    float zStep = 36;
    float xNear = 95;
    int xSpread = 170;
    float xCentre = 0;
};

/// A sheet of water; its collider is what the crash rules and the water ray meet.
struct WaterDef {
    std::string name = "lake";
    Vec3 centre{};
    Vec3 size{200, 0.05f, 200};
    Color color = Color::rgb(60, 120, 190);
};

/// A dashed line painted on the ground from `from` to `to`, one dash each `step`.
struct RouteDash {
    Vec3 from{}, to{};
    float step = 30;
};

/// A checkpoint marker: a square frame of side 12 to fly through, facing along `heading`;
/// its trigger volume is 16 x 16 x 4 around `at`.
struct MarkerDef {
    Vec3 at{};
    float heading = 0;
};

/// A cloud: a few soft white slabs drifting slowly along x.
struct CloudDef {
    Vec3 at{};
    float size = 60;
};

/// The light of the mission's time of day and its weather.
struct Weather {
    engine::Lighting lighting{};
    /// Night: runway edge, threshold and approach lights, lit windows and the aircraft's
    /// navigation lights are drawn glowing.
    bool night = false;
    Color cloudColor = Color::rgb(245, 247, 250, 0.85f);
    std::vector<CloudDef> clouds{};
};

/// The built scene, for a layout's extras.
struct Built {
    GameObject* canvas = nullptr;
    GameObject* gamePlay = nullptr;
    GameObject* joyStick = nullptr;
    GameObject* sceneryRoot = nullptr;
    GameObject* route = nullptr;
    GameObject* player = nullptr; ///< the chosen aircraft model
    HeliController* heli = nullptr;
    std::vector<engine::ObjectRef> models;
    engine::Camera* mainCamera = nullptr;
    Game_Manager* gameManager = nullptr;
    plane_activator* roster = nullptr;
    PlaySound* sound = nullptr;
};

struct Layout {
    // ---- settings of the level flow ----
    int32_t current_Level = 1;
    bool isDemo_level = false;
    /// The mission opens with the seagull strike: the bird flies at a ring on the
    /// aircraft's way `seagullRingAhead` units ahead of the start, from as far again beyond
    /// it, watched from behind the bird, and meets the aircraft there.
    bool isSegull_level = false;
    float seagullRingAhead = 28;
    /// The complete dialogue offers NEXT (the scene one build index up).
    bool nextMission = true;
    /// Coach a first flight with step-by-step prompts until the mission is completed once.
    bool firstFlightCoaching = false;

    // ---- the start ----
    /// The aircraft hang from a route parent here: the revive points are local to it.
    Vec3 routeOrigin{};
    Vec3 start{}; ///< local to the route
    float startHeading = 0;
    /// A flying start (gear up, speed held at 0.4 for the first second) or a parked one.
    bool flying = true;
    /// Where the throttle slider starts: a mission whose flight screen comes up late (the
    /// seagull's) must not stall meanwhile.
    float startThrottle = 0;

    // ---- limits ----
    Vec3 routeCentre{};
    int32_t boundry_val = 600;
    int32_t alitude_limit_val = 50;
    int32_t transform_y_val = 150;
    bool timed = false;
    float missionTime = 60;

    // ---- the place ----
    Color groundColor = kit::kGrass;
    std::vector<RunwayDef> runways{};
    /// The landing zone's trigger volume.
    Vec3 zoneCentre{}, zoneSize{36, 8, 300};
    /// The glide path the approach-path lights beside the zone's start show, degrees: the
    /// aircraft flies the angle its nose points, so the path is steep.
    float approachAngle = 9;
    std::vector<RouteDash> routeLine{};
    Color routeLineColor = Color::rgb(250, 210, 60);
    /// Off-route volumes (centre, size).
    struct Volume {
        Vec3 centre{}, size{};
    };
    std::vector<Volume> offRoute{};
    std::vector<MarkerDef> markers{};
    std::vector<BuildingDef> buildings{};
    std::vector<TreeBand> trees{};
    std::vector<WaterDef> water{};
    Weather weather{};
    /// Tags whose objects get target indicators (a ring on screen, an edge arrow off it).
    std::vector<std::string> targetTags{"checkpoint"};
    /// The 2x speed button with its purchase dialogue.
    bool boostPanel = false;

    /// Anything only this mission has; runs after everything else is built.
    std::function<void(engine::World&, Built&)> extras{};
};

/// Builds the whole mission scene around `layout`.
Built buildMission(engine::World& w, const Layout& layout);

/// The roster slot the chosen aircraft flies (numbers 4 to 6 share slot 4), or -1.
int chosenSlot();

} // namespace app::mission
