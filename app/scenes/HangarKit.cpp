/*
 * Builds airfield scenery out of meshes made in code: a site with apron, hangar and props round a
 * stand, and a wide airfield with terrain, runway and taxiways. Quads, boxes and cones are
 * gathered in a Shape, and the finished mesh becomes one object under the caller's parent. The
 * small helpers add to whichever Shape they are given, in the frame set by its last place call, so
 * they are written about their own origin. The two builders share no state; they line up only when
 * the caller passes matching site positions and floor heights.
 */
#include "app/scenes/HangarKit.h"

#include "app/scenes/TerrainKit.h"

#include <algorithm>
#include <cmath>

namespace app::kit {

using engine::kPi;

namespace {

const Color kConcrete = Color::rgb(150, 150, 146);
const Color kPaintYellow = Color::rgb(236, 190, 40);
const Color kPaintWhite = Color::rgb(236, 236, 230);
const Color kCladding = Color::rgb(178, 186, 196);
const Color kCladdingRib = Color::rgb(156, 164, 176);
const Color kFascia = Color::rgb(34, 58, 96);
const Color kDoor = Color::rgb(196, 202, 208);
const Color kDoorRib = Color::rgb(170, 176, 184);
const Color kGlass = Color::rgb(70, 100, 130);
const Color kSteel = Color::rgb(70, 76, 86);
const Color kLamp = Color::rgb(255, 246, 220);
const Color kTyre = Color::rgb(30, 30, 34);
const Color kOrange = Color::rgb(240, 110, 30);

// A four-sided bar of even radius from a to b. Glow defaults to 0 for parts in daylight; the
// trusses inside the hall pass 1.
void beam(Shape& s, Vec3 a, Vec3 b, float r, Color c, float glow = 0) {
    s.cone(a, b, r, r, 4, c, glow);
}

/// A wheel turning about x, centred at `at`.
void wheel(Shape& s, Vec3 at, float radius, float width) {
    s.cone(at - Vec3{width * 0.5f, 0, 0}, at + Vec3{width * 0.5f, 0, 0}, radius, radius, 10, kTyre);
    // The hub is a touch wider than the tyre, 0.52 of the width each way against 0.5, so its ends
    // are not lost in the tyre's. On a wheel 0.4 wide it stands out by 0.008 a side.
    s.cone(at - Vec3{width * 0.52f, 0, 0}, at + Vec3{width * 0.52f, 0, 0}, radius * 0.5f, radius * 0.5f, 8,
           Color::rgb(170, 170, 176));
}

// Three tapered bands on a square foot, with `at` on the ground. Each band starts with the radius
// the one below ended on (0.2 at height 0.45, 0.15 at 0.62), so change both sides of a joint
// together.
void trafficCone(Shape& s, Vec3 at) {
    s.box(at + Vec3{0, 0.04f, 0}, {0.75f, 0.08f, 0.75f}, kOrange);
    s.cone(at + Vec3{0, 0.08f, 0}, at + Vec3{0, 0.45f, 0}, 0.3f, 0.2f, 8, kOrange);
    s.cone(at + Vec3{0, 0.45f, 0}, at + Vec3{0, 0.62f, 0}, 0.2f, 0.15f, 8, kPaintWhite);
    s.cone(at + Vec3{0, 0.62f, 0}, at + Vec3{0, 0.95f, 0}, 0.15f, 0.03f, 8, kOrange);
}

/// The yellow tow tug, nose along +z, its wheels on y 0.
void tug(Shape& s) {
    const Color body = Color::rgb(242, 192, 36);
    s.box({0, 0.95f, 0.3f}, {2.6f, 0.9f, 4.4f}, body);
    s.box({0, 1.55f, 1.3f}, {2.3f, 0.4f, 1.8f}, shade(body, -0.1f)); // the hood
    s.box({0, 0.7f, 2.6f}, {2.8f, 0.35f, 0.3f}, kTyre);              // the bumper
    s.box({0, 1.75f, -1.0f}, {2.2f, 0.15f, 1.6f}, kSteel);           // the seat deck
    // The open cab: four posts and a roof with its beacon.
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.7f, -0.3f}) beam(s, {x, 1.8f, z}, {x, 3.2f, z}, 0.06f, kSteel);
    s.box({0, 3.25f, -1.0f}, {2.3f, 0.12f, 1.7f}, body);
    s.cone({0, 3.3f, -1.0f}, {0, 3.55f, -1.0f}, 0.16f, 0.12f, 6, kOrange, 1);
    s.box({0, 2.2f, -0.1f}, {2.0f, 0.7f, 0.06f}, kGlass); // the windscreen
    // The centre height equals the radius, 0.5, which puts the bottom of the tyres on y 0. The
    // fuel truck does the same with 0.55.
    for (float x : {-1.25f, 1.25f})
        for (float z : {-1.3f, 1.6f}) wheel(s, {x, 0.5f, z}, 0.5f, 0.4f);
    beam(s, {0, 0.55f, 2.8f}, {0, 0.4f, 4.6f}, 0.07f, kSteel); // the tow bar
}

/// The fuel truck: cab forward along +z, the tank behind, wheels on y 0.
void fuelTruck(Shape& s) {
    const Color cab = Color::rgb(210, 44, 40);
    s.box({0, 0.9f, 0}, {2.4f, 0.5f, 8.5f}, kSteel); // the chassis
    s.box({0, 2.0f, 3.2f}, {2.4f, 2.0f, 2.0f}, cab);
    // Panes are centred 0.01 outside the cab so that they show: the cab's front is at 3.2 + 1.0 =
    // 4.2 and this one is at 4.21. The side panes use 1.21 against 1.2, and the tank's band has
    // radius 1.23 over 1.2.
    s.box({0, 2.45f, 4.21f}, {2.1f, 0.8f, 0.04f}, kGlass);
    for (float x : {-1.21f, 1.21f}) s.box({x, 2.45f, 3.5f}, {0.04f, 0.7f, 1.0f}, kGlass);
    s.cone({0, 2.3f, -3.9f}, {0, 2.3f, 2.0f}, 1.2f, 1.2f, 12, Color::rgb(236, 236, 232));
    s.cone({0, 2.3f, -1.2f}, {0, 2.3f, -0.7f}, 1.23f, 1.23f, 12, cab);   // its band
    s.cone({0, 3.5f, -2.0f}, {0, 3.8f, -2.0f}, 0.35f, 0.35f, 8, kSteel); // the hatch
    for (float x : {-1.15f, 1.15f})
        for (float z : {-3.0f, -1.9f, 3.1f}) wheel(s, {x, 0.55f, z}, 0.55f, 0.45f);
}

/// A floodlight mast, its lamps turned towards -z.
void mast(Shape& s, float height) {
    s.cone({0, 0, 0}, {0, height, 0}, 0.35f, 0.2f, 6, Color::rgb(150, 154, 160));
    s.box({0, height, 0}, {4.2f, 0.25f, 0.3f}, kSteel);
    s.box({0, height + 1.3f, 0}, {4.2f, 0.25f, 0.3f}, kSteel);
    // Six lamps, three across in two rows 0.7 apart. A housing's front face is at z -0.15 - 0.25 =
    // -0.4, and the lit pane at -0.42 lies just ahead of it.
    for (float x : {-1.4f, 0.0f, 1.4f})
        for (float y : {0.5f, 0.5f + 0.7f}) {
            s.box({x, height + y - 0.1f, -0.15f}, {1.1f, 0.6f, 0.5f}, kSteel);
            s.box({x, height + y - 0.1f, -0.42f}, {0.9f, 0.45f, 0.05f}, kLamp, 1);
        }
}

void windsock(Shape& s) {
    s.cone({0, 0, 0}, {0, 8, 0}, 0.12f, 0.08f, 6, kPaintWhite);
    const float seg = 0.9f;
    // Five rings of cloth, each starting where the last one ended in place, height and radius. The
    // sock droops 0.1 and narrows 0.07 a ring, so it ends at x 4.7, y 7.3 with radius 0.2.
    for (int i = 0; i < 5; ++i) {
        const float r0 = 0.55f - 0.07f * static_cast<float>(i), r1 = r0 - 0.07f;
        const float x0 = 0.2f + seg * static_cast<float>(i);
        s.cone({x0, 7.8f - 0.1f * static_cast<float>(i), 0},
               {x0 + seg, 7.7f - 0.1f * static_cast<float>(i), 0}, r0, r1, 8,
               i % 2 == 0 ? kOrange : kPaintWhite);
    }
}

} // namespace

// Everything is laid out about the stand at the local origin: the floor is y = floorY, the doors
// face -z at z = hangarAhead, and the hall runs 64 further back. Only the objects' positions carry
// d.at, so the mesh numbers stay local to the site. The apron, the hangar and the props become
// three separate objects, followed by the parked aircraft if one is chosen.
void buildHangarSite(engine::World& w, GameObject& parent, const HangarSiteDef& d) {
    const float g = d.floorY;
    const float front = d.hangarAhead, back = d.hangarAhead + 64;
    const float hw = 38, wallTop = 17, apex = 24, doorHalf = 29, doorTop = 14.5f;

    // ---- the apron: concrete slabs, the lead-in line and the stand's circle ----
    Shape apron;
    const float slab = 10;
    for (int j = -7; j < 5; ++j)
        for (int i = -11; i < 11; ++i) {
            const float x0 = static_cast<float>(i) * slab, z0 = static_cast<float>(j) * slab;
            // A repeatable value from 0 up to 1, worked out from the slab's indices, so the
            // concrete looks the same on each build. It shifts the shade by at most 0.04 either
            // way: slab 0, 0 gives sin 0, so t is 0 and the shade -0.04.
            const float t =
                std::fmod(std::fabs(std::sin(static_cast<float>(i * 7 + j * 13) * 1.7f)) * 9.0f, 1.0f);
            const Color c = shade(kConcrete, (t - 0.5f) * 0.08f);
            const float y = g;
            // Slabs stop at the hangar's front, where the hall's own floor begins. With front at
            // 34, the row from 30 is cut to 4 deep, and the row from 40 starts past zEnd and is
            // skipped.
            const float zEnd = std::min(z0 + slab, front);
            if (z0 >= zEnd) continue;
            // The point after the four corners marks the inner side of the face, which is turned
            // away from it. A point under the slab makes the slab face up; the walls below rely on
            // the same rule.
            apron.quad({x0, y, z0}, {x0 + slab, y, z0}, {x0 + slab, y, zEnd}, {x0, y, zEnd},
                       {x0 + 5, y - 1, z0 + 5}, c);
        }
    // Paint lies 0.02 above the concrete, since two faces at one height would flicker against each
    // other.
    const float paint = g + 0.02f;
    apron.quad({-0.3f, paint, -70}, {0.3f, paint, -70}, {0.3f, paint, front}, {-0.3f, paint, front},
               {0, paint - 1, 0}, kPaintYellow);
    const int segs = 40;
    for (int i = 0; i < segs; ++i) {
        // Forty steps of 9 degrees, each adding one piece to both rings. On the last step i + 1 is
        // 40, a full turn, so the ring closes on its first piece.
        const float a0 = 2 * kPi * static_cast<float>(i) / segs,
                    a1 = 2 * kPi * static_cast<float>(i + 1) / segs;
        for (const auto& [r0, r1, col] :
             {std::tuple{12.0f, 12.6f, kPaintYellow}, std::tuple{13.4f, 13.7f, kPaintWhite}})
            apron.quad({std::cos(a0) * r0, paint, std::sin(a0) * r0},
                       {std::cos(a1) * r0, paint, std::sin(a1) * r0},
                       {std::cos(a1) * r1, paint, std::sin(a1) * r1},
                       {std::cos(a0) * r1, paint, std::sin(a0) * r1}, {0, paint - 1, 0}, col);
    }
    // Hatched "keep clear" boxes either side of the doors.
    for (float side : {-1.0f, 1.0f})
        for (int k = 0; k < 6; ++k) {
            // Six stripes a side, starting 2 outside the door opening: x runs 31, 32.6 and so on
            // to 39, mirrored by side. The slant is not mirrored: both boxes lean 2 towards +x
            // over their 7 of depth.
            const float x = side * (doorHalf + 2 + 1.6f * static_cast<float>(k));
            apron.quad({x, paint, front - 8}, {x + 0.6f, paint, front - 8}, {x + 2.6f, paint, front - 1},
                       {x + 2.0f, paint, front - 1}, {x, paint - 1, front - 4}, kPaintYellow);
        }
    // Zero or less leaves the stand flat, and a plinth taller than 1 gets the smaller radius. With
    // a plinth of 0.5 the base ends 0.38 above the floor, the glowing band at 0.48 and the cap at
    // 0.54, so the top is 0.04 above the given height.
    if (d.plinth > 0) {
        // A low turntable the aircraft stands on, a band of light round its top edge.
        const float r = d.plinth > 1 ? 6.0f : 10.5f;
        const Color base = Color::rgb(70, 74, 84);
        apron.cone({0, g, 0}, {0, g + d.plinth - 0.12f, 0}, r + 0.3f, r, 40, base);
        apron.cone({0, g + d.plinth - 0.12f, 0}, {0, g + d.plinth - 0.02f, 0}, r + 0.02f, r + 0.02f, 40,
                   Color::rgb(190, 230, 255), 1);
        apron.cone({0, g + d.plinth - 0.02f, 0}, {0, g + d.plinth + 0.04f, 0}, r, r - 0.2f, 40,
                   Color::rgb(206, 210, 218));
    }
    addShape(w, {.name = "apron", .parent = &parent, .position = d.at, .shape = apron.done()});

    // ---- the hangar: clad walls, a gabled roof, doors slid aside, trusses and lamps ----
    Shape h;
    // The inner point for the outer shell: the middle of the hall, 8 above its floor, so the walls
    // and gables given it face outwards.
    const Vec3 mid{0, g + 8, (front + back) * 0.5f};
    // Outside: the side walls with their ribs, the back, and the front above and beside the doors.
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * hw;
        // Sixteen bays of 4 fill the depth of 64, each 3 of cladding and 1 of rib. The 0.01 keeps
        // float rounding from adding a bay beyond the back wall.
        for (float z = front; z < back - 0.01f; z += 4) {
            h.quad({x, g, z}, {x, g, z + 3}, {x, g + wallTop, z + 3}, {x, g + wallTop, z}, mid, kCladding);
            h.quad({x, g, z + 3}, {x, g, z + 4}, {x, g + wallTop, z + 4}, {x, g + wallTop, z + 3}, mid,
                   kCladdingRib);
        }
    }
    h.quad({-hw, g, back}, {hw, g, back}, {hw, g + wallTop, back}, {-hw, g + wallTop, back}, mid, kCladding);
    h.tri({-hw, g + wallTop, back}, {hw, g + wallTop, back}, {0, g + apex, back}, mid, kCladding);
    // The front: pillars beside the opening, the fascia over it and the gable.
    for (float side : {-1.0f, 1.0f})
        h.quad({side * hw, g, front}, {side * doorHalf, g, front}, {side * doorHalf, g + wallTop, front},
               {side * hw, g + wallTop, front}, mid, kCladding);
    h.quad({-doorHalf, g + doorTop, front}, {doorHalf, g + doorTop, front}, {doorHalf, g + wallTop, front},
           {-doorHalf, g + wallTop, front}, mid, kFascia);
    h.tri({-hw, g + wallTop, front}, {hw, g + wallTop, front}, {0, g + apex, front}, mid, kCladding);
    // A stripe held 0.05 ahead of the fascia, on the apron side, so the two do not share a plane.
    h.quad({-doorHalf + 3, g + wallTop - 1.9f, front - 0.05f},
           {doorHalf - 3, g + wallTop - 1.9f, front - 0.05f},
           {doorHalf - 3, g + wallTop - 1.4f, front - 0.05f},
           {-doorHalf + 3, g + wallTop - 1.4f, front - 0.05f}, mid, Color::rgb(250, 196, 60));
    // The roof, in two slopes with a little overhang, and its ridge.
    for (float side : {-1.0f, 1.0f}) {
        // The eaves reach 1 past the side walls and 0.4 below their top, and the roof runs on 1.5
        // at the front and 1 at the back. The inner point on the floor turns both slopes up and
        // out.
        const Vec3 a{side * (hw + 1), g + wallTop - 0.4f, front - 1.5f}, b{0, g + apex, front - 1.5f};
        const Vec3 c{0, g + apex, back + 1}, e{side * (hw + 1), g + wallTop - 0.4f, back + 1};
        h.quad(a, b, c, e, Vec3{0, g, (front + back) * 0.5f}, Color::rgb(120, 128, 140));
    }
    // Inside, lit by its own lamps: the floor with pools of light, the walls, the ceiling.
    const Color inWall = Color::rgb(118, 124, 134), inFloor = Color::rgb(132, 134, 136);
    // Eight rows of 8 by eight columns of 9.5 cover the hall. Three tiles in each odd row are
    // lightened as pools; the others darken with distance from the doors, from 0 in row 0 to
    // -0.0875 in row 7.
    for (int j = 0; j < 8; ++j) {
        const float z0 = front + static_cast<float>(j) * 8, z1 = z0 + 8;
        for (int i = -4; i < 4; ++i) {
            const float x0 = static_cast<float>(i) * hw / 4, x1 = x0 + hw / 4;
            const bool pool = (i == -3 || i == 0 || i == 2) && j % 2 == 1;
            h.quad({x0, g + 0.01f, z0}, {x1, g + 0.01f, z0}, {x1, g + 0.01f, z1}, {x0, g + 0.01f, z1},
                   {x0, g - 1, z0}, shade(inFloor, pool ? 0.18f : -0.1f * static_cast<float>(j) / 8), 1);
        }
    }
    // (These face into the hall: each "inside" point lies beyond the surface.)
    for (float side : {-1.0f, 1.0f}) {
        // The lining stands 0.3 within the cladding, so the inner and outer faces keep their own
        // colour and glow and never share a plane.
        const float x = side * (hw - 0.3f);
        const Vec3 beyond{side * (hw + 20), g + 8, mid.z};
        h.quad({x, g, front + 0.3f}, {x, g, back - 0.3f}, {x, g + wallTop, back - 0.3f},
               {x, g + wallTop, front + 0.3f}, beyond, inWall, 1);
        const float fz = front + 0.3f;
        h.quad({side * doorHalf, g, fz}, {x, g, fz}, {x, g + wallTop, fz}, {side * doorHalf, g + wallTop, fz},
               {0, g + 8, front - 20}, inWall, 1);
    }
    const Vec3 behind{0, g + 8, back + 20};
    h.quad({-hw, g, back - 0.3f}, {hw, g, back - 0.3f}, {hw, g + wallTop, back - 0.3f},
           {-hw, g + wallTop, back - 0.3f}, behind, shade(inWall, -0.08f), 1);
    h.tri({-hw, g + wallTop, back - 0.3f}, {hw, g + wallTop, back - 0.3f}, {0, g + apex - 0.4f, back - 0.3f},
          behind, shade(inWall, -0.2f), 1);
    h.quad({-doorHalf, g + doorTop, front + 0.3f}, {doorHalf, g + doorTop, front + 0.3f},
           {doorHalf, g + wallTop, front + 0.3f}, {-doorHalf, g + wallTop, front + 0.3f},
           {0, g + 8, front - 20}, shade(inWall, -0.2f), 1);
    // The ceiling's inner point is 30 above the ridge, which turns both slopes down into the hall.
    for (float side : {-1.0f, 1.0f})
        h.quad({side * hw, g + wallTop - 0.3f, front + 0.3f}, {0, g + apex - 0.4f, front + 0.3f},
               {0, g + apex - 0.4f, back - 0.3f}, {side * hw, g + wallTop - 0.3f, back - 0.3f},
               {0, g + apex + 30, mid.z}, Color::rgb(70, 74, 82), 1);
    // Roof trusses across the hall, each with three lamps hanging under it.
    for (int k = 0; k < 7; ++k) {
        // Seven trusses 9 apart: the first is 5 in from the front and the last at 5 + 54 = 59,
        // which is 5 short of the back. This spacing and the floor's rows are fitted to the depth
        // of 64, so change them together.
        const float z = front + 5 + static_cast<float>(k) * 9;
        const float y0 = g + wallTop - 1.2f;
        const Color steel = Color::rgb(58, 62, 70);
        beam(h, {-hw + 0.4f, y0, z}, {hw - 0.4f, y0, z}, 0.18f, steel, 1);
        for (float side : {-1.0f, 1.0f}) {
            beam(h, {side * (hw - 0.4f), y0, z}, {0, g + apex - 0.8f, z}, 0.18f, steel, 1);
            // The web: a zigzag between the chords.
            const int n = 6;
            for (int i = 0; i < n; ++i) {
                const float t0 = static_cast<float>(i) / n, t1 = static_cast<float>(i + 1) / n;
                // t runs from 0 at the wall to 1 under the ridge; ya and yb are heights on the
                // sloping chord above xa and xb. For side 1 and i 0, x goes from 37.6 to 31.3, and
                // yb is 15.8 + 7.4 / 6, about 17.0 above the floor.
                const float xa = side * (hw - 0.4f) * (1 - t0), xb = side * (hw - 0.4f) * (1 - t1);
                const float ya = y0 + (g + apex - 0.8f - y0) * t0, yb = y0 + (g + apex - 0.8f - y0) * t1;
                // Diagonals turning each way in turn, and a post at each panel point.
                if (i % 2 == 0)
                    beam(h, {xa, y0, z}, {xb, yb, z}, 0.08f, steel, 1);
                else
                    beam(h, {xa, ya, z}, {xb, y0, z}, 0.08f, steel, 1);
                beam(h, {xb, y0, z}, {xb, yb, z}, 0.08f, steel, 1);
            }
        }
        // Lamps hang from trusses 1, 3 and 5 only, at 14, 32 and 50 behind the front. The lit disc
        // sits 0.02 below the rim of its shade, so it shows from the floor.
        if (k % 2 == 1)
            for (float x : {-22.0f, 0.0f, 16.0f}) {
                beam(h, {x, y0, z}, {x, y0 - 2.5f, z}, 0.04f, steel, 1);
                h.cone({x, y0 - 2.5f, z}, {x, y0 - 3.2f, z}, 0.3f, 1.1f, 8, Color::rgb(40, 44, 50), 1);
                h.cone({x, y0 - 3.22f, z}, {x, y0 - 3.25f, z}, 0.9f, 0.9f, 8, kLamp, 1);
            }
    }
    // The doors: four panels, slid aside two a side, ribbed, a row of windows near the top.
    for (float side : {-1.0f, 1.0f})
        for (int p = 0; p < 2; ++p) {
            // Each panel has its own track, 0.8 from the next. The panels are 0.5 thick, which
            // leaves 0.3 between them where they overlap.
            const float z = front - 0.6f - static_cast<float>(p) * 0.8f;
            // On the right, panel 0 spans 26 to 41 and panel 1 spans 28.5 to 43.5, so the doors
            // reach 3 into the opening on each side and leave 52 clear. On the left x0 is the
            // larger end, hence the sorting into lo and hi before a width is taken.
            const float x0 = side * (doorHalf - 3 + static_cast<float>(p) * 2.5f);
            const float x1 = x0 + side * 15;
            const float lo = std::min(x0, x1), hi = std::max(x0, x1);
            h.box({(lo + hi) * 0.5f, g + doorTop * 0.5f, z}, {hi - lo, doorTop, 0.5f}, kDoor);
            for (float x = lo + 1.5f; x < hi - 0.5f; x += 2.5f)
                h.box({x, g + doorTop * 0.5f, z - 0.27f}, {0.25f, doorTop - 0.6f, 0.06f}, kDoorRib);
            // Panes lie a little further out than the ribs, 0.3 against 0.27, so a pane covers any
            // rib that crosses it.
            for (float x = lo + 1.2f; x < hi - 1.5f; x += 3.2f)
                h.box({x + 1.1f, g + doorTop - 2.2f, z - 0.3f}, {2.2f, 1.2f, 0.04f}, kGlass);
            h.box({(lo + hi) * 0.5f, g + doorTop + 0.2f, z}, {hi - lo, 0.4f, 0.7f}, kSteel); // the rail
        }
    // Along the walls inside: workbenches, crates, a tool chest and a ladder.
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (hw - 2.2f);
        for (int k = 0; k < 3; ++k) {
            const float z = front + 14 + static_cast<float>(k) * 16;
            h.box({x, g + 0.9f, z}, {2.6f, 0.12f, 6}, Color::rgb(150, 110, 70), 0.8f);
            for (float dz : {-2.7f, 2.7f}) h.box({x, g + 0.42f, z + dz}, {2.2f, 0.84f, 0.12f}, kSteel, 0.8f);
            h.box({x, g + 2.6f, z}, {0.2f, 2.2f, 5}, Color::rgb(90, 96, 108), 0.8f); // the tool board
        }
        // k % 2 picks the stack and k / 2, in whole numbers, the layer. Crates 0 and 1 stand on
        // the floor with centres at 0.8, and 2 and 3 sit on them at 2.4.
        for (int k = 0; k < 4; ++k)
            h.box({side * (hw - 3.5f - static_cast<float>(k % 2) * 2.4f),
                   g + 0.8f + static_cast<float>(k / 2) * 1.6f, back - 4 - static_cast<float>(k % 2) * 1.2f},
                  {2.2f, 1.6f, 2.2f}, Color::rgb(170, 130, 80), 0.8f);
    }
    h.box({-hw + 6, g + 0.8f, back - 10}, {1.6f, 1.6f, 0.9f}, Color::rgb(200, 40, 40), 0.8f);
    for (float x : {hw - 8.0f, hw - 7.0f})
        beam(h, {x, g, back - 14}, {x, g + 6, back - 13}, 0.06f, kPaintYellow, 0.8f);
    // Seven rungs that follow the lean of the rails. The rails go back 1 over a height of 6, so a
    // step of 0.75 up needs 0.75 / 6 = 0.125 back; change the two together.
    for (int k = 1; k < 8; ++k)
        beam(h, {hw - 8, g + 0.75f * static_cast<float>(k), back - 14 + 0.125f * static_cast<float>(k)},
             {hw - 7, g + 0.75f * static_cast<float>(k), back - 14 + 0.125f * static_cast<float>(k)}, 0.04f,
             kPaintYellow, 0.8f);
    // Floodlights over the doors, facing the apron.
    for (float x : {-18.0f, 0.0f, 18.0f}) {
        h.box({x, g + wallTop + 0.4f, front - 0.6f}, {2.6f, 0.8f, 1.0f}, kSteel);
        h.box({x, g + wallTop + 0.0f, front - 1.12f}, {2.2f, 0.4f, 0.05f}, kLamp, 1);
    }
    addShape(w, {.name = "hangar", .parent = &parent, .position = d.at, .shape = h.done()});

    // ---- the props round the stand ----
    Shape p;
    // Each place call sets the position and turn for the shapes added after it, until the next
    // call. The helpers build on y 0, so g goes in here to set them on the floor.
    p.place({-17, g, -6}, {0, 32, 0});
    tug(p);
    p.place({27, g, 16}, {0, -24, 0});
    fuelTruck(p);
    p.place({-52, g, -18}, {0, 10, 0});
    mast(p, 16);
    p.place({52, g, -18}, {0, -10, 0});
    mast(p, 16);
    p.place({-48, g, 28});
    windsock(p);
    // Back to the site's own frame: the cones and the cart below carry g and their full positions
    // themselves, and would otherwise be shifted by the windsock's place.
    p.place();
    for (const Vec3 c : {Vec3{-10, g, -14}, Vec3{10, g, -14}, Vec3{-14, g, 8}, Vec3{14, g, 8},
                         Vec3{22, g, -22}, Vec3{25, g, -22}, Vec3{28, g, -22}, Vec3{-26, g, 22}})
        trafficCone(p, c);
    // Chocks and a tool cart by the doors.
    p.box({-24, g + 0.55f, 32}, {1.4f, 0.9f, 2.4f}, Color::rgb(200, 40, 40));
    p.box({-24, g + 1.05f, 32}, {1.5f, 0.1f, 2.5f}, kSteel);
    for (float x : {-24.6f, -23.4f})
        for (float z : {31.1f, 32.9f}) p.cone({x, g + 0.1f, z}, {x, g, z}, 0.12f, 0.12f, 6, kTyre);
    // A second, smaller hangar beside the first and a tower beyond it.
    p.place({hw + 34, g, front + 22});
    // Heights count from 0 here because the frame already stands on the floor; a box is given by
    // its centre, so 12 high means y 6.
    p.box({0, 6, 0}, {40, 12, 34}, Color::rgb(200, 196, 186));
    p.box({0, 12.6f, 0}, {41, 1.2f, 35}, Color::rgb(140, 70, 56));
    p.box({0, 4.6f, -17.02f}, {30, 9.2f, 0.05f}, Color::rgb(150, 156, 162));
    for (float x = -14; x < 14.5f; x += 2.5f)
        p.box({x, 4.6f, -17.06f}, {0.2f, 9.0f, 0.05f}, Color::rgb(128, 134, 142));
    p.place({-hw - 30, g, front + 40});
    p.box({0, 12, 0}, {5, 24, 5}, Color::rgb(220, 218, 210));
    p.box({0, 25.5f, 0}, {8, 3, 8}, kGlass, 0.35f);
    p.box({0, 27.3f, 0}, {8.6f, 0.6f, 8.6f}, Color::rgb(230, 230, 226));
    p.cone({0, 27.6f, 0}, {0, 28.4f, 0}, 0.3f, 0.3f, 6, Color::rgb(255, 80, 60), 1);
    p.place();
    addShape(w, {.name = "apron props", .parent = &parent, .position = d.at, .shape = p.done()});

    // An index outside the table, such as -1, leaves the hall without an aircraft and keeps the
    // lookup in range. The object stands 2 above the floor because the model's main wheels reach
    // down to -1.72 - 0.28 = -2.
    if (d.parked >= 0 && d.parked < kAircraftModels) {
        GameObject& parked = addObject(w, {.name = "hangar aircraft",
                                           .parent = &parent,
                                           .position = d.at + Vec3{10, g + 2, front + 30},
                                           .rotation = {0, 205, 0}});
        buildAircraftModel(w, parked, kAircraftLooks[d.parked]);
    }
}

// Surfaces are stacked in thin steps: the terrain's centre at floorY - 0.05, asphalt at floorY -
// 0.02 and its paint at floorY. Keep that order if one of them moves. Only x and z of each site
// are read; its height is ignored in favour of floorY.
void buildMenuAirfield(engine::World& w, GameObject& parent, const std::vector<Vec3>& sites, float floorY,
                       float runwayZ) {
    TerrainDef t;
    t.centre = {150, floorY - 0.05f, 100};
    t.grass = Color::rgb(104, 156, 76);
    t.hillHeight = 210;
    Area flat{-300, -300, 600, 500};
    t.flat = flat;
    t.halfSize = 2600;
    for (const Vec3 s : sites) t.clear.push_back({s.x - 150, s.z - 120, s.x + 150, s.z + 160});
    // The runway's rectangle leaves 300 beyond each end of the asphalt and 42 beyond each edge. It
    // has to be added before the next line, which takes the whole list for the mown areas.
    t.clear.push_back({-1200, runwayZ - 60, 1500, runwayZ + 60});
    t.mown = t.clear;
    t.towns.push_back({620, 0, 420});
    buildTerrain(w, parent, t);

    // The runway with its markings and edge lights, and a taxiway out to it from each apron.
    Shape r;
    const float y = floorY - 0.02f, paint = y + 0.02f;
    const float x0 = -900, x1 = 1200, half = 18;
    const Color asphalt = Color::rgb(66, 68, 74);
    r.quad({x0, y, runwayZ - half}, {x1, y, runwayZ - half}, {x1, y, runwayZ + half}, {x0, y, runwayZ + half},
           {0, y - 1, runwayZ}, asphalt);
    // Dashes 12 long with gaps of 14. The first starts at -880 and the last at 1174, ending at
    // 1186, so none runs off the asphalt's end at 1200.
    for (float x = x0 + 20; x < x1 - 20; x += 26)
        r.quad({x, paint, runwayZ - 0.4f}, {x + 12, paint, runwayZ - 0.4f}, {x + 12, paint, runwayZ + 0.4f},
               {x, paint, runwayZ + 0.4f}, {x, y - 1, runwayZ}, kPaintWhite);
    for (float side : {-1.0f, 1.0f}) {
        const float z = runwayZ + side * (half - 1);
        r.quad({x0, paint, z - 0.3f}, {x1, paint, z - 0.3f}, {x1, paint, z + 0.3f}, {x0, paint, z + 0.3f},
               {0, y - 1, z}, kPaintWhite);
        // Lights stand 1 outside the asphalt every 30, from -900 to 1200 with both ends included,
        // which makes 71 a side.
        for (float x = x0; x <= x1; x += 30)
            r.box({x, y + 0.3f, runwayZ + side * (half + 1)}, {0.5f, 0.5f, 0.5f}, Color::rgb(255, 236, 180),
                  1);
    }
    for (const Vec3 s : sites) {
        const float tx = s.x + 64;
        // The taxiway runs towards +z and ends at the runway's near edge, so the two strips of
        // asphalt meet without overlapping. This counts on runwayZ - 18 lying beyond s.z + 30; if
        // it does not, the loop below places no lights.
        const float za = s.z + 30, zb = runwayZ - half;
        r.quad({tx - 8, y, za}, {tx + 8, y, za}, {tx + 8, y, zb}, {tx - 8, y, zb}, {tx, y - 1, za}, asphalt);
        r.quad({tx - 0.25f, paint, za}, {tx + 0.25f, paint, za}, {tx + 0.25f, paint, zb},
               {tx - 0.25f, paint, zb}, {tx, y - 1, za}, kPaintYellow);
        for (float z = za; z < zb; z += 20)
            for (float side : {-1.0f, 1.0f})
                r.box({tx + side * 8.6f, y + 0.25f, z}, {0.4f, 0.4f, 0.4f}, Color::rgb(80, 150, 255), 1);
    }
    addShape(w, {.name = "runway", .parent = &parent, .shape = r.done()});
    addSkyClouds(w, parent, {150, 0, 100}, 1500, 330, 14, Color::rgb(250, 250, 252));
}

} // namespace app::kit
