// The aircraft roster and the mission clock of a mission scene.
//
// STAND-IN: only the link and the clock fields the level flow reads; the roster, the
// take-off handling and the clock itself come with the roster work.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

class plane_activator : public engine::Behaviour {
    ENGINE_COMPONENT(plane_activator)
public:
    /// This level is timed: the clock runs and is shown.
    bool isTime_Based = false;
    /// Seconds left on the clock.
    float missionTime = 60;

    static inline engine::Handle<plane_activator> instance;

    void start() override { instance = this; }
    void fields(engine::Fields& f) override;
    static void staticFields(engine::Fields& f);
};
