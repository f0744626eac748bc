// The cockpit camera's behaviour.
//
// STAND-IN: the flight controller switches it on and off with the cockpit view; what it
// does while on comes with the cameras work.
#pragma once

#include "engine/core/Behaviour.h"

class CockpitCam : public engine::Behaviour {
    ENGINE_COMPONENT(CockpitCam)
public:
};
