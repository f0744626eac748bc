/*
 * Shows a prompt while the aircraft sits slow on the ground near its landing zone but outside it.
 * Each update checks the flight's state, then gear, height, speed and position, and the outcome
 * drives the slowFor timer that decides whether the prompt is visible.
 */
#include "missions/TaxiPrompt.h"

#include "aircraft/HeliController.h"
#include "aircraft/rayCast.h"
#include "engine/core/Time.h"
#include "missions/Game_Manager.h"

#include <cmath>

namespace {

// On the runway with the gear down the flight holds the aircraft at height 2; the brake
// button shows below this.
constexpr float kOnGround = 2.1f;

// The margin widens the box on every side: a size of 40 with margin 150 reaches 170 from the
// centre.
bool within(engine::Vec3 p, engine::Vec3 centre, engine::Vec3 size, float margin) {
    return std::fabs(p.x - centre.x) <= size.x * 0.5f + margin &&
           std::fabs(p.z - centre.z) <= size.z * 0.5f + margin;
}

} // namespace

bool TaxiPrompt::inZone(engine::Vec3 p) const {
    return within(p, zoneCentre, zoneSize, 0);
}

bool TaxiPrompt::nearZone(engine::Vec3 p) const {
    return within(p, zoneCentre, zoneSize, kNear);
}

void TaxiPrompt::start() {
    if (engine::Text* t = promptText.get()) t->text = kText;
    engine::show(prompt, false);
}

void TaxiPrompt::update() {
    const HeliController* h = heli.get();
    bool stuck = false;
    if (h && h->isActiveAndEnabled() && !Game_Manager::isComplete && !Game_Manager::isFailed &&
        !Game_Manager::isPause && h->islanded_Success) {
        const engine::Vec3 at = h->transform().position();
        const bool onGround = h->isLandingGear && at.y < kOnGround && !rayCast::isWater;
        stuck = onGround && h->speed <= kSlow && !inZone(at) && nearZone(at);
    }
    // One frame that fails the test, a pause included, clears the count, so the full kSlowFor must
    // pass again.
    slowFor = stuck ? slowFor + engine::Time::deltaTime : 0;
    const bool show = stuck && slowFor >= kSlowFor;
    if (engine::shown(prompt) != show) engine::show(prompt, show);
}

void TaxiPrompt::fields(engine::Fields& f) {
    f("heli", heli);
    f("zoneCentre", zoneCentre);
    f("zoneSize", zoneSize);
    f("prompt", prompt);
    f("promptText", promptText);
    f("slowFor", slowFor);
}
