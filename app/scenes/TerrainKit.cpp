#include "app/scenes/TerrainKit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace app::kit {

namespace {

/// A number in [0, 1) that depends only on (a, b, salt): the land looks scattered, but the
/// game's own random numbers are never drawn for it.
float hash01(int a, int b, int salt = 0) {
    // Unsigned arithmetic wraps by definition, so negative cell numbers are fine here. Each kind
    // of choice passes its own salt; sharing one ties two choices together.
    uint32_t h = static_cast<uint32_t>(a) * 0x8da6b343u ^ static_cast<uint32_t>(b) * 0xd8163841u ^
                 static_cast<uint32_t>(salt) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Only 24 bits are kept because a float holds those exactly: the largest result stays just
    // below 1 and never rounds up to it, which the index sums below count on.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

// Outside 0 to 1, t is held at the nearer end, and callers such as waterSheet lean on that. The
// result is opaque whatever alpha came in.
Color mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// True when the point lies in one of the areas widened by margin on all four sides; the edge
// itself counts as inside. An empty list gives false.
bool inAny(const std::vector<Area>& areas, float x, float z, float margin) {
    for (const Area& a : areas)
        if (a.grown(margin).contains(x, z)) return true;
    return false;
}

// The colours of one build. The array sizes are repeated as plain 6 and 3 where a hash picks an
// index, so a new entry needs those places changed too.
struct Palette {
    Color fields[6];
    Color forest, forestDark, hill, rock, road, roofs[3], walls[3], window;
    float nightDim = 1;
};

Palette paletteFor(const TerrainDef& d) {
    const Color g = d.grass;
    Palette p;
    // Crops read as the same land in other colours: fresh and dark green, wheat, ploughed
    // earth, a mown meadow.
    p.fields[0] = g;
    p.fields[1] = shade(g, 0.12f);
    p.fields[2] = mix(g, Color::rgb(196, 176, 92), 0.62f);
    p.fields[3] = mix(g, Color::rgb(128, 100, 70), 0.55f);
    p.fields[4] = shade(mix(g, Color::rgb(60, 110, 50), 0.5f), -0.08f);
    p.fields[5] = mix(g, Color::rgb(170, 180, 90), 0.4f);
    // The land's tints start from the grass, so another grass colour shifts woods, hills, rock and
    // road with it. Roofs, walls and windows are fixed colours.
    p.forest = mix(g, Color::rgb(34, 84, 44), 0.75f);
    p.forestDark = shade(p.forest, -0.25f);
    p.hill = mix(g, Color::rgb(84, 120, 70), 0.5f);
    p.rock = mix(g, Color::rgb(128, 122, 112), 0.7f);
    p.road = mix(g, Color::rgb(74, 74, 78), 0.85f);
    p.roofs[0] = Color::rgb(176, 74, 58);
    p.roofs[1] = Color::rgb(92, 96, 110);
    p.roofs[2] = Color::rgb(150, 96, 66);
    p.walls[0] = Color::rgb(232, 226, 212);
    p.walls[1] = Color::rgb(214, 200, 170);
    p.walls[2] = Color::rgb(200, 208, 214);
    p.window = Color::rgb(255, 214, 120);
    if (d.night) {
        // The night's own light does the dimming; the land keeps its pattern, a little flatter.
        for (Color& c : p.fields) c = mix(c, g, 0.5f);
        // Walls are darkened by themselves, since they are not mixed from the grass; the windows
        // keep their full colour and stand out.
        for (Color& c : p.walls) c = shade(c, -0.35f);
    }
    return p;
}

/// Height of the hills at distance `out` beyond the flat ground.
float hillAt(float x, float z, float out, float top) {
    // The first 120 units past the flat ground stay level too, so the land does not start to climb
    // right at its edge.
    if (out <= 120) return 0;
    // Goes from 0 at 120 units out to 1 at 820, and stays 1 beyond.
    const float rise = std::clamp((out - 120) / 700, 0.0f, 1.0f);
    // Two slow waves of different length keep the skyline from repeating visibly. The sum runs
    // from 0.1 to 1.0, and the bumps add or take at most 0.12.
    const float ridge = 0.55f + 0.25f * std::sin(x * 0.0031f + 1.3f) * std::cos(z * 0.0027f - 0.4f) +
                        0.2f * std::sin((x + z) * 0.0071f);
    const float bumps = 0.12f * std::sin(x * 0.013f) * std::sin(z * 0.011f + 0.7f);
    // The cubic in rise starts and ends with no slope, so the hills leave the plain without a
    // crease: 470 units out, rise is 0.5 and so is the factor. The floor of 0.15 keeps a valley
    // from sinking to the plain; with top 170, far hills stand between 25.5 and about 190.
    return top * rise * rise * (3 - 2 * rise) * std::max(0.15f, ridge + bumps);
}

/// A conifer seen from the air: a crown and no trunk, four faces round, open underneath.
void addTree(Shape& s, Vec3 at, float height, float radius, Color crown) {
    s.cone(at + Vec3{0, height * 0.12f, 0}, at + Vec3{0, height, 0}, radius, 0, 4, crown, 0, true);
}

/// Shapes for things scattered over the land, one per tile so that the renderer can leave
/// out the tiles behind the camera.
class Scatter {
public:
    Scatter(float x0, float z0, float tile) : x0_(x0), z0_(z0), tile_(tile) {}
    /// The shape of the tile holding (x, z), and the point its own units start from.
    Shape& at(float x, float z, Vec3& origin) {
        const int i = static_cast<int>(std::floor((x - x0_) / tile_)),
                  j = static_cast<int>(std::floor((z - z0_) / tile_));
        origin = {x0_ + (static_cast<float>(i) + 0.5f) * tile_, 0,
                  z0_ + (static_cast<float>(j) + 0.5f) * tile_};
        return tiles_[{i, j}];
    }
    int build(engine::World& w, GameObject& parent) {
        int n = 0;
        for (auto& [key, shape] : tiles_) {
            if (shape.empty()) continue;
            // Trees, farms and towns: none as tall as the hills behind them.
            shape.groundCover();
            const Vec3 o{x0_ + (static_cast<float>(key.first) + 0.5f) * tile_, 0,
                         z0_ + (static_cast<float>(key.second) + 0.5f) * tile_};
            addShape(w, {.name = "woods", .parent = &parent, .position = o, .shape = shape.done()});
            ++n;
        }
        return n;
    }

private:
    float x0_, z0_, tile_;
    std::map<std::pair<int, int>, Shape> tiles_;
};

void addHouse(Shape& s, Vec3 at, float yaw, float w, float l, float h, Color wall, Color roof, bool night,
              Color window) {
    s.place(at, {0, yaw, 0});
    // The walls: the floor stands on the ground and the roof's eaves hide the top.
    s.box({0, h * 0.5f, 0}, {w, h, l}, wall, 0, true);
    // A gable roof along the house's length.
    const float e = 0.5f; // eaves overhang
    const Vec3 k[8] = {{-w * 0.5f - e, h, -l * 0.5f - e},      {w * 0.5f + e, h, -l * 0.5f - e},
                       {w * 0.5f + e, h, l * 0.5f + e},        {-w * 0.5f - e, h, l * 0.5f + e},
                       {-0.05f, h + w * 0.45f, -l * 0.5f - e}, {0.05f, h + w * 0.45f, -l * 0.5f - e},
                       {0.05f, h + w * 0.45f, l * 0.5f + e},   {-0.05f, h + w * 0.45f, l * 0.5f + e}};
    s.block(k, roof);
    if (night)
        for (float side : {-1.0f, 1.0f})
            for (float z : {-l * 0.25f, l * 0.25f}) {
                // A lit pane standing a little out of the wall; from where its thin edges
                // are under half a pixel, its outer face alone.
                const Vec3 c{side * (w * 0.5f + 0.02f), h * 0.55f, z}, size{0.05f, 1.1f, 1.3f};
                const Vec3 k = size * 0.5f;
                s.detail(engine::MeshData::kNear, 0.5f / size.x);
                s.box(c, size, window, 1);
                s.detail(engine::MeshData::kFar);
                const float x = side > 0 ? c.x + k.x : c.x - k.x;
                s.quad({x, c.y - k.y, c.z - k.z}, {x, c.y + k.y, c.z - k.z}, {x, c.y + k.y, c.z + k.z},
                       {x, c.y - k.y, c.z + k.z}, {0, c.y, c.z}, window, 1);
                s.detail(engine::MeshData::kEverywhere);
            }
    s.place();
}

} // namespace

// On each axis at most one of the two differences is positive, and neither is between the edges.
// For an area from 0 to 10 both ways, the point (13, 14) gives 3 and 4, so 5.
float Area::distance(float x, float z) const {
    const float dx = std::max({x0 - x, 0.0f, x - x1});
    const float dz = std::max({z0 - z, 0.0f, z - z1});
    return std::sqrt(dx * dx + dz * dz);
}

// Grows to the smallest rectangle that holds both. A default Area is a point at (0, 0), not an
// empty one, so start from a real area or the result will reach to the world's origin.
void Area::include(const Area& a) {
    x0 = std::min(x0, a.x0);
    z0 = std::min(z0, a.z0);
    x1 = std::max(x1, a.x1);
    z1 = std::max(z1, a.z1);
}

// d.cell must be above 0, as the grids are divided by it. The passes after the hills share one
// Scatter, which has to be built last.
int buildTerrain(engine::World& w, GameObject& parent, const TerrainDef& d) {
    const Palette pal = paletteFor(d);
    const float y0 = d.centre.y;
    int draws = 0;
    // The flat ground snapped to whole hill cells, so the two grids meet on cell corners.
    const float big = d.cell * 3;
    // Snapping is to multiples counted from the world's origin, not from d.centre. With 360, -500
    // goes down to -720 and 500 goes up to 720, so an area only ever grows.
    const auto snapDown = [&](float v) { return std::floor(v / big) * big; };
    const auto snapUp = [&](float v) { return std::ceil(v / big) * big; };
    const Area flat{snapDown(d.flat.x0), snapDown(d.flat.z0), snapUp(d.flat.x1), snapUp(d.flat.z1)};
    // Fields, hedges and woods only where anyone looks at them closely; beyond, the flat
    // ground is the coarse grid of the hills, in the colours of the crops.
    Area near = d.detail.x1 > d.detail.x0 ? d.detail : d.flat;
    // Clipped to the flat ground, because fields are drawn level and would cut through the hills.
    // If the two do not overlap, the cell counts come out at 0 or less, no field is drawn, and the
    // coarse grid covers everything.
    near = {std::max(snapDown(near.x0), flat.x0), std::max(snapDown(near.z0), flat.z0),
            std::min(snapUp(near.x1), flat.x1), std::min(snapUp(near.z1), flat.z1)};
    const Area all{snapDown(d.centre.x - d.halfSize), snapDown(d.centre.z - d.halfSize),
                   snapUp(d.centre.x + d.halfSize), snapUp(d.centre.z + d.halfSize)};

    // Fields: each cell split in two strips, along x or z, of two crops. Tiles of 8 x 8 cells
    // are drawn (and culled) apart.
    const int cellsX = static_cast<int>(std::lround((near.x1 - near.x0) / d.cell));
    const int cellsZ = static_cast<int>(std::lround((near.z1 - near.z0) / d.cell));
    constexpr int kTile = 8;
    for (int tz = 0; tz < cellsZ; tz += kTile)
        for (int tx = 0; tx < cellsX; tx += kTile) {
            Shape s;
            // The middle of a full tile, even when the last one in a row is cut short by the edge
            // of the area.
            const Vec3 origin{near.x0 + (static_cast<float>(tx) + kTile * 0.5f) * d.cell, y0,
                              near.z0 + (static_cast<float>(tz) + kTile * 0.5f) * d.cell};
            for (int j = tz; j < std::min(cellsZ, tz + kTile); ++j)
                for (int i = tx; i < std::min(cellsX, tx + kTile); ++i) {
                    const float x0 = near.x0 + static_cast<float>(i) * d.cell,
                                z0 = near.z0 + static_cast<float>(j) * d.cell;
                    // World cell numbers, not i and j: a field keeps its crops when the detailed
                    // area is moved or resized.
                    const int gi = static_cast<int>(std::floor(x0 / d.cell)),
                              gj = static_cast<int>(std::floor(z0 / d.cell));
                    // A field counts as mown when its middle is inside a mown area or within 0.3
                    // of a cell of it, 36 units by default.
                    const bool mown = inAny(d.mown, x0 + d.cell * 0.5f, z0 + d.cell * 0.5f, d.cell * 0.3f);
                    // The split falls between 0.3 and 0.7 of the cell, so neither strip is a
                    // sliver: 36 to 84 units of 120.
                    const float cut = 0.3f + 0.4f * hash01(gi, gj, 1);
                    const bool alongX = hash01(gi, gj, 2) < 0.5f;
                    // A hash of 0.5 gives 3, and one just below 1 gives 5. Both strips may draw
                    // the same crop, and the field then looks undivided.
                    Color a = pal.fields[static_cast<int>(hash01(gi, gj, 3) * 6) % 6];
                    Color b = pal.fields[static_cast<int>(hash01(gi, gj, 4) * 6) % 6];
                    // One colour for both strips hides the split; it strays at most 0.02 from the
                    // grass, just enough to tell mown cells apart.
                    if (mown) a = b = shade(d.grass, 0.04f * (hash01(gi, gj, 5) - 0.5f));
                    // Corners in the tile's own units: its object stands at the origin's x and z.
                    const Vec3 o{origin.x, 0, origin.z};
                    auto rect = [&](float ax, float az, float bx, float bz, Color c) {
                        s.quad(Vec3{ax, y0, az} - o, Vec3{bx, y0, az} - o, Vec3{bx, y0, bz} - o,
                               Vec3{ax, y0, bz} - o, Vec3{(ax + bx) * 0.5f, y0 - 10, (az + bz) * 0.5f} - o,
                               c);
                    };
                    const float x1 = x0 + d.cell, z1 = z0 + d.cell;
                    // Hedgerows along some of the field's west and south edges.
                    if (!mown) {
                        const Color hedge = shade(pal.forest, -0.1f);
                        // Hedges are flat strips 2.4 wide, lifted 0.03 so they do not flicker
                        // against the field in the same plane. Sand lies at 0.04 and streets at
                        // 0.05, so the layers stay apart where they cross.
                        const float hy = y0 + 0.03f, hw = 1.2f;
                        const Vec3 under{x0 + 10, y0 - 10, z0 + 10};
                        // Each field draws only its x0 and z0 edges, so an edge shared by two
                        // fields gets one hedge. The clear areas are tested at the edge's middle
                        // alone. The trees further down repeat this salt and limit to find the
                        // hedge again.
                        if (hash01(gi, gj, 6) < 0.55f && !inAny(d.clear, (x0 + x1) * 0.5f, z0, 0))
                            s.quad(Vec3{x0, hy, z0 - hw} - o, Vec3{x1, hy, z0 - hw} - o,
                                   Vec3{x1, hy, z0 + hw} - o, Vec3{x0, hy, z0 + hw} - o, under - o, hedge);
                        if (hash01(gi, gj, 7) < 0.55f && !inAny(d.clear, x0, (z0 + z1) * 0.5f, 0))
                            s.quad(Vec3{x0 - hw, hy, z0} - o, Vec3{x0 + hw, hy, z0} - o,
                                   Vec3{x0 + hw, hy, z1} - o, Vec3{x0 - hw, hy, z1} - o, under - o, hedge);
                    }
                    if (alongX) {
                        const float zc = z0 + d.cell * cut;
                        rect(x0, z0, x1, zc, a);
                        rect(x0, zc, x1, z1, b);
                    } else {
                        const float xc = x0 + d.cell * cut;
                        rect(x0, z0, xc, z1, a);
                        rect(xc, z0, x1, z1, b);
                    }
                }
            // No test for an empty shape is needed: the loops enter a tile only when it holds at
            // least one field.
            addShape(w, {.name = "fields",
                         .parent = &parent,
                         .position = {origin.x, 0, origin.z},
                         .shape = s.done()});
            ++draws;
        }

    // Hills all round, in tiles too; their woods and bare tops are painted on.
    const int hx = static_cast<int>(std::lround((all.x1 - all.x0) / big));
    const int hz = static_cast<int>(std::lround((all.z1 - all.z0) / big));
    // Depends on the world position alone, so cells and tiles that share a corner get the same
    // height there and no cracks open between them.
    const auto heightAt = [&](float x, float z) {
        return y0 + hillAt(x, z, flat.distance(x, z), d.hillHeight);
    };
    constexpr int kHillTile = 8;
    for (int tz = 0; tz < hz; tz += kHillTile)
        for (int tx = 0; tx < hx; tx += kHillTile) {
            Shape s;
            const Vec3 origin{all.x0 + (static_cast<float>(tx) + kHillTile * 0.5f) * big, y0,
                              all.z0 + (static_cast<float>(tz) + kHillTile * 0.5f) * big};
            for (int j = tz; j < std::min(hz, tz + kHillTile); ++j)
                for (int i = tx; i < std::min(hx, tx + kHillTile); ++i) {
                    const float x0 = all.x0 + static_cast<float>(i) * big,
                                z0 = all.z0 + static_cast<float>(j) * big;
                    const float x1 = x0 + big, z1 = z0 + big;
                    // The detailed area is snapped to hill cells, so a cell lies wholly in it or
                    // wholly outside, and its middle decides for all of it.
                    if (near.contains((x0 + x1) * 0.5f, (z0 + z1) * 0.5f)) continue;
                    const Vec3 p00{x0, heightAt(x0, z0), z0}, p10{x1, heightAt(x1, z0), z0},
                        p11{x1, heightAt(x1, z1), z1}, p01{x0, heightAt(x0, z1), z1};
                    const int gi = static_cast<int>(std::floor(x0 / big)),
                              gj = static_cast<int>(std::floor(z0 / big));
                    for (int t = 0; t < 2; ++t) {
                        // Both triangles share the diagonal from p00 to p11. Each has its own salt
                        // below, so the halves of a cell can differ in colour.
                        const Vec3 a = p00, b = t == 0 ? p10 : p11, c = t == 0 ? p11 : p01;
                        const float h = (a.y + b.y + c.y) / 3 - y0;
                        const float k = hash01(gi, gj, 10 + t);
                        // Below 8 units the crops go on, which blends the coarse ground into the
                        // fields. Higher up, 55% of the triangles are forest, 25% dark forest and
                        // 20% open hill.
                        Color col = h < 8 ? pal.fields[static_cast<int>(k * 6) % 6]
                                          : (k < 0.55f ? pal.forest : (k < 0.8f ? pal.forestDark : pal.hill));
                        // Bare tops begin at 0.62 of the hill height, about 105 for the default
                        // 170.
                        if (h > d.hillHeight * 0.62f) col = mix(col, pal.rock, 0.7f);
                        const Vec3 below = (a + b + c) / 3.0f - Vec3{0, 50, 0};
                        s.tri(a - origin, b - origin, c - origin, below - origin,
                              shade(col, (k - 0.5f) * 0.08f));
                    }
                }
            // A tile that lies wholly under the detailed fields has no triangles and must not
            // count as a draw.
            if (s.empty()) continue;
            addShape(w, {.name = "hills", .parent = &parent, .position = origin, .shape = s.done()});
            ++draws;
        }

    // Woods: a few clumps of trees on the fields, clear of everything the flight uses.
    Scatter scatter(near.x0, near.z0, d.cell * kTile);
    // Refilled by each call of scatter.at(). Points must be taken relative to the origin that came
    // with the shape in use, so fetch both together.
    Vec3 o;
    for (int j = 0; j < cellsZ; ++j)
        for (int i = 0; i < cellsX; ++i) {
            const float cx = near.x0 + (static_cast<float>(i) + 0.5f) * d.cell;
            const float cz = near.z0 + (static_cast<float>(j) + 0.5f) * d.cell;
            const int gi = static_cast<int>(std::floor(cx / d.cell)),
                      gj = static_cast<int>(std::floor(cz / d.cell));
            // About one field in eleven carries a clump.
            if (hash01(gi, gj, 20) > 0.09f) continue;
            // Measured from the field's middle. Trees stand at most 0.4 of a cell from it along
            // each axis, and crowns are under 4.5 in radius, so with 120 a clump reaches about 52
            // units while water is kept at least 84 away.
            if (inAny(d.clear, cx, cz, d.cell * 0.8f) || inAny(d.water, cx, cz, d.cell * 0.7f)) continue;
            Shape& s = scatter.at(cx, cz, o);
            // 6 to 12 trees.
            const int n = 6 + static_cast<int>(hash01(gi, gj, 21) * 7);
            for (int t = 0; t < n; ++t) {
                // The tree's number is mixed into the cell's. The factors 31 and 17 exceed the
                // largest clump, so neighbouring fields do not reuse each other's offsets.
                const float ox = (hash01(gi * 31 + t, gj, 22) - 0.5f) * d.cell * 0.8f;
                const float oz = (hash01(gi, gj * 17 + t, 23) - 0.5f) * d.cell * 0.8f;
                const float hgt = 8 + 6 * hash01(gi + t, gj - t, 24);
                const Color crown = shade(pal.forest, (hash01(t, gi + gj, 25) - 0.5f) * 0.3f);
                addTree(s, Vec3{cx + ox, y0, cz + oz} - o, hgt, hgt * 0.32f, crown);
            }
        }

    // Trees along some hedgerows, and here and there a farm: a house, a barn and a silo.
    for (int j = 0; j < cellsZ; ++j)
        for (int i = 0; i < cellsX; ++i) {
            const float x0 = near.x0 + static_cast<float>(i) * d.cell,
                        z0 = near.z0 + static_cast<float>(j) * d.cell;
            const int gi = static_cast<int>(std::floor(x0 / d.cell)),
                      gj = static_cast<int>(std::floor(z0 / d.cell));
            // Wide enough to cover the hedge tests of the field pass: a field whose z0 hedge was
            // left out for a clear area, or that is mown, is skipped here too, so no row of trees
            // stands without its hedge.
            if (inAny(d.clear, x0 + d.cell * 0.5f, z0 + d.cell * 0.5f, d.cell * 0.6f) ||
                inAny(d.water, x0 + d.cell * 0.5f, z0 + d.cell * 0.5f, d.cell * 0.6f) ||
                inAny(d.mown, x0 + d.cell * 0.5f, z0 + d.cell * 0.5f, d.cell * 0.3f))
                continue;
            Shape& s = scatter.at(x0 + d.cell * 0.5f, z0 + d.cell * 0.5f, o);
            // The first half asks again whether the z0 edge has a hedge; 22% of those get trees,
            // about 12% of the fields.
            if (hash01(gi, gj, 6) < 0.55f && hash01(gi, gj, 40) < 0.22f)
                for (int t = 0; t < 3; ++t) {
                    // Three trees near 0.15, 0.45 and 0.75 of the edge, each pushed on by up to
                    // 0.1, so the last stays within its own field.
                    const float x =
                        x0 + d.cell * (0.15f + 0.3f * static_cast<float>(t) + 0.1f * hash01(gi, t, 41));
                    const float h = 6 + 4 * hash01(gi + t, gj, 42);
                    addTree(s, Vec3{x, y0, z0} - o, h, h * 0.45f, shade(pal.forest, 0.08f));
                }
            if (hash01(gi, gj, 43) < 0.05f) {
                const Vec3 at{x0 + d.cell * 0.3f, y0, z0 + d.cell * 0.35f};
                const float yaw = hash01(gi, gj, 44) < 0.5f ? 0.0f : 90.0f;
                addHouse(s, at - o, yaw, 7, 10, 4.5f, pal.walls[0], pal.roofs[0], d.night, pal.window);
                // The barn is turned a quarter from the house, but its offset does not turn. The
                // gap between the eaves is 3.5 at yaw 0 and 5 at yaw 90, so check both when
                // changing sizes. It has no lit windows at night.
                addHouse(s, at - o + Vec3{16, 0, 4}, yaw + 90, 10, 16, 5.5f, Color::rgb(150, 60, 48),
                         Color::rgb(90, 92, 100), false, pal.window);
                // A straight drum 11 high, then a cap 2 high that juts out 0.1 all round.
                s.cone(at - o + Vec3{6, 0, 16}, at - o + Vec3{6, 11, 16}, 2.2f, 2.2f, 8,
                       Color::rgb(200, 204, 210));
                s.cone(at - o + Vec3{6, 11, 16}, at - o + Vec3{6, 13, 16}, 2.3f, 0.3f, 8,
                       Color::rgb(120, 124, 132));
            }
        }

    // Towns: houses along a cross of streets, and a road out of each town.
    for (size_t t = 0; t < d.towns.size(); ++t) {
        const Vec3 c = d.towns[t];
        // A town's look follows its place in the list, not its position: reordering the towns
        // changes their houses.
        const int ti = static_cast<int>(t) + 7;
        // The whole town goes into the tile that holds its centre, even where its streets run past
        // that tile, so it is drawn or left out as one.
        Shape& s = scatter.at(c.x, c.z, o);
        // The streets: one along z through the town, one across it.
        for (int dir = 0; dir < 2; ++dir) {
            const float len = dir == 0 ? 520.0f : 260.0f;
            const Vec3 along = dir == 0 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
            const Vec3 across = dir == 0 ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
            // Short pieces, 32.5 units on the long street and 16.25 on the other, let a street
            // break off at water or a clear area and go on behind it.
            const int steps = 16;
            for (int k = 0; k < steps; ++k) {
                const Vec3 a = c + along * (-len * 0.5f + len * static_cast<float>(k) / steps);
                const Vec3 b = c + along * (-len * 0.5f + len * static_cast<float>(k + 1) / steps);
                const Vec3 m = (a + b) * 0.5f;
                if (inAny(d.clear, m.x, m.z, 4) || inAny(d.water, m.x, m.z, 4)) continue;
                // The ground's height is added to the town's own y here, while the houses use y0
                // alone; the two meet only for a town given with y = 0.
                const Vec3 up{0, y0 + 0.05f, 0};
                s.quad(a - across * 4.0f - o + up, b - across * 4.0f - o + up, b + across * 4.0f - o + up,
                       a + across * 4.0f - o + up, m - o + Vec3{0, y0 - 5, 0}, pal.road);
            }
        }
        // 30 tries along the main street and 14 along the other. A refused place is not tried
        // again, so a town by the water has fewer houses.
        for (int k = 0; k < 44; ++k) {
            const bool onMain = k < 30;
            const float along = (hash01(ti, k, 30) - 0.5f) * (onMain ? 440.0f : 220.0f);
            // 12 to 34 units from the street's middle. A house is at most 11 wide and its eaves
            // add 0.5, so it stays at least 6 away from its street's middle, and the paving ends
            // at 4.
            const float side = (hash01(ti, k, 31) < 0.5f ? -1.0f : 1.0f) * (12 + 22 * hash01(ti, k, 32));
            const Vec3 at = onMain ? Vec3{c.x + side, y0, c.z + along} : Vec3{c.x + along, y0, c.z + side};
            if (inAny(d.clear, at.x, at.z, 12) || inAny(d.water, at.x, at.z, 12)) continue;
            const float wdt = 7 + 4 * hash01(ti, k, 33), len = 9 + 7 * hash01(ti, k, 34);
            // Each ninth house is a tall block of 13, the rest 4.5 to 7.
            const float hgt = k % 9 == 0 ? 13.0f : 4.5f + 2.5f * hash01(ti, k, 35);
            const int style = static_cast<int>(hash01(ti, k, 36) * 3) % 3;
            // Adding k to the roof's index keeps a wall colour from always coming with the same
            // roof.
            addHouse(s, at - o, onMain ? 0.0f : 90.0f, wdt, len, hgt, pal.walls[style],
                     pal.roofs[(style + k) % 3], d.night, pal.window);
            // A garden tree beside some houses.
            if (k % 3 == 0) addTree(s, at - o + Vec3{wdt + 3, 0, 0}, 9, 3, pal.forest);
        }
    }
    // The shore: a band of sand and reeds round each sheet of water.
    for (const Area& a : d.water) {
        Shape& s = scatter.at((a.x0 + a.x1) * 0.5f, (a.z0 + a.z1) * 0.5f, o);
        const Color sand = mix(d.grass, Color::rgb(196, 184, 140), 0.7f);
        const float bw = 7, y = y0 + 0.04f;
        const Area b = a.grown(bw);
        const Vec3 below{0, y0 - 5, 0};
        auto band = [&](float ax, float az, float bx, float bz) {
            s.quad(Vec3{ax, y, az} - o, Vec3{bx, y, az} - o, Vec3{bx, y, bz} - o, Vec3{ax, y, bz} - o,
                   Vec3{(ax + bx) * 0.5f, 0, (az + bz) * 0.5f} - o + below, sand);
        };
        // The first two bands take in the corners, and the other two fill only the sides between
        // them, so no sand overlaps. For water from 0 to 100, the first runs from -7 to 107 in x
        // and from -7 to 0 in z.
        band(b.x0, b.z0, b.x1, a.z0);
        band(b.x0, a.z1, b.x1, b.z1);
        band(b.x0, a.z0, a.x0, a.z1);
        band(a.x1, a.z0, b.x1, a.z1);
    }
    // After every pass that uses the scatter: shapes added later would never become objects.
    draws += scatter.build(w, parent);
    return draws;
}

engine::MeshDataPtr waterSheet(Vec3 size, Color color) {
    // Cells of about 12 units, at most 32 a side, enough for the sheen to move smoothly,
    // and a narrow first row all round for the foam.
    const auto lines = [](float extent) {
        // Between 2 and 32 inner cells, so small sheets still have a middle and large ones stay
        // cheap. An extent of 120 gives 10.
        const int n = std::clamp(static_cast<int>(extent / 12), 2, 32);
        // 3 units, or 5% of a small sheet: 2 for an extent of 40. This keeps the two foam rows
        // from eating up a narrow pool.
        const float foam = std::min(3.0f, extent * 0.05f);
        std::vector<float> v{-extent * 0.5f};
        for (int i = 0; i <= n; ++i) {
            // For 120 the lines run from -57 to 57 here; with the outer two at -60 and 60 that
            // makes 13 lines and 12 cells.
            const float x =
                -extent * 0.5f + foam + (extent - 2 * foam) * static_cast<float>(i) / static_cast<float>(n);
            v.push_back(x);
        }
        v.push_back(extent * 0.5f);
        return v;
    };
    const std::vector<float> xs = lines(size.x), zs = lines(size.z);
    const int nx = static_cast<int>(xs.size()) - 1, nz = static_cast<int>(zs.size()) - 1;
    const float top = size.y * 0.5f;
    const Color deep = shade(color, -0.2f), shallow = mix(color, Color::rgb(80, 160, 160), 0.4f);
    auto corner = [&](int i, int j) {
        // Shallow towards the shore, foam on the edge itself.
        const int edge = std::min({i, nx - i, j, nz - j});
        const Color c = edge == 0 ? shallow : mix(shallow, deep, static_cast<float>(edge - 1) / 2.0f);
        const float foam = edge == 0 ? 1.0f : 0.0f;
        // The alpha byte carries the foam, not transparency: 255 on the border and 0 one line in,
        // so it fades across the narrow first row. Colours must lie within 0 to 1, as the casts do
        // not clamp.
        return engine::MeshData::Vertex{xs[static_cast<size_t>(i)],
                                        top,
                                        zs[static_cast<size_t>(j)],
                                        0,
                                        1,
                                        0,
                                        static_cast<uint8_t>(c.r * 255),
                                        static_cast<uint8_t>(c.g * 255),
                                        static_cast<uint8_t>(c.b * 255),
                                        static_cast<uint8_t>(foam * 255)};
    };
    auto data = std::make_shared<engine::MeshData>();
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            // Wound so the face looks up (the renderer's front faces turn clockwise on screen).
            const auto a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
            // Corners are repeated for each triangle rather than shared, six to a cell. The
            // largest sheet has 34 by 34 cells, so 6936 vertices.
            for (const auto& p : {a, d, c, a, c, b}) data->vertices.push_back(p);
        }
    // Only after the last vertex, since the bounds are taken from them.
    data->computeBounds();
    return data;
}

void addSkyClouds(engine::World& w, GameObject& parent, Vec3 centre, float radius, float height, int count,
                  Color color) {
    Shape s;
    for (int i = 0; i < count; ++i) {
        // Even steps round the circle, each shifted by at most 0.37 of a step, so neighbours keep
        // their order. Sines of the index stand in for random numbers, and the sky is the same
        // each time.
        const float a = 2 * engine::kPi *
                        (static_cast<float>(i) + 0.37f * std::sin(static_cast<float>(i) * 3.1f)) /
                        static_cast<float>(count);
        // Between half and all of the radius.
        const float r = radius * (0.75f + 0.25f * std::sin(static_cast<float>(i) * 1.9f));
        const Vec3 c = centre + Vec3{std::cos(a) * r, height + 40 * std::sin(static_cast<float>(i) * 2.3f),
                                     std::sin(a) * r};
        const float size = 150 + 90 * std::fabs(std::sin(static_cast<float>(i) * 5.3f));
        // A flat bottom and a few heaped puffs: lit from above, soft underneath.
        for (int k = 0; k < 3; ++k) {
            // Three puffs in a row that overlap: for a size of 200 they sit at -80, 0 and 80, with
            // widths from 80 at the ends to 100 in the middle.
            const float o = (static_cast<float>(k) - 1) * size * 0.4f;
            const float puff = size * (0.5f - 0.1f * std::fabs(static_cast<float>(k) - 1));
            s.ellipsoid(c + Vec3{o, puff * 0.25f, 0.2f * o}, {puff, puff * 0.45f, puff * 0.8f}, 7, 3, color,
                        0.55f);
        }
    }
    // The centre is already in the vertices, so the object is given no position.
    addShape(w, {.name = "sky clouds", .parent = &parent, .shape = s.done()});
}

} // namespace app::kit
