// A rigid lead camera: a fixed distance ahead of the target along its nose and 7 units
// lower, looking back at the target.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <cstdint>

class SmoothFollowBB1 : public engine::Behaviour {
    ENGINE_COMPONENT(SmoothFollowBB1)
public:
    engine::ObjectRef target;
    /// Distance ahead of the target along its forward direction, whole world units.
    int32_t distance = 0;

    void lateUpdate() override;
    void fields(engine::Fields& f) override;
};
