// The downward water probe under the aircraft.
//
// STAND-IN: only the class-level flag the flight controller reads; the probe itself comes
// with the instruments.
#pragma once

#include "engine/core/Behaviour.h"

class rayCast : public engine::Behaviour {
    ENGINE_COMPONENT(rayCast)
public:
    /// The aircraft is over water (cached by the probe twice a second).
    static inline bool isWater = false;

    static void staticFields(engine::Fields& f);
};
