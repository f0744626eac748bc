// The first-flight coaching of mission 1: one short prompt at a time, in the order a
// landing needs them (throttle, level flight, gear, the descent toward the lights, the
// flare, the brake), each up until the player has done what it asks. Completing the
// mission once saves that the coaching is done, and it does not come back.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Ui.h"

#include <cstdint>

class HeliController;
class FlightReadouts;
class ApproachLights;

class FirstFlightCoach : public engine::Behaviour {
    ENGINE_COMPONENT(FirstFlightCoach)
public:
    /// FollowPath comes between Descend and Flare: it is the descent once on the path.
    enum Step : int32_t { Throttle = 0, Level, Gear, Descend, Flare, Brake, Done, FollowPath };

    // ---- fields, in declaration order ----
    engine::Handle<HeliController> heli;
    engine::Handle<FlightReadouts> readouts;
    engine::Handle<ApproachLights> lights;
    /// The prompt's box and its text.
    engine::ObjectRef prompt;
    engine::Handle<engine::Text> promptText;
    int32_t step = Throttle;
    /// Seconds the current step's goal has held (the level-flight step wants a steady one).
    float held = 0;
    /// Mission 1 has been completed once: no more prompts.
    bool coachingOver = false;

    static const char* textOf(int32_t step);

    // ---- hooks ----
    void start() override;
    void update() override;

    void fields(engine::Fields& f) override;

private:
    bool stepDone(float dt);
    void showStep();
};
