// Turns its object a fixed angle per frame about one of its own axes (the first of x, y,
// z that is set), until the aircraft crashes (the saved "Failed" becomes non-zero).
#pragma once

#include "engine/core/Behaviour.h"

class Rotate_propeller_new : public engine::Behaviour {
    ENGINE_COMPONENT(Rotate_propeller_new)
public:
    /// Degrees per frame.
    float speed_Rot = 0;
    bool x = false;
    bool y = false;
    bool z = false;

    void start() override;
    void update() override;
    void fields(engine::Fields& f) override;
};
