// The mission session: what the behaviours of a game share, from the mission flags to the
// single-instance links. It sits below every game folder, so a behaviour that reads a flag
// or the chosen aircraft includes this record and not the header of the class that
// owns the name: the class-level names (`Game_Manager::isFailed`,
// `Store_Manager::plane_number`, `HeliController::instance`, ...) are references into it,
// and scripts, recordings and the digest see them under those names as before.
//
// A new game starts from a fresh record (engine::ClassStates::resetAll); scene loads keep it.
#pragma once

#include "engine/core/ClassState.h"
#include "engine/core/Handle.h"

#include <cstdint>

class Game_Manager;
class HeliController;
class plane_activator;
class collisionDetect;
class level5handler;
class Follow_Checkpoints;
class Store_Manager;
class gamePlayPurcheHandler;
class PlaySound;
class GoogleAdMobController;
class SmoothMouseLook;

namespace game {

/// Why a mission failed; the failed dialogue names it (FailureReason).
enum class Cause : int32_t { None = 0, Ground, Water, OffRoute, TooHigh, OutOfTime, RivalWon };

struct Session {
    // ---- the mission flags (Game_Manager's class-level fields) ----
    bool isPause = false;
    bool isComplete = false;
    bool isFailed = false;
    /// 1 at every mission start, current_Level + 1 after a completion (the menu preselects it).
    int32_t current_Level_unlocked = 1;
    /// Cash total in memory ("p_Cash").
    int32_t score = 0;
    /// Energy bars for this mission, 0..10; negative means none.
    int32_t index = 10;
    /// Checkpoint markers collected in this mission; decides the reward.
    int32_t sprite_obj_count = 0;
    /// The player left by the menu, next or continue button.
    bool isLevel_Continue = false;
    /// Why the failure in hand happened: the first rule that failed the flight. None while
    /// flying; a revive taken and a new mission clear it.
    Cause cause = Cause::None;

    /// A failure rule fails the flight: the flag goes up, and the cause is kept unless the
    /// failure in hand already has one (a revive offer that runs out fails the mission for
    /// the reason that raised the offer).
    void fail(Cause why) {
        isFailed = true;
        if (cause == Cause::None) cause = why;
    }

    // ---- the chosen aircraft (Store_Manager::plane_number) ----
    /// Roster slot 0..6 picked in the store; the mission shows that model.
    int32_t plane_number = 0;

    // ---- the single-instance links, each under its class's name ----
    engine::Handle<Game_Manager> gameManager;
    engine::Handle<HeliController> aircraft;
    engine::Handle<plane_activator> roster;
    engine::Handle<collisionDetect> crash;
    engine::Handle<level5handler> level5;
    engine::Handle<Follow_Checkpoints> checkpoints;
    engine::Handle<Store_Manager> store;
    engine::Handle<gamePlayPurcheHandler> boost;
    engine::Handle<PlaySound> sound;
    engine::Handle<GoogleAdMobController> ads;
    engine::Handle<SmoothMouseLook> mouseLook;
};

/// The session of the game in hand.
inline engine::ClassState<Session> session;

// ---- what the aircraft asks of the mission in hand ----
// The mission's behaviours answer (missions/MissionAnswers.cpp); the aircraft knows them
// by these questions only.

/// The crash of this flight stands: no revive has put the aircraft back in the air.
bool crashStands();
/// The aircraft flies again after a revive, until the revive flight is over.
bool reviveFlight();
/// The revive offer is on the screen.
bool reviveOffered();
/// The sea counts as land: the rescue's fade picture of the long flights is up.
bool seaCountsAsLand();

} // namespace game
