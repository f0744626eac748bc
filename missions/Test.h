// A development probe: writes the three input axes to the debug log every frame. It is
// registered for scenes and scripts but placed in none.
#pragma once

#include "engine/core/Behaviour.h"

class Test : public engine::Behaviour {
    ENGINE_COMPONENT(Test)
public:
    void update() override;
};
