#include "missions/FirstFlightCoach.h"

#include "aircraft/FlightReadouts.h"
#include "aircraft/HeliController.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/FlightKeys.h"
#include "missions/ApproachLights.h"
#include "missions/Game_Manager.h"

#include <cmath>

namespace {

using engine::Prefs;

// Throttle past the hint's half, so the prompt asks for a real push.
constexpr float kThrottleUp = 0.6f;
// Level: nose within this many degrees and hardly climbing or sinking, for a moment.
constexpr float kLevelPitch = 5;
constexpr float kLevelSink = 1;
constexpr float kLevelFor = 1.5f;
// The descent is done once the runway is close below.
constexpr float kDescendHeight = 12;
// The flare is done when the wheels are on the runway.
constexpr float kTouchdown = 0.3f;
// Stopped enough for the landing to count.
constexpr float kStopped = 0.12f;

} // namespace

const char* FirstFlightCoach::textOf(int32_t s) {
    switch (s) {
    case Throttle:
        return "Push the throttle up for speed";
    case Level:
        return "Keep the nose level with the stick";
    case Gear:
        return "Below 38, lower the gear: tap GEAR";
    case Descend:
        return "Hold height: wait for 2 white, 2 red lights";
    case FollowPath:
        return "Hold the nose down: keep 2 white, 2 red lights";
    case Flare:
        return "Just above the runway, ease the nose up";
    case Brake:
        return "Throttle down and hold BRAKE to stop";
    default:
        return "";
    }
}

void FirstFlightCoach::start() {
    if (Prefs::getInt(keys::firstFlightDone) == 1) {
        coachingOver = true;
        step = Done;
    }
    showStep();
}

void FirstFlightCoach::update() {
    if (coachingOver) return;
    if (Game_Manager::isComplete) {
        Prefs::setInt(keys::firstFlightDone, 1);
        coachingOver = true;
        step = Done;
        showStep();
        return;
    }
    if (step == Done || Game_Manager::isFailed || Game_Manager::isPause) return;
    if (stepDone(engine::Time::deltaTime)) {
        step = step == FollowPath ? static_cast<int32_t>(Flare) : step + 1;
        held = 0;
        showStep();
    }
}

bool FirstFlightCoach::stepDone(float dt) {
    const HeliController* h = heli.get();
    const FlightReadouts* r = readouts.get();
    if (!h || !r) return false;
    switch (step) {
    case Throttle:
        return h->Throttle && h->Throttle->value >= kThrottleUp;
    case Level: {
        const bool level = std::fabs(engine::DeltaAngle(0, h->rot.x)) < kLevelPitch &&
                           std::fabs(r->verticalSpeed) < kLevelSink;
        held = level ? held + dt : 0;
        return held >= kLevelFor;
    }
    case Gear:
        return h->isLandingGear;
    case Descend:
        // On the path, or already above it (a fast approach gets there before the gear is
        // down): now down it, keeping the lights half and half.
        if (lights && lights->whiteCount >= 2) {
            step = FollowPath;
            showStep();
            return false;
        }
        return r->heightAboveGround < kDescendHeight;
    case FollowPath:
        return r->heightAboveGround < kDescendHeight;
    case Flare:
        return r->heightAboveGround < kTouchdown;
    case Brake:
        return h->speed < kStopped;
    default:
        return false;
    }
}

void FirstFlightCoach::showStep() {
    engine::show(prompt, step != Done);
    if (engine::Text* t = promptText.get()) t->text = textOf(step);
}

void FirstFlightCoach::fields(engine::Fields& f) {
    f("heli", heli);
    f("readouts", readouts);
    f("lights", lights);
    f("prompt", prompt);
    f("promptText", promptText);
    f("step", step);
    f("held", held);
    f("coachingOver", coachingOver);
}
