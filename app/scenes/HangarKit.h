// The menu's airfield: an apron in front of an open hangar (doors slid aside, roof trusses
// and lamps inside), a tug, a fuel truck, cones and floodlight masts round the aircraft on
// show, and the runway, fields and hills beyond. Dressing only: nothing here has a
// collider or a behaviour.
#pragma once

#include "app/scenes/ShapeKit.h"

#include <vector>

namespace app::kit {

/// One apron with its hangar, the aircraft standing at `at` (its wheels at y `floorY`),
/// the hangar's doors `hangarAhead` units beyond it along +z.
struct HangarSiteDef {
    Vec3 at{};
    float floorY = -0.4f;
    float hangarAhead = 40;
    /// A round plinth the aircraft stands on, this tall above the apron (0: none).
    float plinth = 0;
    /// The store's aircraft (kAircraftLooks) parked inside the hangar; -1 none.
    int parked = -1;
};
void buildHangarSite(engine::World& w, GameObject& parent, const HangarSiteDef& d);

/// The land round the sites: grass, the runway beyond them along x at z `runwayZ`, a
/// taxiway to each site, fields and hills; with a few clouds over it.
void buildMenuAirfield(engine::World& w, GameObject& parent, const std::vector<Vec3>& sites, float floorY,
                       float runwayZ);

} // namespace app::kit
