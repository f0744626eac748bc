// The downward water probe under the aircraft. Twice a second it casts a ray straight
// down from its object and caches whether it hit water, which the flight controller
// (stall on water, the floor at height 2) and the brake button read each frame.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ClassState.h"

#include <string_view>

class rayCast : public engine::Behaviour {
    ENGINE_COMPONENT(rayCast)
public:
    /// The class-level fields with their defaults; a new game starts from fresh ones.
    struct State {
        bool isWater = false;
    };
    static inline engine::ClassState<State> state;

    /// The aircraft is over water (cached by the probe twice a second).
    static inline bool& isWater = state.isWater;

    void start() override;

    static void staticFields(engine::Fields& f);

    /// The ray test; public so that tests can run it without waiting half a second.
    void rayTest();
};
