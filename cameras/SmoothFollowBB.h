// A rigid chase camera: a fixed distance behind the target along its nose, shifted by a
// fixed world offset, looking at the target. Nothing is smoothed.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <cstdint>

class SmoothFollowBB : public engine::Behaviour {
    ENGINE_COMPONENT(SmoothFollowBB)
public:
    engine::ObjectRef target;
    /// Distance behind the target along its forward direction, whole world units.
    int32_t distance = 0;
    /// A world displacement subtracted from the camera position (not angles, whatever
    /// the names say).
    float RotationX = 0;
    float RotationY = 0;
    float RotationZ = 0;

    void lateUpdate() override;
    void fields(engine::Fields& f) override;
};
