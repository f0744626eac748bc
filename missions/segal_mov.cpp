#include "missions/segal_mov.h"

#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/SavedKeys.h"
#include "game/Session.h"

namespace {

// World units per scaled second.
constexpr float kFlightSpeed = 5;
constexpr int32_t kAircraftCount = 7;

} // namespace

void segal_mov::start() {
    const int32_t n = game::session.plane_number;
    if (n >= 0 && n < kAircraftCount && static_cast<size_t>(n) < target_obj.size())
        target = target_obj[static_cast<size_t>(n)];
    mov = engine::Prefs::getInt(keys::health_Index) > 0;
}

void segal_mov::update() {
    // A target point the scene left out (or that has gone) holds the seagull where it is.
    if (!mov || !target) return;
    engine::Transform& t = transform();
    t.setPosition(engine::moveTowards(t.position(), target->transform().position(),
                                      engine::Time::deltaTime * kFlightSpeed));
}

void segal_mov::fields(engine::Fields& f) {
    f("target_obj", target_obj);
    f("target", target);
    f("mov", mov);
}
