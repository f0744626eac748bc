// Follows the game's stick: each call of `staring_movement` turns the object about its
// own z axis against the stick's sideways deflection (one degree per unit) and moves it
// along its own z axis by the forward deflection. Nothing calls it on its own; a scene
// event (an animation event, a control) may.
#pragma once

#include "engine/core/Behaviour.h"

class staring_rotation : public engine::Behaviour {
    ENGINE_COMPONENT(staring_rotation)
public:
    void staring_movement();

    void operations(engine::Operations& o) override;
};
