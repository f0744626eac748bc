// The chase camera on the main camera: trails `distance` behind the aircraft, eases its
// height and heading toward the aircraft's and always looks at it. It runs after every
// update, so it sees the aircraft where the flight has already put it this frame.
//
// The aircraft, level flow, revive and rescue code switch it on and off; switched off it
// leaves the camera where it is.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

class SmoothFollow : public engine::Behaviour {
    ENGINE_COMPONENT(SmoothFollow)
public:
    /// The object followed (the player's aircraft).
    engine::ObjectRef target;
    /// Horizontal distance behind the target, world units.
    float distance = 2.3f;
    /// Height above the target that the camera eases toward, world units.
    float height = 0.6f;
    /// Easing rate of the height, per second.
    float heightDamping = 2;
    /// Easing rate of the heading; half of it is used, per second.
    float rotationDamping = 100;

    void lateUpdate() override;
    void fields(engine::Fields& f) override;
};
