// A mission's ghost (missions/Ghost.h), added as the mission is built when the flight that
// set its best time is kept, was flown in this mission and kept its poses, and the player
// has not switched the ghost off ("Ghost" in the saved values, on when missing).
#pragma once

#include "app/scenes/MissionKit.h"

#include <functional>
#include <string>
#include <utility>

namespace app::mission {

/// The kept flight of mission N's best time, as its recording's text ("" none). The game
/// played live sets it; a replay or a script has none, and so no ghost.
inline std::function<std::string(int mission)> bestTimeFlight;

/// While one lives, missions are built with no ghost: a flight watched in the viewer is shown
/// as it was flown, not raced against the best (which would be itself, when the best is
/// what is watched). The live game's source of best flights comes back as it ends.
struct NoGhostWhileWatching {
    NoGhostWhileWatching() : kept(std::exchange(bestTimeFlight, nullptr)) {}
    ~NoGhostWhileWatching() { bestTimeFlight = std::move(kept); }
    NoGhostWhileWatching(const NoGhostWhileWatching&) = delete;
    NoGhostWhileWatching& operator=(const NoGhostWhileWatching&) = delete;
    std::function<std::string(int mission)> kept;
};

/// The ghost of mission `mission` (from 1, scene "LevelN"), beside `built`'s player: its
/// root object "Ghost" with the Ghost behaviour, and the read-out "ghostGap" on the flight
/// screen. Nothing when there is no ghost to fly. Returns the root, or nullptr.
GameObject* addGhost(engine::World& w, const Built& built, int mission);

/// The settings' switch for it: "GHOST: ON" / "GHOST: OFF" (buttons "ghostOn" and "ghostOff",
/// the one shown says what is on; a tap switches), centred at `at` on `panel`.
void addGhostSwitch(engine::World& w, GameObject& panel, engine::Vec2 at);

} // namespace app::mission
