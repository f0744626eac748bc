// The browser build's loop (app/WebLoop.cpp): what the rest of the page's code may ask of it.
#pragma once

#include <string>

namespace app {

/// Plays a flight's text (a recording, as a shared link or file carries it) in the page's
/// replay viewer, in a game of its own: the player's saved progress and kept flights are
/// not touched (a mission flight under way ends as at any scene change). The viewer plays
/// one drawn frame per animation frame, with its speeds, pause, step and BACK; at its end,
/// or on BACK or the back key, the player's game comes back at the main menu. `name` says
/// what it is in log lines ("shared flight"). False, with a notice and a log line saying
/// why, when the text cannot be played (not a whole recording of this version); false too
/// while a flight is already being watched, and in a page that plays a --script.
bool watchFlight(const std::string& text, const std::string& name);

} // namespace app
