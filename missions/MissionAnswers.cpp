// The mission's answers to what the aircraft asks of it (game/Session.h).
#include "engine/core/GameObject.h"
#include "game/Session.h"
#include "missions/Game_Manager.h"
#include "missions/collisionDetect.h"
#include "missions/getPosition.h"
#include "missions/level5handler.h"

namespace game {

// Stays true once the crash timer has run out: that timer disables the behaviour but leaves
// planeCrash set.
bool crashStands() {
    const collisionDetect* crash = collisionDetect::instance.get();
    return crash && crash->planeCrash;
}

bool reviveFlight() {
    const getPosition* revive = getPosition::instance1.get();
    return revive && revive->isRevive;
}

bool reviveOffered() {
    const Game_Manager* gm = Game_Manager::instance.get();
    return gm && engine::shown(gm->reviveDlg);
}

// Tests activeInHierarchy, so an image under a hidden parent does not count; with no level5handler
// or no image the answer is false.
bool seaCountsAsLand() {
    const level5handler* l5 = level5handler::instance.get();
    return l5 && l5->fadingImg && l5->fadingImg->activeInHierarchy();
}

} // namespace game
