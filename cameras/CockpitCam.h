// The cockpit camera's behaviour: keeps the field of view of the camera on its own
// object within MinFOV..MaxFOV. The flight controller switches it with the cockpit view.
#pragma once

#include "engine/core/Behaviour.h"

class CockpitCam : public engine::Behaviour {
    ENGINE_COMPONENT(CockpitCam)
public:
    /// Vertical field of view limits, degrees.
    float MinFOV = 1;
    float MaxFOV = 179;

    void update() override;
    void fields(engine::Fields& f) override;
};
