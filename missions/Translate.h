// Spins and drifts an object by fixed steps every frame, about and along its own axes.
// The steps are per frame, not per second: the motion follows the frame rate and does not
// stop at time scale 0.
#pragma once

#include "engine/core/Behaviour.h"

class Translate : public engine::Behaviour {
    ENGINE_COMPONENT(Translate)
public:
    // ---- fields, in declaration order ----
    /// Degrees per frame about the object's own axes.
    float RotationSpeedX = 0, RotationSpeedY = 0, RotationSpeedZ = 0;
    /// World units per frame along the object's own axes (after the turn).
    float TranslationSpeedX = 0, TranslationSpeedY = 0, TranslationSpeedZ = 0;

    // ---- hooks ----
    void update() override;

    void fields(engine::Fields& f) override;
};
