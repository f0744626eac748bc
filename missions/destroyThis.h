// Removes its object 6 seconds (scaled) after it starts: smoke puffs, splashes and other
// passing scenery.
#pragma once

#include "engine/core/Behaviour.h"

class destroyThis : public engine::Behaviour {
    ENGINE_COMPONENT(destroyThis)
public:
    void start() override;
};
