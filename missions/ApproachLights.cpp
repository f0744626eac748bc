#include "missions/ApproachLights.h"

#include "engine/render/Render.h"

#include <cmath>

namespace {

// The aircraft's origin rides this high over the runway on its wheels: the angle is the
// wheels' angle, so a touchdown on the point reads as on the path all the way down.
constexpr float kWheelHeight = 2;

} // namespace

const engine::Color ApproachLights::kWhite = engine::Color::rgb(255, 250, 240);
const engine::Color ApproachLights::kRed = engine::Color::rgb(255, 40, 30);

float ApproachLights::lampAngle(size_t i) const {
    const float middle = (static_cast<float>(lamps.size()) - 1) * 0.5f;
    return pathAngle + (static_cast<float>(i) - middle) * lampStep;
}

void ApproachLights::lateUpdate() {
    if (!aircraft) return;
    const engine::Vec3 d = aircraft->transform().position() - touchdown;
    const float across = std::sqrt(d.x * d.x + d.z * d.z);
    elevation = std::atan2(d.y - kWheelHeight, across) * engine::kRad2Deg;
    whiteCount = 0;
    for (size_t i = 0; i < lamps.size(); ++i) {
        const bool white = elevation > lampAngle(i);
        if (white) ++whiteCount;
        if (!lamps[i]) continue;
        if (auto* look = lamps[i]->get<engine::MeshRenderer>()) look->color = white ? kWhite : kRed;
    }
}

void ApproachLights::fields(engine::Fields& f) {
    f("aircraft", aircraft);
    f("lamps", lamps);
    f("touchdown", touchdown);
    f("pathAngle", pathAngle);
    f("lampStep", lampStep);
    f("elevation", elevation);
    f("whiteCount", whiteCount);
}
