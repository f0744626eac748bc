/*
 * Works out why a mission failed from state that other classes leave behind, and writes it on the
 * failed dialogue. Late in each frame lateUpdate looks for a sign of failure, has readCause pick
 * the cause, and holds it in `cause` so that later changes to the marks cannot replace it.
 */
#include "missions/FailureReason.h"

#include "aircraft/HeliController.h"
#include "aircraft/plane_activator.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/scenes/Scenes.h"
#include "missions/Game_Manager.h"
#include "missions/collisionDetect.h"

namespace {

// The rival's last waypoint before the finish: past it the race is lost.
constexpr int kRivalFinish = 46;

} // namespace

const char* FailureReason::textOf(int32_t c) {
    switch (c) {
    case Ground:
        return "You crashed into the ground or scenery.";
    case Water:
        return "You crashed into the water.";
    case OffRoute:
        return "You stayed off the route for too long.";
    case TooHigh:
        return "You flew too high for too long.";
    case OutOfTime:
        return "You ran out of time.";
    case RivalWon:
        return "The rival reached the finish first.";
    default:
        return "";
    }
}

int32_t FailureReason::readCause() {
    // The order of these tests is the priority when several marks stand: a crash with the clock
    // already below zero still reads as Ground or Water.
    if (const collisionDetect* crash = collisionDetect::instance.get(); crash && crash->planeCrash)
        return collisionDetect::isWaterDetected ? Water : Ground;
    // A clock at exactly 0, or one switched off, does not count as out of time.
    if (const plane_activator* clock = plane_activator::instance.get();
        clock && clock->isTime_Based && clock->missionTime < 0)
        return OutOfTime;
    if (engine::SceneManager::activeSceneName() == "Level5") {
        if (!rival_) rival_ = engine::world().findObjectOfType<engine::WaypointMover>(true);
        // Waypoint 46 is still in the race; 47 is the first that loses it.
        if (rival_ && rival_->currentWaypoint() > kRivalFinish) return RivalWon;
    }
    if (const HeliController* h = HeliController::instance.get(); h && h->failDelay) {
        // The altitude countdown runs only while above the limit; the off-route volumes'
        // countdown and the distance rule fail at any height.
        const float height = h->aircraft_obj ? h->aircraft_obj->transform().position().y : 0;
        // failDelay alone does not tell the rules apart: a spent countdown above the limit gives
        // TooHigh, the same countdown at or below it OffRoute.
        if (HeliController::count_down <= 0 && height > static_cast<float>(h->alitude_limit_val))
            return TooHigh;
        return OffRoute;
    }
    // None leaves the cause open, so lateUpdate reads the marks again next frame while the failure
    // lasts.
    return None;
}

void FailureReason::lateUpdate() {
    const bool failing =
        Game_Manager::isFailed || engine::shown(reviveDialogue) || engine::shown(failedDialogue);
    if (!failing) {
        const collisionDetect* crash = collisionDetect::instance.get();
        // Flying again after a revive: the next failure has its own cause.
        if (!(crash && crash->planeCrash)) cause = None;
        return;
    }
    if (cause == None) {
        cause = readCause();
        if (engine::Text* t = reasonText.get()) t->text = textOf(cause);
    }
}

void FailureReason::fields(engine::Fields& f) {
    f("reasonText", reasonText);
    f("failedDialogue", failedDialogue);
    f("reviveDialogue", reviveDialogue);
    f("cause", cause);
}
