/*
 * Clears the saved failure flag at start, since a value left by an earlier flight would stop every
 * turn in update.
 */
#include "aircraft/RotateProperller.h"

#include "engine/prefs/Prefs.h"
#include "game/SavedKeys.h"

void RotateProperller::start() {
    engine::Prefs::setInt(keys::Failed, 0);
}

void RotateProperller::update() {
    if (engine::Prefs::getInt(keys::Failed) != 0) return;
    transform().rotate({0, 0, speed});
}

void RotateProperller::fields(engine::Fields& f) {
    f("speed", speed);
}
