/*
 * Each frame reads the aircraft's position, then rewrites the arrow's z angle for each target that
 * is set.
 */
#include "aircraft/indictorDir.h"

void indictorDir::update() {
    if (!player_obj) return;
    player = player_obj->transform().position();
    for (const engine::ObjectRef& target : targets) {
        if (!target) continue;
        angleVal = engine::angleBetween(player, target->transform().forward());
        engine::Vec3 e = transform().localEulerAngles();
        // A right angle is the arrow's zero: 90 gives 0, 120 gives 30.
        e.z = angleVal - 90;
        transform().setLocalEulerAngles(e);
    }
}

void indictorDir::fields(engine::Fields& f) {
    f("targets", targets);
    f("player_obj", player_obj);
    f("player", player);
    f("angleVal", angleVal);
}
