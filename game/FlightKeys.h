// The saved keys of the first-flight coaching and the control settings. Like every saved
// key, their names and types are the persisted format: never rename one.
#pragma once

namespace keys {

/// int: 1 once mission 1 has been completed with the coaching on; the coaching stays off then.
inline constexpr const char* firstFlightDone = "firstFlightDone";
/// int: stick sensitivity step, 0 gentle, 1 normal (the default feel), 2 quick.
inline constexpr const char* stickSensitivity = "stickSensitivity";
/// int: 1 when pulling the stick back lowers the nose.
inline constexpr const char* invertPitch = "invertPitch";
/// int: how the player steers, 0 the on-screen stick, 1 tilting the device.
inline constexpr const char* steering = "steering";
/// int: 0 when the player switched the vibrations off (a crash, the gear, ...); on otherwise.
inline constexpr const char* vibration = "vibration";
/// int: 0 when the player switched the ghost of a mission's best flight off; on otherwise.
inline constexpr const char* ghost = "Ghost";

} // namespace keys
