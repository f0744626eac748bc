// Every key of the saved-progress store, by name. These names and their value types are
// the persisted format: never rename one, or players lose their progress.
//
// Integers read 0 when missing, texts "" (engine::Prefs); several keys rely on that and
// are never created up front ("plane_1".."plane_6", "2xBoost", "Failed", "Demo").
#pragma once

#include <string>

namespace keys {

/// int: highest mission the menu lets the player start; starts at 1, never lowered.
inline constexpr const char* level_Unlocked = "level_Unlocked";
/// int: the player's cash, not clamped.
inline constexpr const char* p_Cash = "p_Cash";
/// int: full energy bars 0..10; a mission started on an empty meter leaves -1.
inline constexpr const char* health_Index = "health_Index";
/// text: local date and time of the energy meter's last refill step.
inline constexpr const char* lastTime = "lastTime";
/// int: 1 when aircraft 1..6 is owned (aircraft 0 is always owned and has no key).
inline constexpr const char* plane_1 = "plane_1";
inline constexpr const char* plane_2 = "plane_2";
inline constexpr const char* plane_3 = "plane_3";
inline constexpr const char* plane_4 = "plane_4";
inline constexpr const char* plane_5 = "plane_5";
inline constexpr const char* plane_6 = "plane_6";
/// text: exactly "purchased" once the 2x time boost is owned.
inline constexpr const char* boost2x = "2xBoost";
inline constexpr const char* boost2xPurchased = "purchased";
/// int: 1 while the current mission's aircraft has crashed.
inline constexpr const char* Failed = "Failed";
/// int: control hints of the current mission: 0 throttle hint, 1 stick hint showing.
inline constexpr const char* Demo = "Demo";
/// int: sound effects switch, 1 on.
inline constexpr const char* SFX = "SFX";
/// int: music switch, 1 on.
inline constexpr const char* BackgroundSound = "BackgroundSound";

/// int, per mission N from 1 ("best_Time_1" ..): the mission's bests. The fastest
/// completion in tenths of a second (0 none), the best landing score 0..100 (-1 or
/// missing: none) and the most reward stars 1..3 (0 none).
inline std::string bestTime(int mission) {
    return "best_Time_" + std::to_string(mission);
}
inline std::string bestLanding(int mission) {
    return "best_Landing_" + std::to_string(mission);
}
inline std::string bestStars(int mission) {
    return "best_Stars_" + std::to_string(mission);
}

/// "plane_N" for an aircraft number 1..6 (the store walks the roster by number).
inline std::string plane(int number) {
    return "plane_" + std::to_string(number);
}

} // namespace keys
