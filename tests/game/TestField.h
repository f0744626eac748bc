// A small mission scene for the landing, limit, crash, revive, roster and camera tests:
// flat ground with a sea beside it, the aircraft as every mission builds them (the mission
// kit's rig: five models, only the chosen one shown), the level flow, the revive dialogue,
// and optional volumes placed where a test wants them.
// The same builder stands behind every build index, so a test picks the scene's name and
// index ("Level1" at 2, "Level5" at 6) by loading that index.
#pragma once

#include "Level1Fixture.h"

#include "aircraft/plane_activator.h"
#include "app/scenes/MissionKit.h"
#include "cameras/SmoothFollow.h"
#include "engine/physics/Physics.h"
#include "missions/collisionDetect.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace gametest {

/// What the next test field holds. Set it before loading.
struct FieldLayout {
    /// The aircraft's start, world units; the ground's top is at 0, the sea starts at x 400.
    /// On the ground with the gear down it neither falls nor moves at speed 0.
    engine::Vec3 start{0, 2, 0};
    float startHeading = 0;
    bool flyingStart = false;
    /// An off-route volume, centre and size.
    std::optional<engine::Vec3> volumeAt;
    engine::Vec3 volumeSize{60, 60, 60};
    /// The landing zone, centre and size.
    std::optional<engine::Vec3> zoneAt;
    engine::Vec3 zoneSize{40, 6, 200};
    int32_t boundry_val = 0;
    engine::Vec3 routeCentre{0, 20, 0};
    int32_t alitude_limit_val = 50;
    bool timed = false;
    float missionTime = 60;
    /// The aircraft sits under a parent at this position (the revive points are local).
    engine::Vec3 routeOrigin{0, 0, 0};
    /// Solid boxes to touch: scenery, pickups, race planes.
    struct Thing {
        std::string name, tag;
        engine::Vec3 at, size{4, 4, 4};
        bool active = true;
    };
    std::vector<Thing> things;
    /// A rescue-and-race handler with its pictures, pointers, countdown, boat and rival,
    /// and these race planes (by name).
    bool level5 = false;
    std::vector<std::string> racePlanes;
    /// Where the rescue's boat lies.
    engine::Vec3 boatAt{-1000, 0, 1000};
    /// The rival's path: this many waypoints 10 units apart along z, high above the field.
    int rivalWaypoints = 60;
    /// Seconds each countdown text takes to fade itself out once shown.
    float countdownFade = 1;
};

FieldLayout& fieldLayout();
void buildTestField(engine::World& w);

class FieldTest : public MissionTest {
protected:
    void SetUp() override {
        fieldLayout() = FieldLayout{};
        collisionDetect::isWaterDetected = false;
        MissionTest::SetUp();
    }
    std::vector<engine::SceneEntry> sceneList() override {
        const char* names[] = {"Splash", "Menu", "Level1", "Level2", "Level3", "Level4", "Level5"};
        std::vector<engine::SceneEntry> list;
        for (const char* n : names) list.push_back({n, buildTestField});
        return list;
    }

    /// The chosen model (the first when the number is off the roster).
    engine::GameObject& aircraft() {
        return *world().findAny("Aircraft" + std::to_string(std::max(0, app::mission::chosenSlot())));
    }
    collisionDetect& crash() { return *aircraft().get<collisionDetect>(); }
    getPosition& revive() { return *aircraft().get<getPosition>(); }
    engine::Rigidbody& body() { return *aircraft().get<engine::Rigidbody>(); }
    plane_activator& roster() { return *plane_activator::instance; }
    engine::GameObject& object(const char* name) { return *world().findAny(name); }
    int oneShots(const char* clip) { return audio().countOneShots(clip); }
    /// Put the aircraft somewhere at once (the body follows next step).
    void placeAt(engine::Vec3 p) { heli().transform().setPosition(p); }
    /// Hold the aircraft where it is: no throttle, no forward motion.
    void freeze() { heli().mov_status = true; }
    /// Load, and from the first frame on hold the aircraft still at `p`.
    void loadHeldAt(engine::Vec3 p, int index = kLevel1) {
        load(0, index);
        frames(1);
        freeze();
        placeAt(p);
    }
};

} // namespace gametest
