// Holds a camera's angles while it is low: at height 20 or below it is set back to the
// angles it started with.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

class CamController : public engine::Behaviour {
    ENGINE_COMPONENT(CamController)
public:
    void start() override;
    void update() override;
    void fields(engine::Fields& f) override;

private:
    engine::Vec3 startPos{};
};
