/*
 * Polls the session's failure cause and writes its sentence into the dialogue's text, holding a
 * copy so an unchanged cause is not written again.
 */
#include "missions/FailureReason.h"

#include "engine/core/GameObject.h"
#include "game/Session.h"

// None and any number outside the enum give an empty string, never null.
const char* FailureReason::textOf(int32_t c) {
    switch (static_cast<Cause>(c)) {
    case Cause::Ground:
        return "You crashed into the ground or scenery.";
    case Cause::Water:
        return "You crashed into the water.";
    case Cause::OffRoute:
        return "You stayed off the route for too long.";
    case Cause::TooHigh:
        return "You flew too high for too long.";
    case Cause::OutOfTime:
        return "You ran out of time.";
    case Cause::RivalWon:
        return "The rival reached the finish first.";
    default:
        return "";
    }
}

void FailureReason::lateUpdate() {
    // The flag alone is not enough: Game_Manager::handleFailure lowers it when it arms the revive
    // offer.
    const bool failing =
        game::session.isFailed || engine::shown(reviveDialogue) || engine::shown(failedDialogue);
    if (!failing) {
        // Flying again after a revive: the next failure has its own cause.
        if (!game::crashStands()) cause = None;
        return;
    }
    // The session keeps the first cause of the failure in hand.
    const int32_t recorded = static_cast<int32_t>(game::session.cause);
    // With both values None the first test still passes, which blanks a line left from an earlier
    // failure.
    if (cause == None || recorded != cause) {
        cause = recorded;
        if (engine::Text* t = reasonText.get()) t->text = textOf(cause);
    }
}

void FailureReason::fields(engine::Fields& f) {
    f("reasonText", reasonText);
    f("failedDialogue", failedDialogue);
    f("reviveDialogue", reviveDialogue);
    f("cause", cause);
}
