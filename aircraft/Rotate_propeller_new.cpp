/*
 * Turns the object while the saved failure flag is zero; start clears it, or an old failure would
 * hold the object still. With no axis set nothing turns.
 */
#include "aircraft/Rotate_propeller_new.h"

#include "engine/prefs/Prefs.h"
#include "game/SavedKeys.h"

void Rotate_propeller_new::start() {
    engine::Prefs::setInt(keys::Failed, 0);
}

void Rotate_propeller_new::update() {
    if (engine::Prefs::getInt(keys::Failed) != 0) return;
    if (x)
        transform().rotate({speed_Rot, 0, 0});
    else if (y)
        transform().rotate({0, speed_Rot, 0});
    else if (z)
        transform().rotate({0, 0, speed_Rot});
}

void Rotate_propeller_new::fields(engine::Fields& f) {
    f("speed_Rot", speed_Rot);
    f("x", x);
    f("y", y);
    f("z", z);
}
