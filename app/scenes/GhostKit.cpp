/*
 * Flies the kept best flight beside the player as a see-through aircraft, and offers the setting
 * that turns it off. The recording's text is parsed into a track, an aircraft model is built for
 * it, and the track's poses go to a Ghost behaviour on the model's root. The switch and the ghost
 * meet only in the saved value, which is read while a mission is being built, so a change counts
 * from the next build on.
 */
#include "app/scenes/GhostKit.h"

#include "aircraft/ControlSurfaces.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "frontend/FlightKeys.h"
#include "missions/Game_Manager.h"
#include "missions/Ghost.h"

#include <algorithm>

namespace app::mission {

namespace {

/// How much of the aircraft shows through: enough to tell it from the player's.
constexpr float kSeeThrough = 0.4f;

/// Every part a look only: drawn by every camera, see-through, no shadow, and outside the
/// state a digest covers.
void makeLookOnly(GameObject& o) {
    o.outsideState = true;
    // Takes the fuselage, canopy and cowling off kHullLayer, where buildAircraftModel puts them.
    o.layer = 0;
    for (const auto& c : o.components())
        if (auto* mr = dynamic_cast<engine::MeshRenderer*>(c.get())) {
            mr->color.a = kSeeThrough;
            mr->castsShadow = false;
        }
    for (engine::Transform* child : o.transform().children()) makeLookOnly(child->gameObject());
}

} // namespace

// Every check comes before the first object is created, so a nullptr return leaves the world as it
// was.
GameObject* addGhost(engine::World& w, const Built& built, int mission) {
    // The source is tested first because calling an empty std::function throws;
    // NoGhostWhileWatching leaves it empty.
    if (!bestTimeFlight || engine::Prefs::getInt(keys::ghost, 1) == 0) return nullptr;
    const std::string text = bestTimeFlight(mission);
    if (text.empty()) return nullptr;
    // Damaged lines cost only themselves: the track still flies if at least two poses are left.
    ghost::Track track = ghost::readTrack(text);
    if (track.skipped > 0)
        engine::Log::warning("The best flight's ghost left out " + std::to_string(track.skipped) +
                             " damaged pose line" + (track.skipped > 1 ? "s" : "") + " (" + track.problem +
                             ")");
    // A flight of another mission (a file put there by hand) or one kept before poses were.
    if (track.scene != "Level" + std::to_string(mission) || track.poses.size() < 2) return nullptr;

    GameObject& root = kit::addObject(w, {.name = "Ghost"});
    // The number comes from the recording, so it is held to the looks used here: 6 gives 4, -1
    // gives 0.
    const int look = std::clamp(track.aircraft, 0, 4); // 4 to 6 fly the same model
    const kit::AircraftParts parts = kit::buildAircraftModel(w, root, kit::kAircraftLooks[look]);
    // Its surfaces stay put: they would follow the player's stick.
    if (auto* surfaces = root.get<ControlSurfaces>()) surfaces->setEnabled(false);
    auto& g = root.add<Ghost>();
    g.gameManager = built.gameManager;
    g.player = built.player;
    g.propeller = parts.propeller;
    if (built.gamePlay) {
        engine::Text& gap = kit::addText(w, {.name = "ghostGap",
                                             .parent = built.gamePlay,
                                             .anchor = {0.5f, 1},
                                             .position = {-130, -100},
                                             .size = {160, 40},
                                             .text = "",
                                             .fontSize = 28,
                                             .color = Color{1, 1, 1, 0.9f},
                                             .bold = true,
                                             .active = false});
        // The read-out hangs on the flight screen, not under the ghost's root, so makeLookOnly
        // does not reach it and it is marked here.
        gap.gameObject().outsideState = true;
        g.gapText = &gap;
    }
    // The poses are moved out of the track, so the first one is read back from the behaviour.
    g.fly(std::move(track.poses));
    // Where the flight began, until the mission starts.
    const GhostPose first = g.poses().front();
    root.transform().setPosition(first.position);
    root.transform().setRotation(first.rotation);
    // Runs last because it walks the children that exist at this moment; a part added later would
    // stay solid and cast a shadow.
    makeLookOnly(root);
    return &root;
}

void addGhostSwitch(engine::World& w, GameObject& panel, engine::Vec2 at) {
    const bool on = engine::Prefs::getInt(keys::ghost, 1) != 0;
    const auto button = [&](const char* name, const char* label, bool shown) -> engine::Button& {
        return kit::addButton(w, {.name = name,
                                  .parent = &panel,
                                  .position = at,
                                  .size = {270, 66},
                                  .label = label,
                                  .active = shown});
    };
    engine::Button& onButton = button("ghostOn", "GHOST: ON", on);
    engine::Button& offButton = button("ghostOff", "GHOST: OFF", !on);
    // The click handlers outlive this call, so they hold copies of these references, not the local
    // variables.
    const engine::ObjectRef onRef(&onButton.gameObject()), offRef(&offButton.gameObject());
    const auto set = [onRef, offRef](bool now) {
        engine::Prefs::setInt(keys::ghost, now ? 1 : 0);
        engine::show(onRef, now);
        engine::show(offRef, !now);
    };
    // Each button sets the opposite of its label: a tap on GHOST: ON stores 0, hides that button
    // and shows GHOST: OFF in the same place.
    onButton.onClick = [set] { set(false); };
    offButton.onClick = [set] { set(true); };
}

} // namespace app::mission
