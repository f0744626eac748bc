// The follow camera's behaviour.
//
// STAND-IN: the level flow switches it on and off during the intro; the following itself
// comes with the cameras work.
#pragma once

#include "engine/core/Behaviour.h"

class SmoothFollow : public engine::Behaviour {
    ENGINE_COMPONENT(SmoothFollow)
public:
};
