// The aircraft models: a lofted fuselage that tapers to the tail, a canopy or windscreen,
// tapered wings with dihedral, a fin and tailplane, cowlings or nacelles with turning
// propellers, and ailerons, elevator and rudder that move with the stick. Each part is one
// mesh made in code with its livery painted on.
#include "aircraft/ControlSurfaces.h"
#include "app/scenes/SceneKit.h"
#include "app/scenes/ShapeKit.h"

#include <cmath>

namespace app::kit {

namespace {

const Color kGlass = Color::rgb(38, 62, 92);
const Color kDark = Color::rgb(40, 40, 45);
const Color kMetal = Color::rgb(150, 152, 158);

engine::MeshDataPtr propellerShape(int blades, float radius, Color tip) {
    Shape s;
    s.cone({0, 0, -0.2f}, {0, 0, 0.42f}, radius * 0.2f, 0.0f, 10, kMetal);
    for (int b = 0; b < blades; ++b) {
        const float turn = 360.0f * static_cast<float>(b) / static_cast<float>(blades);
        // Each blade along x, pitched 18 degrees about its own length.
        s.place({}, {0, 0, turn});
        const float r0 = radius * 0.15f, r1 = radius * 0.82f;
        const Vec3 k[8] = {{r0, -0.13f, -0.04f}, {r1, -0.09f, -0.03f}, {r1, 0.09f, -0.03f},
                           {r0, 0.13f, -0.04f},  {r0, -0.13f, 0.03f},  {r1, -0.09f, 0.02f},
                           {r1, 0.09f, 0.02f},   {r0, 0.13f, 0.03f}};
        Vec3 t[8];
        for (int i = 0; i < 8; ++i) {
            // The pitch twist, about the blade's own x axis.
            const float a = 18 * engine::kDeg2Rad;
            t[i] = {k[i].x, k[i].y * std::cos(a) - k[i].z * std::sin(a),
                    k[i].y * std::sin(a) + k[i].z * std::cos(a)};
        }
        s.block(t, kDark);
        s.box({radius * 0.9f, 0, 0}, {radius * 0.16f, 0.16f, 0.04f}, tip);
    }
    return s.done();
}

/// A thin moving surface: its hinge along x at the object's origin (along y when
/// `upright`), its chord going back along -z, `size.x` long and `size.y` thick.
engine::MeshDataPtr surfaceShape(Vec3 size, Color c, bool upright = false) {
    Shape s;
    const float hx = size.x * 0.5f, t = size.y * 0.5f;
    Vec3 k[8] = {{-hx, -t, 0}, {hx, -t, 0}, {hx, -t * 0.3f, -size.z}, {-hx, -t * 0.3f, -size.z},
                 {-hx, t, 0},  {hx, t, 0},  {hx, t * 0.3f, -size.z},  {-hx, t * 0.3f, -size.z}};
    if (upright)
        for (Vec3& p : k) p = {p.y, p.x, p.z};
    s.block(k, c);
    return s.done();
}

float wingRootChord(const AircraftLook& a) {
    return a.twinEngine ? 2.5f : 2.2f;
}
float wingTipChord(const AircraftLook& a) {
    return a.twinEngine ? 1.2f : 1.3f;
}
float wingDihedral(const AircraftLook& a) {
    return a.highWing ? 0.05f : 0.35f;
}

} // namespace

Vec3 wingTipOf(const AircraftLook& a, float side) {
    // The wing object's place, then the middle of the tip's chord (the trailing edge is straight).
    const float wingY = a.highWing ? -0.25f : -1.45f;
    const float trail = wingRootChord(a) * 0.5f - wingRootChord(a);
    return {(side < 0 ? -1.0f : 1.0f) * (a.span * 0.5f + 0.15f), wingY + wingDihedral(a),
            a.length * 0.05f + trail + wingTipChord(a) * 0.5f};
}

Vec3 tailEndOf(const AircraftLook& a) {
    return {0, -0.9f + 0.44f, -a.length * 0.5f - 0.45f};
}

AircraftParts buildAircraftModel(engine::World& w, GameObject& root, const AircraftLook& a) {
    AircraftParts parts;
    parts.root = &root;
    const float L = a.length, half = L * 0.5f;
    const float W = a.bodyWidth * 0.5f, H = 0.72f;
    const bool cabin = a.twinEngine;
    const Color belly = cabin ? Color::rgb(214, 216, 220) : shade(a.body, -0.14f);

    // ---- the fuselage with its livery; the cockpit camera sits in it, so it is hull ----
    std::vector<Shape::Section> body;
    if (cabin)
        body = {{half + 0.75f, 0.06f, 0.06f, -0.12f},
                {half + 0.3f, 0.55f * W, 0.55f * H, -0.08f},
                {half - 0.3f, 0.86f * W, 0.86f * H, -0.02f}};
    else
        body = {{half + 0.6f, 0.42f * W, 0.42f * H, -0.05f}, {half + 0.1f, 0.8f * W, 0.78f * H, 0}};
    body.insert(body.end(), {{0.34f * L, W, H, 0.04f},
                             {0.05f * L, W, 1.02f * H, 0.06f},
                             {-0.2f * L, 0.8f * W, 0.86f * H, 0.12f},
                             {-0.38f * L, 0.42f * W, 0.5f * H, 0.3f},
                             {-half - 0.3f, 0.14f * W, 0.2f * H, 0.44f}});
    const auto paint = [&](Vec3 q) {
        const float side = std::fabs(q.x);
        if (a.livery == 2) {
            // Sport: the cowling in the trim, and a band that sweeps up towards the tail.
            if (q.z > half - 0.2f) return a.trim;
            const float bandY = -0.25f - 0.06f * q.z;
            if (q.y > bandY && q.y < bandY + 0.28f && side > 0.3f * W) return a.trim;
        } else {
            const bool below = q.y < -0.1f;
            if (a.livery == 1 && below) return a.trim;
            if (a.livery == 0 && q.y > -0.14f && q.y < 0.06f && side > 0.3f * W) return a.trim;
            if (!cabin && q.z > half - 0.15f) return a.trim;
        }
        if (cabin && side > 0.55f * W && q.y > 0.16f && q.y < 0.42f && q.z > -0.22f * L && q.z < 0.26f * L &&
            std::fmod(q.z + 50.0f, 0.9f) < 0.5f)
            return kGlass;
        if (q.y < -0.5f * H && a.livery != 1) return belly;
        return a.body;
    };
    Shape s;
    s.loft(body, 14, paint);
    GameObject& fuselage = addShape(w, {.name = "fuselage",
                                        .parent = &root,
                                        .position = {0, -0.9f, 0},
                                        .shape = s.done(),
                                        .shadow = true,
                                        .layer = kHullLayer});
    parts.fuselage = &fuselage;
    // The canopy of a light aircraft; a windscreen wrapped round the nose of a cabin twin.
    if (cabin) {
        s.ellipsoid({0, 0, 0}, {0.8f * W, 0.3f, 0.75f}, 10, 5, kGlass);
        parts.cockpit = &addShape(w, {.name = "canopy",
                                      .parent = &fuselage,
                                      .position = {0, 0.5f, half - 0.55f},
                                      .shape = s.done(),
                                      .layer = kHullLayer});
    } else {
        s.ellipsoid({0, 0, 0}, {0.74f * W, 0.46f, 0.95f}, 10, 5, kGlass);
        s.box({0, 0.36f, -0.1f}, {0.08f, 0.12f, 1.5f}, a.body); // the frame's spine
        parts.cockpit = &addShape(w, {.name = "canopy",
                                      .parent = &fuselage,
                                      .position = {0, 0.66f, L * 0.18f},
                                      .shape = s.done(),
                                      .layer = kHullLayer});
    }

    // ---- the wing: tapered, a straight trailing edge for the ailerons ----
    const float wingY = a.highWing ? -0.25f : -1.45f;
    const float rootChord = wingRootChord(a), tipChord = wingTipChord(a);
    const float lead = rootChord * 0.5f, trail = lead - rootChord;
    const float spanHalf = a.span * 0.5f;
    Shape::Panel wingPanel{.span = spanHalf,
                           .rootChord = rootChord,
                           .tipChord = tipChord,
                           .rootLead = lead,
                           .tipLead = trail + tipChord,
                           .thick = 0.28f,
                           .dihedral = wingDihedral(a)};
    for (float side : {-1.0f, 1.0f}) {
        s.panel(wingPanel, side, a.wing);
        // The tips in the trim, with their navigation-light housings.
        s.ellipsoid({side * spanHalf, wingPanel.dihedral, trail + tipChord * 0.5f},
                    {0.12f, 0.1f, tipChord * 0.5f}, 6, 3, a.trim);
        if (a.highWing) // the struts down to the fuselage's sides
            s.cone({side * W * 0.85f, -1.15f, 0.1f}, {side * spanHalf * 0.42f, -0.05f, -0.1f}, 0.05f, 0.05f,
                   4, a.wing);
    }
    const engine::ObjectRef wing =
        &addShape(w, {.name = "wing", .parent = &root, .position = {0, wingY, L * 0.05f}, .shape = s.done()});
    auto& surfaces = root.add<ControlSurfaces>();
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * spanHalf * 0.72f;
        GameObject& aileron = addShape(w, {.name = side < 0 ? "aileron_l" : "aileron_r",
                                           .parent = wing.get(),
                                           .position = {x, wingPanel.dihedral * 0.72f, trail + 0.02f},
                                           .shape = surfaceShape({spanHalf * 0.4f, 0.1f, 0.42f}, a.wing)});
        (side < 0 ? surfaces.aileronLeft : surfaces.aileronRight) = &aileron;
    }

    // ---- the tail: the fin with its rudder, the tailplane with its elevator ----
    const float tailZ = -half + 0.5f;
    const float finHeight = a.tTail ? 2.3f : 1.9f;
    const float finBase = -0.25f;
    s.place({0, finBase, 0}, {0, 0, 90});
    s.panel({.span = finHeight,
             .rootChord = 2.1f,
             .tipChord = 1.0f,
             .rootLead = 0.8f,
             .tipLead = -0.3f,
             .thick = 0.2f,
             .dihedral = 0},
            1, a.livery == 2 ? a.body : a.trim);
    s.place();
    GameObject& fin =
        addShape(w, {.name = "fin", .parent = &root, .position = {0, -0.1f, tailZ}, .shape = s.done()});
    surfaces.rudder = &addShape(
        w, {.name = "rudder",
            .parent = &fin,
            .position = {0, finBase + finHeight * 0.5f, -1.3f},
            .shape = surfaceShape({finHeight * 0.82f, 0.12f, 0.5f}, a.livery == 2 ? a.body : a.trim, true)});
    const float stabY = a.tTail ? finBase - 0.1f + finHeight : 0.15f;
    const float stabSpan = a.span * 0.19f;
    for (float side : {-1.0f, 1.0f})
        s.panel({.span = stabSpan,
                 .rootChord = 1.4f,
                 .tipChord = 0.8f,
                 .rootLead = 0.4f,
                 .tipLead = -0.2f,
                 .thick = 0.14f,
                 .dihedral = 0.05f},
                side, a.wing);
    GameObject& stab = addShape(
        w, {.name = "stabiliser", .parent = &root, .position = {0, stabY - 0.1f, tailZ}, .shape = s.done()});
    surfaces.elevator = &addShape(w, {.name = "elevator",
                                      .parent = &stab,
                                      .position = {0, 0, -1.0f},
                                      .shape = surfaceShape({stabSpan * 2 - 0.3f, 0.09f, 0.38f}, a.trim)});

    // ---- engines and propellers ----
    if (a.twinEngine) {
        const engine::MeshDataPtr prop = propellerShape(3, 1.1f, a.trim);
        // Under a high wing; over a low one, so the blades clear the runway.
        const float nacelleY = a.highWing ? wingY - 0.1f : wingY + 0.62f;
        for (float side : {-1.0f, 1.0f}) {
            // Along the nacelle object's y axis, which its turn points forward.
            s.cone({0, -1.5f, 0}, {0, 0.7f, 0}, 0.22f, 0.42f, 10, a.body);
            s.cone({0, 0.7f, 0}, {0, 1.15f, 0}, 0.42f, 0.34f, 10, a.trim);
            s.cone({0, -1.5f, 0}, {0, -2.2f, 0}, 0.22f, 0.05f, 8, a.body);
            GameObject& nacelle = addShape(w, {.name = side < 0 ? "engine_l" : "engine_r",
                                               .parent = &root,
                                               .position = {side * a.span * 0.26f, nacelleY, L * 0.12f},
                                               .rotation = {90, 0, 0},
                                               .shape = s.done()});
            GameObject& p = addShape(w, {.name = "propeller",
                                         .parent = &nacelle,
                                         .position = {0, 1.2f, 0},
                                         .rotation = {-90, 0, 0},
                                         .shape = prop});
            if (!parts.propeller) parts.propeller = &p;
        }
    } else {
        parts.propeller = &addShape(w, {.name = "propeller",
                                        .parent = &root,
                                        .position = {0, -0.95f, half + 0.85f},
                                        .shape = propellerShape(2, 1.3f, Color::rgb(250, 210, 60))});
        // The exhaust stubs and the air intake under the cowling.
        s.box({0, -0.48f, -0.1f}, {0.5f, 0.18f, 0.6f}, kDark);
        for (float side : {-1.0f, 1.0f})
            s.cone({side * 0.45f * W, -0.3f, 0}, {side * 0.5f * W, -0.42f, -0.3f}, 0.06f, 0.06f, 5, kDark);
        addShape(w, {.name = "cowling",
                     .parent = &fuselage,
                     .position = {0, 0, half - 0.2f},
                     .shape = s.done(),
                     .layer = kHullLayer});
    }

    // ---- the wheels: their bottoms rest on y = -2, the height the floor holds the aircraft at ----
    GameObject& gear = addObject(w, {.name = "gear", .parent = &root});
    parts.gear = &gear;
    const struct {
        Vec3 at;
        float strut, radius;
    } wheels[] = {{{0, -1.75f, half * 0.7f}, 0.25f, 0.22f},
                  {{-1.2f, -1.72f, -0.2f}, 0.3f, 0.28f},
                  {{1.2f, -1.72f, -0.2f}, 0.3f, 0.28f}};
    for (const auto& wh : wheels) {
        s.cone({wh.at.x, wh.at.y, wh.at.z}, {wh.at.x * 0.7f, wh.at.y + wh.strut * 2 + 0.2f, wh.at.z}, 0.06f,
               0.06f, 5, kMetal);
        s.cone({wh.at.x - 0.11f, wh.at.y, wh.at.z}, {wh.at.x + 0.11f, wh.at.y, wh.at.z}, wh.radius, wh.radius,
               10, kDark);
        s.cone({wh.at.x - 0.12f, wh.at.y, wh.at.z}, {wh.at.x + 0.12f, wh.at.y, wh.at.z}, wh.radius * 0.45f,
               wh.radius * 0.45f, 8, kMetal);
        // A spat over the wheel in the body's colour.
        s.ellipsoid({wh.at.x, wh.at.y + 0.08f, wh.at.z + 0.05f}, {0.16f, wh.radius * 0.85f, wh.radius * 1.6f},
                    8, 4, a.body);
    }
    addShape(w, {.name = "wheel", .parent = &gear, .shape = s.done()});
    return parts;
}

} // namespace app::kit
