// The rooms of the mission kit, for its own files: the scenery and its lights
// (MissionScenery.cpp), the flight screen and its dialogues (MissionScreens.cpp), the
// aircraft's controls and instruments (MissionInstruments.cpp), the aircraft rig
// (MissionAircraft.cpp), and the assembly that builds them in order (MissionKit.cpp).
// A mission scene needs only MissionKit.h; the tests' field builds its aircraft with
// buildAircraft, as the missions do.
#pragma once

#include "app/scenes/MissionKit.h"
#include "app/scenes/SceneKit.h"
#include "engine/ui/Ui.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class ControlSettings;

namespace app::mission {

/// Aircraft models every mission carries (the roster's five slots).
constexpr int kModels = 5;
static_assert(kModels <= kit::kAircraftModels);

// ---- the scenery and its lights --------------------------------------------------------------

struct Scenery {
    GameObject* root = nullptr;
    GameObject* routeCentre = nullptr;
    GameObject* markers = nullptr;
};

Scenery buildScenery(engine::World& w, const Layout& l);

/// The landing zone's approach end (the end nearer the last marker, or the start when
/// there are none) on the ground, and the way along the zone from it.
struct ZoneApproach {
    Vec3 start{};
    Vec3 along{};
    float length = 0;
};

ZoneApproach zoneApproach(const Layout& l);

/// The landing zone painted on the runway (a bar across its start, its sides and a bar
/// across its end, bright enough to pick out from the approach), and the four
/// approach-path lights on the left of its start, where the wheels should meet the runway.
void addApproachAids(engine::World& w, const Layout& l, GameObject& root, GameObject* aircraft);

// ---- the flight screen and its dialogues -----------------------------------------------------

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

Screens buildScreens(engine::World& w, bool throttleHint, bool nextMission);

/// A round dark button with a white icon on it: an icon alone is lost against a bright sky.
engine::Button& iconButton(engine::World& w, const kit::ButtonDef& d, const std::string& icon);

/// With tilt steering: RECENTRE, bottom middle, makes the way the device is held now level.
GameObject& addRecentreButton(engine::World& w, GameObject& gamePlay, ControlSettings& settings);

/// Every dialogue of the mission that can come up over the flight screen.
std::vector<engine::ObjectRef> dialogues(const Screens& sc);

/// Marks every object tagged `tag`: a ring over it on screen, a red arrow on the border
/// towards it off screen.
void addTargetIndicator(engine::World& w, const Screens& sc, const std::string& tag);

/// The 2x speed button beside the pause button, with its purchase and not-enough-cash
/// dialogues and the recommendation under it.
void addBoostPanel(engine::World& w, Screens& sc);

/// The first-flight prompt under the direction arrow, over the view ahead, and its coach.
void addFirstFlightCoach(engine::World& w, const Screens& sc, GameObject& scenery, GameObject& aircraft,
                         HeliController* heli);

/// The prompt for a stop on the destination runway outside the landing zone, under the
/// direction arrow (and under the first-flight prompt's place).
void addTaxiPrompt(engine::World& w, const Screens& sc, const Layout& l, HeliController* heli);

// ---- the aircraft's controls and instruments -------------------------------------------------

/// The aircraft's own controls and instruments, inside the flight screen.
void buildAircraftCanvas(engine::World& w, const Screens& sc, HeliController& h, int slot, bool shown);

/// Height and climb dials, in the look of the speed read-out, between the GUI speed dial
/// in the top left corner and the stick; the read-outs' behaviour rides on the aircraft, which is shown only
/// when chosen.
void addHeightAndClimb(engine::World& w, GameObject& root, engine::Camera& cockpit, int slot);

/// The "PULL UP" warning under the aircraft's picture, big and red, with its voice call.
void addPullUpWarning(engine::World& w, GameObject& root, HeliController& h, int slot);

/// The panel's needles in the order of its gauges, and the gear lamp.
struct CockpitNeedles {
    std::array<GameObject*, 7> needles{};
    GameObject* gearLamp = nullptr;
};

/// The cockpit seen from the pilot's seat at `seat` (local to the aircraft): instrument
/// panel with round gauges, glare shield, window frame and roof. Only the cockpit camera
/// draws this layer, and it leaves the hull out, so the view ahead is open.
CockpitNeedles buildCockpitInterior(engine::World& w, GameObject& root, Vec3 seat,
                                    const kit::AircraftLook& look);

// ---- the aircraft rig ------------------------------------------------------------------------

struct Aircraft {
    GameObject* root = nullptr;
    HeliController* heli = nullptr;
    kit::AircraftParts parts;
};

/// Aircraft model `slot` under `route` at the layout's start: its body and colliders, its
/// model, gear clips, sounds, cameras, flight controller, controls and instruments, crash
/// rules and revive. Hidden unless `shown`.
Aircraft buildAircraft(engine::World& w, Screens& sc, engine::Camera& mainCamera, GameObject& route,
                       const Scenery& scenery, const Layout& l, int slot, bool shown);

} // namespace app::mission
