// Turns a propeller or rotor about its own z axis a fixed angle per frame, until the
// aircraft crashes (the saved "Failed" becomes non-zero).
#pragma once

#include "engine/core/Behaviour.h"

class RotateProperller : public engine::Behaviour {
    ENGINE_COMPONENT(RotateProperller)
public:
    /// Degrees per frame.
    float speed = 0;

    void start() override;
    void update() override;
    void fields(engine::Fields& f) override;
};
