// A checkpoint marker: a trigger volume that the player's aircraft collects once. It adds
// to the mission's reward count, turns green, stops taking part in physics, reveals the
// next marker of the chain and goes a tenth of a second later.
//
// The green goes on the first mesh renderer found on the marker's object or, when the
// object has none, on its children (depth first, in child order): that is what draws the
// marker. The box collider switched off is the one on the marker's own object.
#pragma once

#include "engine/core/Behaviour.h"

#include <cstdint>

class destroy_this : public engine::Behaviour {
    ENGINE_COMPONENT(destroy_this)
public:
    // ---- fields, in declaration order ----
    /// This marker's number in the chain of Follow_Checkpoints.
    int32_t this_number = 0;
    /// Not collected yet.
    bool play_once = true;

    // ---- hooks ----
    void onTriggerEnter(engine::Collider& other) override;

    void fields(engine::Fields& f) override;

private:
    void destroy_this_obj();
};
