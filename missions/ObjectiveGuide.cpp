#include "missions/ObjectiveGuide.h"

#include "missions/destroy_this.h"
#include "missions/level5handler.h"

#include <algorithm>
#include <cmath>

namespace {

using engine::Vec3;

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// Over the landing zone the arrow leads this far ahead along the centreline.
constexpr float kLeadAlongZone = 80;

} // namespace

// Works on the ground plane, so the result keeps the height of landingStart. With a zone 300 long
// and the aircraft 250 along it, min(300, 330) stops the lead at the end.
engine::Vec3 ObjectiveGuide::landingObjective(Vec3 at) const {
    const Vec3 zone = flat(landingEnd - landingStart);
    const float length = zone.length();
    if (length < 1e-3f) return landingStart;
    const Vec3 along = zone / length;
    const float done = engine::dot(flat(at - landingStart), along);
    if (done <= 0) return landingStart;
    return landingStart + along * std::min(length, done + kLeadAlongZone);
}

void ObjectiveGuide::update() {
    if (!aircraft) return;
    const engine::Transform& plane = aircraft->transform();
    const Vec3 at = plane.position();
    const Vec3 ahead = flat(plane.forward());

    // Mission 5's rescue and race lead on past the route: the man, then each race plane.
    const level5handler* l5 = level5handler::instance.get();
    const engine::GameObject* lead = l5 && l5->timedFlightDone() ? l5->objective() : nullptr;
    objective = lead ? lead->transform().position() : landingObjective(at);
    for (const engine::ObjectRef& m : markers) {
        if (lead) break;
        if (!engine::shown(m)) continue;
        const destroy_this* mark = m->get<destroy_this>();
        if (mark && !mark->play_once) continue;
        const Vec3 p = m->transform().position();
        if (engine::dot(flat(p - at), ahead) > 0) {
            objective = p;
            break;
        }
    }
    const Vec3 to = flat(objective - at);
    const Vec3 right{ahead.z, 0, -ahead.x};
    bearing = std::atan2(engine::dot(to, right), engine::dot(to, ahead)) * engine::kRad2Deg;

    // The arrow reads the angle between the aircraft's position and this forward axis,
    // less 90: give it 90 - bearing, within the 0..180 an angle between two vectors has.
    const float len = at.length();
    const Vec3 p = len > 1e-3f ? at / len : Vec3::up();
    Vec3 side = engine::cross(p, Vec3{1, 0, 0});
    if (side.length() < 1e-3f) side = engine::cross(p, Vec3{0, 0, 1});
    side = side.normalized();
    const float angle = std::clamp(90 - bearing, 0.0f, 180.0f) * engine::kDeg2Rad;
    const Vec3 f = p * std::cos(angle) + side * std::sin(angle);
    const Vec3 upHint = std::fabs(engine::dot(f, Vec3::up())) > 0.99f ? Vec3{0, 0, 1} : Vec3::up();
    transform().setRotation(engine::Quat::lookRotation(f, upHint));
}

void ObjectiveGuide::fields(engine::Fields& f) {
    f("aircraft", aircraft);
    f("markers", markers);
    f("landingStart", landingStart);
    f("landingEnd", landingEnd);
    f("objective", objective);
    f("bearing", bearing);
}
