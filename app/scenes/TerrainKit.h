// The land round a place: a patchwork of fields with hedgerows, forest patches, roads and a
// small town by each airport, and hills rising beyond the ground anyone flies over. All of
// it is dressing: no colliders, flat at the ground's own height wherever the game's rules
// meet the ground, and a handful of draws (the ground in tiles, the woods, the towns).
#pragma once

#include "app/scenes/ShapeKit.h"

#include <vector>

namespace app::kit {

/// A rectangle on the ground, x and z.
struct Area {
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    Area grown(float by) const { return {x0 - by, z0 - by, x1 + by, z1 + by}; }
    bool contains(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
    /// How far (x, z) lies outside, 0 inside.
    float distance(float x, float z) const;
    void include(const Area& a);
};

struct TerrainDef {
    Vec3 centre{};             ///< of the whole ground (y: its top)
    float halfSize = 3000;     ///< of the square it covers
    float cell = 120;          ///< the side of one field
    Area flat{};               ///< the ground anyone flies over: flat, at y = centre.y
    Area detail{};             ///< where fields and woods are drawn in full (empty: all of `flat`)
    std::vector<Area> clear{}; ///< runways, zones, the route: nothing stands on it
    std::vector<Area> mown{};  ///< round the runways: plain grass, no crops
    std::vector<Area> water{}; ///< lakes and sea: nothing on the bed under them
    std::vector<Vec3> towns{}; ///< houses round each of these
    Color grass = Color::rgb(96, 150, 72);
    float hillHeight = 170;
    bool night = false;
};

/// Builds the land under `parent`; returns the number of draws it adds.
int buildTerrain(engine::World& w, GameObject& parent, const TerrainDef& d);

/// A sheet of water as a fine grid for its moving sheen, with foam along its edges; it lies
/// on the water object's own mesh place (size `size`, centred on it).
engine::MeshDataPtr waterSheet(Vec3 size, Color color);

/// A few white clouds far off in the sky, one draw: `count` of them in a ring of radius
/// `radius` round `centre` at about height `height`.
void addSkyClouds(engine::World& w, GameObject& parent, Vec3 centre, float radius, float height, int count,
                  Color color);

} // namespace app::kit
