// Moves an aircraft model's ailerons, elevator and rudder with the stick as the pilot
// holds it, a little behind the hand as real surfaces are. Only the model's look: the
// flight itself reads the stick on its own.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

class ControlSurfaces : public engine::Behaviour {
    ENGINE_COMPONENT(ControlSurfaces)
public:
    engine::ObjectRef aileronLeft;
    engine::ObjectRef aileronRight;
    engine::ObjectRef elevator;
    engine::ObjectRef rudder;
    /// Full deflection, degrees.
    float maxAngle = 22;

    void update() override;
    void fields(engine::Fields& f) override;

private:
    float roll_ = 0, pitch_ = 0;
};
