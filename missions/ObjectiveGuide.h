// Where the direction arrow should point: the next checkpoint marker still ahead of the
// aircraft, or, once none is left ahead, the start of the landing zone (and over the zone,
// a point ahead along its centreline); in mission 5, once the timed flight is behind, the
// beacon over the man and then the next race plane. The arrow turns by
// the angle between the aircraft's position and its target's forward axis, so the guide is
// an object of its own whose forward axis it sets each frame to give the arrow the
// objective's bearing: straight up when the objective is dead ahead, tipped toward the
// side to turn to, flat sideways when it lies abeam or behind.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <vector>

class ObjectiveGuide : public engine::Behaviour {
    ENGINE_COMPONENT(ObjectiveGuide)
public:
    // ---- fields, in declaration order ----
    engine::ObjectRef aircraft;
    /// The mission's checkpoint markers in route order.
    std::vector<engine::ObjectRef> markers;
    /// The start and the end of the landing zone on the destination runway: past the start
    /// the arrow leads along the zone's centreline, so it keeps pointing down the runway.
    engine::Vec3 landingStart{};
    engine::Vec3 landingEnd{};
    /// The objective in hand, and its bearing from the nose (degrees, positive to the right).
    engine::Vec3 objective{};
    float bearing = 0;

    // ---- hooks ----
    void update() override;

    void fields(engine::Fields& f) override;

private:
    engine::Vec3 landingObjective(engine::Vec3 at) const;
};
