#include "missions/LandingQuality.h"

#include "aircraft/FlightReadouts.h"
#include "aircraft/HeliController.h"
#include "engine/platform/Haptics.h"
#include "missions/Game_Manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Wheels off the runway above this height, on it below the second (the gap keeps a
// rolling aircraft from counting touchdowns).
constexpr float kAirborne = 0.6f;
constexpr float kOnRunway = 0.3f;
// Above this height the aircraft is on an approach, not bouncing along the runway.
constexpr float kApproach = 5;
// Sink rates (units per second) up to which a touchdown is smooth, then firm.
constexpr float kSmooth = 1;
constexpr float kFirm = 2;

} // namespace

const char* LandingQuality::wordFor(float sink) {
    if (sink <= kSmooth) return "SMOOTH";
    if (sink <= kFirm) return "FIRM";
    return "HARD";
}

void LandingQuality::lateUpdate() {
    const FlightReadouts* r = readouts.get();
    if (!r) return;
    if (Game_Manager::isComplete) {
        if (written_) return;
        written_ = true;
        if (engine::Text* t = qualityText.get()) {
            if (touchdowns == 0) {
                t->text.clear();
            } else {
                char buf[96];
                std::snprintf(buf, sizeof buf, "TOUCHDOWN %s: sink %.1f /s, %.1f off the centreline",
                              wordFor(touchdownSink), static_cast<double>(touchdownSink),
                              static_cast<double>(centreOffset));
                t->text = buf;
            }
        }
        return;
    }
    written_ = false;
    const float h = r->heightAboveGround;
    if (h > kApproach) {
        // A new approach: earlier touchdowns (a take-off run, a go-around) do not count.
        touchdowns = 0;
        touchdownSink = 0;
    }
    if (h > kAirborne) {
        airborne_ = true;
    } else if (airborne_ && h <= kOnRunway && r->aircraft) {
        // The first touchdown of the landing says where; the hardest one, bounces
        // included, says how.
        airborne_ = false;
        touchdownSink = std::max(touchdownSink, -r->verticalSpeed);
        if (touchdowns++ == 0) {
            // Felt on the wheels: a belly on the ground with the gear up is a crash.
            const HeliController* h = HeliController::instance.get();
            if (h && h->isLandingGear) engine::Haptics::pulse(engine::Haptics::Pulse::Touchdown);
            const engine::Vec3 d = r->aircraft->transform().position() - centreLine;
            const engine::Vec3 axis = centreAxis.normalized();
            const engine::Vec3 across = d - axis * engine::dot(d, axis);
            centreOffset = std::sqrt(across.x * across.x + across.z * across.z);
        }
    }
}

void LandingQuality::fields(engine::Fields& f) {
    f("readouts", readouts);
    f("centreLine", centreLine);
    f("centreAxis", centreAxis);
    f("qualityText", qualityText);
    f("touchdownSink", touchdownSink);
    f("centreOffset", centreOffset);
    f("touchdowns", touchdowns);
}
