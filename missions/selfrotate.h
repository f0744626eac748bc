// Turns an object about its own z axis at 30 degrees a second of scaled time.
#pragma once

#include "engine/core/Behaviour.h"

class selfrotate : public engine::Behaviour {
    ENGINE_COMPONENT(selfrotate)
public:
    void update() override;
};
